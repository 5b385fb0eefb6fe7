// Layer flag bits: one 32-bit word per texture layer of a surface, set by mesh building at load
// time from the layer's channel and opacity type, and read by the material program generators.
#pragma once

#include <cstdint>

namespace zarvo::content {

constexpr uint32_t LAYER_OP_MUL = 0x1;           // opacity type Normal, Multiply or Alpha
constexpr uint32_t LAYER_OP_ADD = 0x2;           // opacity type Additive
constexpr uint32_t LAYER_OP_DIFFERENCE = 0x4;    // opacity type Difference
constexpr uint32_t LAYER_BUMP = 0x10;            // "BUMP": tangent-space normal map
constexpr uint32_t LAYER_GLOW = 0x40;            // "LUMI": texture red goes to alpha (glow mask)
constexpr uint32_t LAYER_REFLECTION = 0x80;      // "REFL": coordinates from the eye-space normal
constexpr uint32_t LAYER_CAUSTICS = 0x200;       // "SPEC": coordinates from the caustics projection
constexpr uint32_t LAYER_ALPHA = 0x400;          // "TRAN" or opacity type Alpha: alpha blending
constexpr uint32_t LAYER_ADDITIVE = 0x800;       // "TRNL": additive blending
constexpr uint32_t LAYER_SPECULAR_MAP = 0x2000;  // "GLOS": specular intensity map
constexpr uint32_t LAYER_GLOSS_MAP = 0x4000;     // "RIND": specular exponent map
constexpr uint32_t LAYER_UV = 0x8000;            // not "REFL", "SPEC" or "DIFF": the layer's UV map
constexpr uint32_t LAYER_HEIGHT = 0x10000;       // "DIFF": height map for parallax offset

// Texture layers of one surface.
constexpr int kMaxLayers = 8;

}  // namespace zarvo::content
