// A fixture of the layering test, never compiled: every include but the first crosses the table.
#include "data/timeline.h"
#include "render/scene_frame.h"
#include <GL/gl.h>
#include "timeline.h"
