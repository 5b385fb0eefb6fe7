// A fixture of the layering test, never compiled: content's plain records may be used here, its
// readers may not.
#include "content/mesh.h"
#include "content/scene_loader.h"
