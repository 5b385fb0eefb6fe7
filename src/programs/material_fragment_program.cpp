// The material fragment program generator, run once per surface binding while a scene loads,
// right after its vertex program.
#include "programs/material_fragment_program.h"

#include <GL/glext.h>

#include <array>

#include "programs/program_body.h"
#include "programs/program_slots.h"

namespace zarvo::programs {

namespace {

using namespace content;

// Writes the text of a per-pixel lighting fragment program for one MaterialSetup, in ARB or NV
// dialect, and fetches the program from a cache. Both texts build the colour in the same order:
// normal, lights, texture layers, highlights, glow, fog; the ARB text also handles height, gloss
// and specular maps and shadows. material_fragment_program derives a signature and the text from
// the same setup and hands both to the cache. The signature code repeats the conditions of the
// text code, so a change to what either dialect emits has to be carried over to layer_code and
// material_fragment_signature.
constexpr uint32_t kAlphaGroup = LAYER_ALPHA | LAYER_ADDITIVE | LAYER_GLOW;
constexpr uint32_t kNotColour = LAYER_BUMP | LAYER_HEIGHT | LAYER_GLOSS_MAP | LAYER_SPECULAR_MAP;

// The values are OR-ed into the low two bits of a layer's three-bit signature field, so
// renumbering them changes signatures.
enum Op : uint32_t { OP_NONE = 0, OP_MUL = 1, OP_ADD = 2 };

const char* op_text(Op op) {
  return op == OP_ADD ? "ADD" : "MUL";
}

// A layer with neither op flag combines as the layer before it; the first such layer of a
// program, having none to follow, multiplies, as most opacity types do.
std::array<Op, kMaxLayers> resolve_ops(const MaterialSetup& s) {
  // Layers of every kind take part, so an op flag on a bump or height layer carries on to the next
  // layer without one. Flags ADD, none, MUL, none resolve to ADD, ADD, MUL, MUL. If a layer has
  // both flags, MUL wins. Entries past layer_count stay OP_NONE, which op_text words as MUL.
  std::array<Op, kMaxLayers> ops{};
  Op previous = OP_MUL;
  for (int j = 0; j < s.layer_count; ++j) {
    const uint32_t flags = s.layer_flags[static_cast<size_t>(j)];
    if (flags & LAYER_OP_MUL) {
      previous = OP_MUL;
    } else if (flags & LAYER_OP_ADD) {
      previous = OP_ADD;
    }
    ops[static_cast<size_t>(j)] = previous;
  }
  return ops;
}

bool is_colour(uint32_t flags) {
  return (flags & kNotColour) == 0;
}

bool any_layer(const MaterialSetup& s, uint32_t bits) {
  for (int j = 0; j < s.layer_count; ++j) {
    if (s.layer_flags[static_cast<size_t>(j)] & bits) return true;
  }
  return false;
}

// One layer's field of the signature, from what the text does with the layer.
uint32_t layer_code(const MaterialSetup& s, FragmentDialect dialect, uint32_t flags, Op op,
                    bool* adds_lines) {
  // The op enters the code only where the text writes it: a colour layer that adds gives 2, while
  // an alpha-group layer gives 7 with either op.
  uint32_t kind = 0;
  bool uses_op = false;
  if (dialect == FragmentDialect::NV) {
    const bool alpha = (flags & kAlphaGroup) != 0;
    if (flags & LAYER_BUMP) {
      kind = 3;
    } else {
      kind = alpha ? 7 : 0;
      uses_op = !alpha;
    }
    *adds_lines = (flags & LAYER_BUMP) == 0;
  } else {
    const bool height = (flags & LAYER_HEIGHT) != 0;
    // Gloss and specular maps count only on a specular surface. Without it such a layer, unless it
    // is also a height layer, emits nothing and gets kind 3.
    const bool gloss = (flags & LAYER_GLOSS_MAP) && s.specular();
    const bool specular_map = (flags & LAYER_SPECULAR_MAP) && s.specular();
    const bool colour = is_colour(flags);
    const bool alpha = colour && (flags & kAlphaGroup);
    kind = specular_map ? 4 : gloss ? 5 : height ? 6 : colour ? (alpha ? 7 : 0) : 3;
    uses_op = gloss || specular_map || (colour && !alpha);
    *adds_lines = height || gloss || specular_map || colour;
  }
  return (uses_op ? static_cast<uint32_t>(op) : 0) | kind;
}

void arb_text(const MaterialSetup& s, ProgramBody& p) {
  const int layers = s.layer_count;
  const auto ops = resolve_ops(s);
  const bool specular = s.specular();
  const bool shadow = s.shadow_enabled;
  auto flags = [&s](int j) { return s.layer_flags[static_cast<size_t>(j)]; };
  auto op = [&ops](int j) { return op_text(ops[static_cast<size_t>(j)]); };

  // ARB programs accept OPTION lines only ahead of all other statements, so this stays first.
  p.add("OPTION ARB_precision_hint_nicest;");
  p.add("MOV result.color, fragment.color;");
  p.add("TEMP color,glos,secondary_color,texel,light,light_vector;\n");
  p.add("PARAM two=2;\nPARAM m_one=-1;\n");

  bool height = false;
  for (int j = 0; j < layers; ++j) {
    // One height layer at most: a second would declare height again, which ARB refuses.
    if (!(flags(j) & LAYER_HEIGHT)) continue;
    p.add("TEMP height;\n");
    p.addf("TEX height, fragment.texcoord[%d],texture[%d],2D;\n", j, j);
    // Maps a texel of 0, 0.5 or 1 to an offset of -0.03, 0 or 0.03, so mid-grey leaves the
    // coordinates where they are.
    p.add("MAD height,height,0.06,-0.03;");
    height = true;
  }

  // The secondary colour carries the view vector packed into 0..1; 0.75 unpacks to 0.5. This must
  // precede the bump step, whose parallax form reads viewVector. Since viewVector is declared only
  // here, a height layer relies on the surface being specular.
  if (specular) {
    p.add(
        "TEMP viewVector,halfWay;\nMAD viewVector,fragment.color.secondary,two,m_one;\n"
        "DP3 viewVector.w,viewVector,viewVector;\nRSQ viewVector.w,viewVector.w;\n"
        "MUL viewVector.xyz, viewVector,viewVector.w;\n");
  }

  if (s.bump()) {
    add_bump_normal(p, s.bump_layer, height);
  } else {
    // Without a bump map the normal comes packed in the primary colour, and is normalised again
    // because interpolation between vertices shortens it.
    p.add("TEMP normal,nrm;\n");
    p.add("MAD nrm,fragment.color.primary,two,m_one;\n");
    p.add("SWZ nrm,nrm,x,y,z,1;\n");
    p.add("DP3 normal.a, nrm, nrm;\nRSQ normal.a, normal.a;\nMUL normal.rgb, nrm, normal.a;\n");
  }

  if (specular) {
    // Starting from 1 lets the first gloss map combine like any other. One multiplying map with
    // texel 0.25 gives an exponent of 0.25 * 256 = 64. With no gloss map the material's own
    // shininess replaces the 1.
    p.add("MOV glos,1;\n");
    bool gloss_map = false;
    for (int j = 0; j < layers; ++j) {
      if (!(flags(j) & LAYER_GLOSS_MAP)) continue;
      p.addf("TEMP glos%d;\n", j);
      p.addf("TEX glos%d, fragment.texcoord[%d],texture[%d],2D;\n", j, j, j);
      p.addf("%s glos,glos,glos%d;\n", op(j), j);
      gloss_map = true;
    }
    p.add(gloss_map ? "MUL glos,glos,256;\n" : "MOV glos,state.material.shininess.x;\n");
  }

  // Every light has its coordinate set, whatever its type.
  for (int i = 0; i < s.light_count; ++i) {
    p.addf("MOV light_vector,fragment.texcoord[%d];\n", material_light_set(layers, i));
    p.add(
        "DP3 light.a, light_vector,light_vector;\nRSQ light.a, light.a;\n"
        "MUL light.rgb, light_vector, light.a;\n");
    // The first light writes color outright, since a temporary has no defined starting value;
    // later ones add to it and clamp. The highlight sum below follows the same pattern.
    if (i == 0) {
      p.addf("DP3 texel, normal, light;\nMUL color, texel,state.lightprod[%d].diffuse;\n", i);
    } else {
      p.addf(
          "DP3 texel, normal, light;\nMAD_SAT color, texel,state.lightprod[%d].diffuse, color;\n",
          i);
    }
    if (!specular) continue;
    p.add(
        "ADD halfWay,viewVector,light;\nDP3 halfWay.w, halfWay,halfWay;\n"
        "RSQ halfWay.w, halfWay.w;\nMUL halfWay.xyz, halfWay, halfWay.w;\n");
    // The saturated dot product keeps the base of the power from going negative, where LG2 has no
    // meaning. The power is then formed as 2^(n log2 x): x = 0.5 with n = 8 gives 2^-8, about
    // 0.004.
    p.add("DP3_SAT texel,halfWay,normal;\n");
    p.add("LG2 light.w,texel.x;\nMUL light.w,light.w,glos.x;\nEX2 texel,light.w;\n");
    if (i == 0) {
      p.addf("MUL secondary_color, texel,state.lightprod[%d].specular;\n", i);
    } else {
      p.addf("MAD_SAT secondary_color, texel,state.lightprod[%d].specular, secondary_color;\n", i);
    }
  }

  p.add("SUB secondary_color.a,secondary_color.a,secondary_color.a;\n");

  if (specular) add_specular_maps(p, s);

  // The light sums also wrote alpha. Clearing it here means that only alpha-group layers and glow
  // contribute to the final alpha; a surface with neither ends with 0.
  p.add("SUB color.a,color.a,color.a;\n");

  // Caustics coordinates carry the shadow depth in z once shadows are on; the lookup drops it.
  auto caustics_in_shadow = [&](int j) { return shadow && (flags(j) & LAYER_CAUSTICS); };
  if (height) {
    for (int j = 0; j < layers; ++j) {
      if (!is_colour(flags(j))) continue;
      p.addf("TEMP tex_coord%d;\n", j);
      // Shifts the lookup along the view vector: height 0.03 with a view x of 0.5 moves the
      // coordinate by 0.015.
      p.addf("MAD tex_coord%d,height,viewVector,fragment.texcoord[%d];\n", j, j);
      if (caustics_in_shadow(j)) p.addf("SWZ tex_coord%d,tex_coord%d,x,y,0,1;\n", j, j);
    }
  }

  for (int j = 0; j < layers; ++j) {
    if (!is_colour(flags(j))) continue;
    p.addf("TEMP texel%d;\n", j);
    if (height) {
      p.addf("TEX texel%d, tex_coord%d,texture[%d],2D;\n", j, j, j);
    } else if (caustics_in_shadow(j)) {
      p.addf("SWZ texel%d,fragment.texcoord[%d],x,y,0,1;\n", j, j);
      p.addf("TEX texel%d, texel%d,texture[%d],2D;\n", j, j, j);
    } else {
      p.addf("TEX texel%d, fragment.texcoord[%d],texture[%d],2D;\n", j, j, j);
    }
    // Alpha-group layers put their red channel in alpha and leave the colour alone. MOV replaces,
    // so with several such layers the last one counts.
    if (flags(j) & kAlphaGroup) {
      p.addf("MOV color.a,texel%d.r;\n", j);
    } else {
      p.addf("%s color.rgb,color,texel%d;\n", op(j), j);
    }
  }

  // Added after the layers, so the colour textures do not tint the highlights.
  if (specular) p.add("ADD color.rgb, color,secondary_color;\n");

  if (shadow) {
    // The first caustics layer's set, else the first light's: both carry the shadow depth in z.
    int c = material_light_set(layers, 0);
    // Walking backwards leaves c at the lowest-numbered caustics layer.
    for (int j = layers - 1; j >= 0; --j) {
      if (flags(j) & LAYER_CAUSTICS) c = j;
    }
    p.addf("TEMP temp_shadow;\nMOV light,fragment.texcoord[%d];", c);
    p.addf("MAD temp_shadow,light,program.env[%d],program.env[%d];\n", kFragmentEnvShadowScale,
           kFragmentEnvShadowOffset);
    p.addf("TEMP shadow;TEX shadow,temp_shadow,texture[%d],2D;\n", material_shadow_unit(layers));
    // The weights are 1, 1/255, 1/255^2 and 1/255^3, matching the four base-255 digits that the
    // shadow depth program writes. A depth of 0.5 is written as four times 127/256, which sums to
    // about 0.498; the added 0.0069 lifts it to about 0.505. A surface compared with its own depth
    // of 0.5 thus stays lit.
    p.add("PARAM divider={1.0,0.00392156,0.0000153787,0.00000006031};\n");
    p.add("DP4 shadow.x,shadow,divider;\n");
    p.add("ADD shadow.x,shadow.x,0.00692156;\n");
    // Receiver depths beyond 1 are compared as 1.
    p.add("MOV_SAT light.z,light.z;\n");
    p.add("SGE shadow.y,shadow.x,light.z;\n");
    // Mode 2 replaces the hard 0 or 1 with a darkness that grows with the gap between receiver and
    // stored depth and fades as the stored depth nears 1. Stored 0.4, receiver 0.6 and an env x of
    // 5 give 0.2 * 0.6 * 5 = 0.6, so 0.4 of the light remains.
    if (s.shadow_mode == 2) {
      p.add("SUB_SAT shadow.y,light.z,shadow.x;\n");
      p.add("SUB shadow.x,1,shadow.x;\n");
      p.add("MUL_SAT shadow.x,shadow.x,shadow.y;\n");
      p.addf("MUL_SAT shadow.x,shadow.x,program.env[%d].x;\n", kFragmentEnvShadowShape);
      p.add("SUB shadow.y,1,shadow.x;\n");
    }
    // The env y value is the light left in full shadow: 0.3 turns a shadow.y of 0 into 0.3 and
    // leaves 1 at 1.
    p.addf("ADD_SAT shadow.x,shadow.y,program.env[%d].y;\n", kFragmentEnvShadowShape);
    p.add("MUL color.rgb,color,shadow.x;\n");
  }

  if (s.glowing()) {
    // Glow strength is the largest plus the smallest channel, times the local parameter: (0.8,
    // 0.4, 0.2) gives 1.0 times it. It is taken after shadows and before fog, so shadows dim it
    // and fog does not.
    p.add("MAX texel.r,color.r,color.g;MAX texel.r,texel.r,color.b;\n");
    p.add("MIN texel.g,color.r,color.g;MIN texel.g,texel.g,color.b;\n");
    p.addf("ADD texel.b,texel.r,texel.g;MUL texel.b,texel.b,program.local[%d].r;\n",
           kMaterialLocalGlow);
    // Without a glow layer the strength replaces whatever an alpha-group layer left in alpha.
    p.add(any_layer(s, LAYER_GLOW) ? "ADD color.a,color.a,texel.b;\n" : "MOV color.a,texel.b;\n");
  }

  // Soft shadows leave fog out, whether or not the shadow map is on.
  if (s.fog && s.shadow_mode != 2) {
    p.add("TEMP factor;\nPARAM one={1.0,1.0,1.0,0.25};\n");
    // The fog coordinate is an exponent of two: 0 leaves the colour as it is, -1 mixes half colour
    // and half fog. It should not be positive, or the factor would exceed 1 and brighten the
    // surface.
    p.add("EX2 factor,fragment.fogcoord.x;\n");
    p.add("SUB_SAT texel,one,factor;\nMUL texel,texel,state.fog.color;\n");
    p.add("MAD color.rgb,color,factor,texel;\n");
  }

  p.add("MOV result.color,color;\n");
}

void nv_text(const MaterialSetup& s, ProgramBody& p) {
  // R0 gathers the colour and R1 the highlights; R5 holds the normal and R7 the view vector. R2 is
  // scratch, and R8 serves as half vector in the light loop and as fog factor at the end.
  const int layers = s.layer_count;
  const auto ops = resolve_ops(s);
  const bool specular = s.specular();

  p.add("DEFINE two={2,2,2,2};\nDEFINE m_one={-1,-1,-1,-1};\n");

  if (s.bump()) {
    const int b = s.bump_layer - 1;
    p.addf("TEX R2, f[TEX%d],TEX%d,2D;\n", b, b);
    p.add("MAD R2,R2,two,m_one;\n");
    p.add("DP3 R5.w, R2, R2;\nRSQ R5.w, R5.w;\nMUL R5.xyz, R2, R5.w;\n");
  } else {
    p.add("MAD R6,f[COL0],two,m_one;\n");
    p.add("DP3 R5.w, R6, R6;\nRSQ R5.w, R5.w;\nMUL R5.xyz, R6, R5.w;\n");
  }

  if (specular)
    p.add("MAD R7,f[COL1],two,m_one;\nDP3 R7.w,R7,R7;\nRSQ R7.w,R7.w;\nMUL R7.xyz, R7,R7.w;\n");

  p.add("DECLARE shininess;\n");

  for (int i = 0; i < s.light_count; ++i) {
    // Light products are named parameters here, one letter per light: light 2 uses c for diffuse
    // and C for specular. Whoever sets them must use the same letters.
    const char diffuse = static_cast<char>('a' + i);
    const char highlight = static_cast<char>('A' + i);
    p.addf("DECLARE %c;\n", diffuse);
    p.addf("MOV R4,f[TEX%d];\n", material_light_set(layers, i));
    p.add("DP3 R3.w, R4,R4;\nRSQ R3.w, R3.w;\nMUL R3.xyz, R4, R3.w;\n");
    if (i == 0) {
      p.addf("DP3 R2, R5, R3;\nMUL R0, R2,%c;\n", diffuse);
    } else {
      p.addf("DP3 R2, R5, R3;\nMAD_SAT R0, R2,%c,R0;\n", diffuse);
    }
    if (!specular) continue;
    p.addf("DECLARE %c;\n", highlight);
    p.add("ADD R8,R7,R3;\nDP3 R8.w, R8,R8;\nRSQ R8.w, R8.w;\nMUL R8.xyz, R8, R8.w;\n");
    p.add("DP3_SAT R2,R8,R5;\n");
    p.add("LG2 R3.w,R2.x;\nMUL R3.w,R3.w,shininess.x;\nEX2 R2,R3.w;\n");
    if (i == 0) {
      p.addf("MUL R1, R2,%c;\n", highlight);
    } else {
      p.addf("MAD_SAT R1, R2,%c,R1;\n", highlight);
    }
  }

  p.add("SUB R0.w,R0.w,R0.w;\n");

  for (int j = 0; j < layers; ++j) {
    const uint32_t flags = s.layer_flags[static_cast<size_t>(j)];
    // Only bump layers are passed over. Height, gloss and specular map flags have no effect in
    // this dialect, and layers carrying them combine as colour or alpha.
    if (flags & LAYER_BUMP) continue;
    // Layer texels start at R9, clear of R0 to R8, which the rest of the text uses.
    p.addf("TEX R%d, f[TEX%d],TEX%d,2D;\n", 9 + j, j, j);
    if (flags & kAlphaGroup) {
      p.addf("MOV R0.w,R%d.x;\n", 9 + j);
    } else {
      p.addf("%s R0.xyz,R0,R%d;\n", op_text(ops[static_cast<size_t>(j)]), 9 + j);
    }
  }

  if (specular) p.add("ADD R0.xyz, R0,R1;\n");

  if (s.glowing()) {
    p.add("DECLARE glow;\n");
    p.add("MAX R2.x,R0.x,R0.y;MAX R2.x,R2.x,R0.z;\n");
    p.add("MIN R2.y,R0.x,R0.y;MIN R2.y,R2.y,R0.z;\n");
    p.add("ADD R2.z,R2.x,R2.y;MUL R2.z,R2.z,glow.x;\n");
    p.add(any_layer(s, LAYER_GLOW) ? "ADD R0.w,R0.w,R2.z;\n" : "MOV R0.w,R2.z;\n");
  }

  // Shadow mode is not consulted here, so fog stays in for mode 2 as well; the signature makes the
  // same distinction.
  if (s.fog) {
    p.add("DECLARE fog_color;\n");
    p.add("DEFINE one={1.0,1.0,1.0,0.25};\n");
    p.add("EX2 R8,f[FOGC].x;\n");
    p.add("SUB_SAT R2,one,R8;\nMUL R2,R2,fog_color;\n");
    p.add("MAD R0.xyz,R0,R8,R2;\n");
  }

  p.add("MOV o[COLR],R0;\n");
}

}  // namespace

FragmentDialect fragment_dialect(const core::CapabilityTable& caps) {
  // The loader marks the row found only when every entry point of it was fetched.
  return caps.found(core::CAP_NV_FRAGMENT_PROGRAM) ? FragmentDialect::NV : FragmentDialect::ARB;
}

GLenum fragment_target(FragmentDialect dialect) {
  return dialect == FragmentDialect::NV ? GL_FRAGMENT_PROGRAM_NV : GL_FRAGMENT_PROGRAM_ARB;
}

std::array<const char*, kMaxLayers> layer_op_texts(const MaterialSetup& setup) {
  const auto ops = resolve_ops(setup);
  std::array<const char*, kMaxLayers> words{};
  for (size_t j = 0; j < ops.size(); ++j) words[j] = op_text(ops[j]);
  return words;
}

uint32_t material_fragment_signature(const MaterialSetup& s, FragmentDialect dialect) {
  material_setup_check(s);
  const bool nv = dialect == FragmentDialect::NV;
  const bool shadow = !nv && s.shadow_enabled;
  const bool soft = shadow && s.shadow_mode == 2;
  const bool fog = s.fog && (nv || s.shadow_mode != 2);
  const auto ops = resolve_ops(s);

  std::array<uint32_t, kMaxLayers> codes{};
  int layers = 0;  // up to the last layer that adds a line, unless lights or shadows follow
  for (int j = 0; j < s.layer_count; ++j) {
    bool adds_lines = false;
    codes[static_cast<size_t>(j)] = layer_code(s, dialect, s.layer_flags[static_cast<size_t>(j)],
                                               ops[static_cast<size_t>(j)], &adds_lines);
    if (adds_lines) layers = j + 1;
  }
  // Light sets and the shadow unit are numbered from layer_count, so trailing layers that add no
  // lines still alter the text once there are lights or shadows.
  if (s.light_count > 0 || shadow) layers = s.layer_count;

  uint64_t sig = 0;
  sig |= fog ? 1u : 0u;
  sig |= shadow && !soft ? 2u : 0u;
  sig |= soft ? 4u : 0u;
  sig |= s.bump() ? 8u : 0u;
  sig |= s.specular() ? 16u : 0u;
  sig |= s.glowing() ? 32u : 0u;
  // The light count has bits 6 to 8, so it must stay below 8 or it runs into the first layer's
  // field. Fog, specular, two lights and one multiplying colour layer give 1 + 16 + 128 + 512 =
  // 657 in either dialect, as the dialect has no bit of its own.
  sig |= static_cast<uint64_t>(s.light_count) << 6;
  for (int j = 0; j < layers; ++j) {
    sig |= static_cast<uint64_t>(codes[static_cast<size_t>(j)]) << (9 + 3 * j);
  }
  // The eighth layer's field covers bits 30 to 32, so from there on the upper half is folded onto
  // the lower to fit 32 bits.
  return static_cast<uint32_t>(sig ^ (sig >> 32));
}

void add_bump_normal(ProgramBody& p, int bump_layer, bool parallax) {
  // bump_layer counts from 1: a value of 3 reads set and unit 2. The caller's text must already
  // declare texel, two and m_one, plus height and viewVector for parallax. The normal register
  // first carries the lookup coordinate, and texel is overwritten.
  const int b = bump_layer - 1;
  if (parallax) {
    p.addf("TEMP normal;\nMAD normal,height,viewVector,fragment.texcoord[%d];\n", b);
  } else {
    p.addf("TEMP normal;\nMOV normal,fragment.texcoord[%d];\n", b);
  }
  p.addf("TEX texel,normal,texture[%d],2D;\n", b);
  p.add("MAD texel,texel,two,m_one;\n");
  p.add("SWZ texel,texel,r,g,b,a;\n");
  p.add("DP3 normal.a, texel, texel;\nRSQ normal.a, normal.a;\nMUL normal.rgb, texel, normal.a;\n");
}

void add_specular_maps(ProgramBody& p, const MaterialSetup& setup) {
  // Works on the finished highlight sum, so it belongs after the light loop and before
  // secondary_color is added to the colour.
  const auto ops = layer_op_texts(setup);
  for (int j = 0; j < setup.layer_count; ++j) {
    if (!(setup.layer_flags[static_cast<size_t>(j)] & LAYER_SPECULAR_MAP)) continue;
    p.addf("TEMP spec%d;\n", j);
    p.addf("TEX spec%d, fragment.texcoord[%d],texture[%d],2D;\n", j, j, j);
    p.addf("%s secondary_color.rgb,secondary_color,spec%d;\n", ops[static_cast<size_t>(j)], j);
  }
}

std::string material_fragment_text(const MaterialSetup& setup, FragmentDialect dialect) {
  material_setup_check(setup);
  ProgramBody p;
  if (dialect == FragmentDialect::NV) {
    nv_text(setup, p);
  } else {
    arb_text(setup, p);
  }
  return p.take();
}

GLuint material_fragment_program(ProgramCache& fragment_cache, const MaterialSetup& setup,
                                 FragmentDialect dialect) {
  // The text is generated on each call, even when the cache already holds the program.
  return program_cache_get(fragment_cache, material_fragment_signature(setup, dialect),
                           material_fragment_text(setup, dialect), fragment_target(dialect));
}

}  // namespace zarvo::programs
