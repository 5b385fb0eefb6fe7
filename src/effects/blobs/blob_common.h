// What the light blob and the metaballs share when they draw: the placement from the null's
// channels, the programs made from the scene's lights, and the material. Load time and per frame.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "content/effect_slot.h"
#include "content/scene.h"

namespace zarvo::effects {

// Loads the model-view matrix of the slot's null at `time_ms`, in the eye space of the object
// pass: the identity, then the translation by (-X, Y, -Z), then heading about Y, pitch about X and
// bank about Z (radians in the channels), then the scale channels.
void blob_place(const content::EffectInstance& slot, int32_t time_ms);

// Loads `text` as a program of `target` (an ARB vertex or fragment program) into *name.
void blob_program(GLuint* name, GLenum target, const std::string& text);

// The types of the scene's lights, in order, as the program generators take them.
struct SceneLightTypes {
  int32_t types[content::kMaxLights] = {};
  int count = 0;
};
SceneLightTypes scene_light_types(const content::Scene& scene);

// Front and back material: diffuse, specular and the shininess exponent the programs read.
void blob_material(const float diffuse[4], const float specular[4], float shininess);

}  // namespace zarvo::effects
