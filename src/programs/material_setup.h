// The inputs of the material program generators for one surface of one item of one scene, filled
// at load time by the scene loader just before the surface's programs are generated.
#pragma once

#include <array>
#include <cstdint>

#include "content/layer_flags.h"
#include "content/scene.h"

namespace zarvo::programs {

// Light types as a scene file writes them; any other value is a light that no program sees.
enum MaterialLightType : int32_t { LIGHT_DISTANT = 0, LIGHT_POINT = 1, LIGHT_SPOT = 2 };

struct MaterialSetup {
  // ---- Scene ----
  bool fog = false;             // Scene::render.fog_type != 0
  bool shadow_enabled = false;  // scene render settings `shadow_enabled`
  uint8_t shadow_mode = 0;      // scene render settings `shadow_mode`: 1 hard, 2 soft
  int32_t light_count = 0;      // Scene::light_count, 0 to content::kMaxLights
  std::array<int32_t, content::kMaxLights> light_types{};  // SceneLight::type of each light

  // ---- Item ----
  bool skinned = false;  // SceneItem::bone_count != 0

  // ---- Surface: the SurfaceMesh fields of the same names ----
  int32_t layer_count = 0;                                  // 0 to content::kMaxLayers
  std::array<uint32_t, content::kMaxLayers> layer_flags{};  // LAYER_* bits per layer
  float specularity = 0;
  float glow = 0;
  uint8_t bump_layer = 0;  // 1 + index of the bump layer, 0 = none

  bool specular() const { return specularity > 0.001f; }
  bool glowing() const { return glow > 0.001f; }
  bool bump() const { return bump_layer != 0; }
};

// Throws core::DemoError when a count is outside the fixed arrays above; the generators call it
// before reading them.
void material_setup_check(const MaterialSetup& setup);

}  // namespace zarvo::programs
