// The per-scene render settings table: the renderer's look of each scene (fog by height, caustics,
// texture cycles, glow, depth of field, shadows, colour operations), keyed by the scene file's
// archive path. Applied once per scene at load time, before the scene file is read.
#pragma once

#include "content/scene.h"

namespace zarvo::effects {

// Number of keyed rows; one more, the fallback, serves every path that matches none.
constexpr int kSceneSettingsRows = 63;

// Fills `settings` from the first row whose key equals `scene_path` byte for byte, or from the
// fallback row. Loads the envelope files the row names from the archive (a missing file stops
// with a message naming it).
void scene_settings_apply(content::SceneRenderSettings& settings, const char* scene_path);

// The keys of the table, in table order.
const char* scene_settings_key(int row);

}  // namespace zarvo::effects
