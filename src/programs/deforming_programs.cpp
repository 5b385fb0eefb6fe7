// The deforming programs' generators, run once per surface of each effect's private model.
#include "programs/deforming_programs.h"

#include <GL/glext.h>

#include "programs/light_vector.h"
#include "programs/material_fragment_program.h"
#include "programs/program_body.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"
#include "programs/surface_programs.h"

namespace zarvo::programs {

namespace {

using namespace content;

// A layer with one of these bits writes its red to alpha in combine_layer and leaves the colour as
// it was.
constexpr uint32_t kAlphaGroup = LAYER_ALPHA | LAYER_ADDITIVE | LAYER_GLOW;
// wave_fragment_text keeps these layers out of its colour loops, because it uses them for the
// normal, the highlight or the height shift; spine_fragment_text leaves out only bump layers.
constexpr uint32_t kNotColour = LAYER_BUMP | LAYER_SPECULAR_MAP | LAYER_GLOSS_MAP | LAYER_HEIGHT;

// The eye-space frame of a normal-mapped surface: t1 binormal, t2 tangent, t3 normal.
constexpr TangentAxes kTangentAxes = {"t1", "t2", "t3"};

// Only the first layer_count entries are looked at, so a setup without layers gives false.
bool any_layer(const MaterialSetup& s, uint32_t bits) {
  for (int j = 0; j < s.layer_count; ++j) {
    if (s.layer_flags[static_cast<size_t>(j)] & bits) return true;
  }
  return false;
}

// C(u) = s^3 P0 + 3 s^2 u P1 + 3 s u^2 P2 + u^3 P3 (s = 1 - u) of the four points from local
// `first` into `out`; temp_2 must hold 3u on entry.
void bezier(ProgramBody& p, const char* out, int first) {
  // The weights are built in the order P2, P1, P0, P3 so that each reuses the last product. At u =
  // 0.5 they are 0.375, 0.375, 0.125 and 0.125, which sum to 1. Both temp_1 and temp_2 are
  // overwritten, so a caller has to load 3u again before another call.
  p.add("MUL temp_1,t,temp_2;\n");
  p.add("MUL temp_1,one_minus,temp_1;\n");
  p.addf("MUL %s,temp_1,program.local[%d];\n", out, first + 2);
  p.add("MUL temp_1,one_minus,one_minus;\n");
  p.add("MUL temp_2,temp_1,temp_2;\n");
  p.addf("MAD %s,temp_2,program.local[%d],%s;\n", out, first + 1, out);
  p.add("MUL temp_1,temp_1,one_minus;\n");
  p.addf("MAD %s,temp_1,program.local[%d],%s;\n", out, first, out);
  p.add("MUL temp_1,t,t;\n");
  p.add("MUL temp_1,temp_1,t;\n");
  p.addf("MAD %s,temp_1,program.local[%d],%s;\n", out, first + 3, out);
}

// The vertex on the spine's curve at its u, in the frame of the curve: T the unit tangent, B the
// unit side vector towards the offset curve, N = B x T; position C(u) + y N + z B, normal
// n_x T + n_y N + n_z B. The vertex's own x is not used and N is not normalised.
void spine_block(ProgramBody& p) {
  // Locals c to c + 3 are the centre curve's control points; the offset curve has its own four
  // from kSpineLocalSide. The curve parameter u is the first texture coordinate's x.
  const int c = kSpineLocalCurve;
  p.add("TEMP one_minus,tempNormal,temp_1,temp_2,t,T,N,B;\n");
  p.add("PARAM main={0,1,0,0};\n");
  p.add("MOV t,vertex.texcoord[0].x;\n");
  p.add("SUB one_minus,1,vertex.texcoord[0].x;\n");
  p.add("MUL temp_2,t,3;\n");
  bezier(p, "tempVertex", c);
  // C'(u) = -3 (s^2 P0 - (1 - 4u + 3u^2) P1 + (3u - 2) u P2 - u^2 P3).
  p.addf("MUL T,t,-program.local[%d];\n", c + 3);
  // The bracket of the derivative is gathered in T from its last term to its first, and multiplied
  // by -3 at the end. At u = 0 this leaves 3 (P1 - P0), at u = 1 it leaves 3 (P3 - P2), so
  // neighbouring end points must differ for T to have a direction.
  p.add("MAD temp_1,t,3,- 2;\n");
  p.addf("MAD T,temp_1,program.local[%d],T;\n", c + 2);
  p.add("MUL T,T,t;\n");
  p.add("MUL temp_1,one_minus,one_minus;\n");
  p.addf("MAD T,temp_1,program.local[%d],T;\n", c);
  p.add("MAD temp_1,t,- 4,1;\n");
  p.add("MUL temp_2,t,t;\n");
  p.add("MAD temp_1,temp_2,3,temp_1;\n");
  p.addf("MAD T,temp_1,-program.local[%d],T;\n", c + 1);
  p.add("MUL T,-T,3;\n");
  p.add("DP3 T.w, T, T;\nRSQ T.w, T.w;\nMUL T.xyz, T.w, T;\n");
  // The first bezier call left another product in temp_2, so 3u is formed again.
  p.add("MUL temp_2,t,3;\n");
  bezier(p, "B", kSpineLocalSide);
  p.add("SUB B,B,tempVertex;\n");
  p.add("DP3 B.w, B, B;\nRSQ B.w, B.w;\nMUL B.xyz, B.w, B;\n");
  // T x (B x T) is B without its part along T, so the second product makes the side vector
  // perpendicular to the tangent. N keeps the length it got from the uncorrected B, the sine of
  // the angle between B and T: 1 at 90 degrees, about 0.87 at 60.
  p.add("XPD N,B,T;\n");
  p.add("XPD B,T,N;\n");
  p.add("DP3 B.w, B, B;\nRSQ B.w, B.w;\nMUL B.xyz, B.w, B;\n");
  p.add("MUL temp_1,vertex.position.z,B;\n");
  p.add("MAD temp_1,vertex.position.y,N,temp_1;\n");
  p.add("ADD tempVertex,tempVertex,temp_1;\n");
  // The sums above leave no meaningful w, and the DP4 transforms that follow need 1 there for the
  // translation to apply in full.
  p.add("SWZ tempVertex,tempVertex,x,y,z,1;\n");
  p.add("MUL temp_1,vertex.normal.x,T;\n");
  p.add("MAD temp_1,vertex.normal.y,N,temp_1;\n");
  p.add("MAD temp_1,vertex.normal.z,B,temp_1;\n");
  p.add("SWZ tempNormal,temp_1,x,y,z,0;\n");
}

// Lift in y by b u^2 sin(theta), theta = a u^2 - phase wrapped into [-pi, pi), the sine from its
// Taylor series to theta^9; the cosine is formed but not used, and the normal stays.
void wave_block(ProgramBody& p, Deformation d) {
  // The speed constant a is the only difference between the two wave forms. The name `half` used
  // below is not declared here: the caller's text must have declared it already.
  p.addf(
      "PARAM pidiv=0.159154943;PARAM a=%s;PARAM b=0.15;PARAM m_pi=-3.1415926;PARAM "
      "t_pi=6.28318530;\n",
      d == Deformation::wave_fast ? "1.25" : "0.25");
  p.add("TEMP size,trigonometric_temp,temp,tempNormal;\n");
  p.add("MOV tempNormal,vertex.normal;\n");
  // Only y carries a value, u for now and the lift later; the zeros let the final ADD keep the
  // vertex's x, z and w.
  p.add("SWZ tempVertex,vertex.texcoord[0],0,x,0,0;\n");
  p.add("MUL trigonometric_temp.z,tempVertex.y,tempVertex.y;\n");
  p.add("MUL temp.z,trigonometric_temp.z,b;\n");
  p.addf("MAD trigonometric_temp.z,trigonometric_temp.z,a,program.local[%d];\n", kWaveLocalPhase);
  // Dividing by 2 pi, adding a half, taking the fraction and scaling back wraps the angle without
  // changing its sine. An angle of 7 gives 1.614, fraction 0.614, and then 0.717, which is 7 - 2
  // pi. The short series needs this small range to stay accurate.
  p.add("MAD trigonometric_temp.z,trigonometric_temp.z,pidiv,half;\n");
  p.add("FRC trigonometric_temp.z,trigonometric_temp.z;\n");
  p.add("MAD trigonometric_temp.z,trigonometric_temp.z,t_pi,m_pi;\n");
  // These steps fill size with the 2nd, 4th, 6th and 8th powers of the angle. The write masks
  // matter: each MUL raises only the components that still need a higher power.
  p.add("MUL size.x,trigonometric_temp.z,trigonometric_temp.z;\n");
  p.add("SWZ size,size,x,x,x,x;\n");
  p.add("MUL size.yzw,size,size;\n");
  p.add("MUL size.zw,size,size.x;\n");
  p.add("MUL size.w,size,size.x;\n");
  p.addf("DP4 trigonometric_temp.y,size,program.local[%d];\n", kWaveLocalCosine);
  // One more factor of the angle turns the even powers into the 3rd, 5th, 7th and 9th. The sine
  // local supplies their four coefficients, and the first-order term is added separately below.
  p.add("MUL size,size,trigonometric_temp.z;\n");
  p.addf("DP4 trigonometric_temp.x,size,program.local[%d];\n", kWaveLocalSine);
  p.add("ADD trigonometric_temp.x,trigonometric_temp.x,trigonometric_temp.z;\n");
  // The factor b u^2 is 0 at u = 0, so that end stays in place, and reaches 0.15 at u = 1.
  p.add("MUL tempVertex.y,trigonometric_temp.x,temp.z;\n");
  p.add("ADD tempVertex,vertex.position,tempVertex;\n");
}

// ---- Pieces shared by the two fragment programs ----

void normal_from_colour(ProgramBody& p) {
  // Undoes the packing of the vertex text: 0 becomes -1, 0.5 becomes 0, 1 becomes 1. Interpolation
  // across the triangle shortens the vector, hence the new normalising. The caller's text must
  // declare two and m_one first.
  p.add("TEMP normal,nrm;\n");
  p.add("MAD nrm,fragment.color.primary,two,m_one;\n");
  p.add("SWZ nrm,nrm,x,y,z,1;\n");
  p.add("DP3 normal.a, nrm, nrm;\nRSQ normal.a, normal.a;\nMUL normal.rgb, nrm, normal.a;\n");
}

// Declares viewVector and halfWay, which the specular part of lights uses, so it has to be emitted
// before lights.
void view_vector(ProgramBody& p) {
  p.add(
      "TEMP viewVector,halfWay;\nMAD viewVector,fragment.color.secondary,two,m_one;\n"
      "DP3 viewVector.w,viewVector,viewVector;\nRSQ viewVector.w,viewVector.w;\n"
      "MUL viewVector.xyz, viewVector,viewVector.w;\n");
}

// Diffuse and, when specular, highlight terms of every scene light from its coordinate set; the
// highlight exponent is `exponent` (a register component).
void lights(ProgramBody& p, const MaterialSetup& s, const char* exponent) {
  for (int i = 0; i < s.light_count; ++i) {
    p.addf("MOV light_vector,fragment.texcoord[%d];\n", material_light_set(s.layer_count, i));
    p.add(
        "DP3 light.a, light_vector,light_vector;\nRSQ light.a, light.a;\n"
        "MUL light.rgb, light_vector, light.a;\n");
    // The first light writes the sum with MUL because color holds nothing yet; later lights add to
    // it. The specular sum below starts the same way.
    if (i == 0) {
      p.addf("DP3 texel, normal, light;\nMUL color, texel,state.lightprod[%d].diffuse;\n", i);
    } else {
      p.addf(
          "DP3 texel, normal, light;\nMAD_SAT color, texel,state.lightprod[%d].diffuse, color;\n",
          i);
    }
    if (!s.specular()) continue;
    p.add(
        "ADD halfWay,viewVector,light;\nDP3 halfWay.w, halfWay,halfWay;\n"
        "RSQ halfWay.w, halfWay.w;\nMUL halfWay.xyz, halfWay, halfWay.w;\n");
    p.add("DP3_SAT texel,halfWay,normal;\n");
    // Raises the cosine to the exponent as 2^(exponent x log2 x): a cosine of 0.5 with exponent 8
    // gives 2^-8, about 0.004. It uses light.w as scratch, which the next light writes afresh.
    p.addf("LG2 light.w,texel.x;\nMUL light.w,light.w,%s;\nEX2 texel,light.w;\n", exponent);
    if (i == 0) {
      p.addf("MUL secondary_color, texel,state.lightprod[%d].specular;\n", i);
    } else {
      p.addf("MAD_SAT secondary_color, texel,state.lightprod[%d].specular, secondary_color;\n", i);
    }
  }
}

// The texture's red to alpha for blending and glow masks, else combined into the colour.
void combine_layer(ProgramBody& p, uint32_t flags, const char* op, int j) {
  // The alpha is moved, not accumulated, so of several such layers the last one decides it, and
  // `op` has no effect on them.
  if (flags & kAlphaGroup) {
    p.addf("MOV color.a,texel%d.r;\n", j);
  } else {
    p.addf("%s color.rgb,color,texel%d;\n", op, j);
  }
}

// Specular add, glow into alpha, fog and the result: the end of both fragment programs.
void fragment_tail(ProgramBody& p, const DeformSetup& d) {
  // The order matters: highlights are added first so that they count towards the glow, and fog
  // comes last and touches only rgb, so the glow mask is taken from the colour before fog.
  const MaterialSetup& s = d.surface;
  if (s.specular()) p.add("ADD color.rgb, color,secondary_color;\n");
  if (s.glowing()) {
    p.addf("PARAM glow={0.0,0.0,0.0,%f};\n", static_cast<double>(s.glow));
    // The mask is (max + min of the channels) x glow: a colour of 0.8, 0.4, 0.2 with glow 0.5
    // gives (0.8 + 0.2) x 0.5 = 0.5.
    p.add("MAX texel.r,color.r,color.g;MAX texel.r,texel.r,color.b;\n");
    p.add("MIN texel.g,color.r,color.g;MIN texel.g,texel.g,color.b;\n");
    p.add("ADD texel.b,texel.r,texel.g;MUL texel.b,texel.b,glow.a;\n");
    // A glow layer has already put its mask into alpha, so the brightness is added to it. Without
    // one, the MOV replaces whatever alpha the layers left, blending alpha included.
    p.add(any_layer(s, LAYER_GLOW) ? "ADD color.a,color.a,texel.b;\n" : "MOV color.a,texel.b;\n");
  }
  if (s.fog) {
    p.add("TEMP factor;\nPARAM one={1.0,1.0,1.0,0.25};\n");
    // The factor is the share of the surface colour that remains: a fog coordinate of -1 leaves
    // half colour and half fog. The saturation keeps the fog share at 0 when the coordinate is
    // positive.
    p.add("EX2 factor,fragment.fogcoord.x;\n");
    p.add("SUB_SAT texel,one,factor;\nMUL texel,texel,state.fog.color;\n");
    p.add("MAD color.rgb,color,factor,texel;\n");
  }
  p.add("MOV result.color,color;\n");
}

// The body carries neither header nor END. Begin, append and finish must run in this order, as the
// append names no program. The caller owns the returned name.
GLuint assemble(const std::string& body, GLenum target) {
  GLuint name = 0;
  program_begin(&name, target);
  program_append(body.c_str());
  program_finish(name, target);
  return name;
}

}  // namespace

DeformSetup deform_setup_for(const Scene& scene, const SurfaceMesh& mesh,
                             const std::array<float, 4>& fog) {
  // Shared by all calls and never changed.
  static const SceneItem rigid;  // deformed models are never skinned
  DeformSetup d;
  d.surface = material_setup_for(scene, rigid, mesh);
  // Fog and caustics scale end up as constants in the program text, so a later change to either
  // needs a new program. The vertex text uses the first three fog values: density, threshold and
  // offset.
  d.fog = fog;
  d.caustics_scale = scene.render.caustics_scale;
  return d;
}

std::string deforming_vertex_text(const DeformSetup& d, Deformation deformation) {
  const MaterialSetup& s = d.surface;
  material_setup_check(s);
  const bool bump = s.bump();
  const int layers = s.layer_count;
  ProgramBody p;

  p.add(
      "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = "
      "{state.matrix.modelview};\n");
  p.add("TEMP eyeNormal,tempVertex,eyeVertex,lightVector,viewVector;\n");
  // Must precede the deformation block, since wave_block reads `half`.
  p.add("PARAM half = {0.5,0.5,0.5,0.5};\n");

  // Either block has to leave the moved position in tempVertex and declare and fill tempNormal;
  // everything after this works from those two registers.
  if (deformation == Deformation::spine) {
    spine_block(p);
  } else {
    wave_block(p, deformation);
  }

  // DP3 drops the translation. Using the modelview rows directly for a normal is right as long as
  // the matrix holds only rotation, translation and uniform scale.
  p.add(
      "DP3 eyeNormal.x, model[0], tempNormal;\nDP3 eyeNormal.y, model[1], tempNormal;\n"
      "DP3 eyeNormal.z, model[2], tempNormal;\n");
  p.add(
      "DP3 eyeNormal.w, eyeNormal, eyeNormal;\nRSQ eyeNormal.w, eyeNormal.w;\n"
      "MUL eyeNormal.xyz, eyeNormal.w, eyeNormal;\n");
  p.add(
      "DP4 eyeVertex.x, model[0], tempVertex;\nDP4 eyeVertex.y, model[1], tempVertex;\n"
      "DP4 eyeVertex.z, model[2], tempVertex;\nDP4 eyeVertex.w, model[3], tempVertex;\n");

  if (bump) {
    p.add("TEMP t1,t2,t3;\n");
    p.addf("ATTRIB tan=vertex.attrib[%d];\nATTRIB bin=vertex.attrib[%d];\n", kAttribTangent,
           kAttribBinormal);
    p.add("DP3 t2.x, model[0], tan;\nDP3 t2.y, model[1], tan;\nDP3 t2.z, model[2], tan;\n");
    p.add("DP3 t1.x, model[0], bin;\nDP3 t1.y, model[1], bin;\nDP3 t1.z, model[2], bin;\n");
    p.add("MOV t3, eyeNormal;\n");
    p.add("DP3 t1.w, t1, t1;\nRSQ t1.w, t1.w;MUL t1,t1,t1.w;\n");
    p.add("DP3 t2.w, t2, t2;\nRSQ t2.w, t2.w;MUL t2,t2,t2.w;\n");
    // With a bump layer the fragment text takes its normal from the map, so the primary colour
    // need not carry the packed normal.
    p.add("MOV result.color,t2;\n");
  } else {
    // Colours are clamped to 0 to 1, so -1 to 1 is packed into that range; normal_from_colour
    // reverses it.
    p.add("MAD result.color.primary,eyeNormal,half,half;\n");
  }

  // The renderer's fog shaping, fixed in the text: (distance x density) / (h - offset).
  if (s.fog) {
    p.addf("SUB viewVector,eyeVertex,program.env[%d];\n", kVertexEnvEyeCamera);
    p.add("DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n");
    p.addf("PARAM density={%f,%f,%f,0.0};\n", static_cast<double>(d.fog[0]),
           static_cast<double>(d.fog[1]), static_cast<double>(d.fog[2]));
    // RSQ left one over the distance in w, so its reciprocal is the distance itself.
    p.add("RCP viewVector.w,viewVector.w;\nMUL viewVector.w,viewVector.w,density.x;\n");
    // SGE gives 1 or 0, so h is the eye-space y at or above the threshold and 0 below it; the
    // offset must therefore not be 0. With density -0.32, threshold 0 and offset -0.01, a distance
    // of 5 at y = 1.59 gives -1.6 / 1.6 = -1, which the fragment text turns into half fog.
    p.add(
        "SGE viewVector.y,eyeVertex.y,density.y;\nMUL viewVector.z,viewVector.y,eyeVertex.y;\n"
        "SUB viewVector.z,viewVector.z,density.z;\n"
        "RCP viewVector.z,viewVector.z;MUL result.fogcoord.x,viewVector.w,viewVector.z;\n");
  }

  if (s.specular()) {
    // Formed anew because the fog block reuses viewVector's components for its own values.
    p.addf("SUB viewVector,program.env[%d],eyeVertex;\n", kVertexEnvEyeCamera);
    p.add("DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n");
    p.add("MUL viewVector.xyz, viewVector.w,viewVector;\n");
    p.add("MAD result.color.secondary,viewVector,half,half;\n");
  }

  // Spot lights get the point light's vector, so that the sets follow the fragment programs,
  // which read one set per scene light.
  int k = 0;
  for (int i = 0; i < s.light_count; ++i) {
    // The axes are passed only with a bump layer, as t1, t2 and t3 are declared only then. k moves
    // on only when a vector was written, so the sets used stay consecutive.
    if (add_light_vector(p, s.light_types[static_cast<size_t>(i)], i, material_light_set(layers, k),
                         bump ? &kTangentAxes : nullptr)) {
      ++k;
    }
  }

  for (int j = 0; j < layers; ++j) {
    const uint32_t flags = s.layer_flags[static_cast<size_t>(j)];
    // The first matching flag wins, so a layer marked both UV and reflection takes the mesh's
    // coordinates.
    if (flags & LAYER_UV) {
      p.addf("MOV result.texcoord[%d],vertex.texcoord[%d];\n", j, j);
    } else if (flags & LAYER_REFLECTION) {
      // The normal itself serves as the coordinate; its w still holds the factor from normalising
      // and is set to 1.
      p.addf("SWZ eyeNormal,eyeNormal,x,y,z,1;\nMOV result.texcoord[%d],eyeNormal;\n", j);
    } else if (flags & LAYER_CAUSTICS) {
      p.addf("PARAM Caustics= {%f,%f,0,1};\n", static_cast<double>(d.caustics_scale),
             static_cast<double>(d.caustics_scale));
      p.addf("SWZ lightVector,eyeVertex,x,z,0,1;\nMUL result.texcoord[%d],lightVector,Caustics;\n",
             j);
    }
  }

  // The fixed transform would place the undeformed vertex, so the program writes the clip position
  // itself from the moved one.
  p.add(
      "DP4 result.position.x, projection[0], eyeVertex;\n"
      "DP4 result.position.y, projection[1], eyeVertex;\n"
      "DP4 result.position.z, projection[2], eyeVertex;\n"
      "DP4 result.position.w, projection[3], eyeVertex;\n");
  return p.take();
}

std::string spine_fragment_text(const DeformSetup& d) {
  const MaterialSetup& s = d.surface;
  material_setup_check(s);
  const auto ops = layer_op_texts(s);
  ProgramBody p;

  p.add("OPTION ARB_precision_hint_nicest;");
  p.add("TEMP color,secondary_color,texel,light,light_vector;\n");
  p.add("PARAM two={2,2,2,2};\nPARAM m_one={-1,-1,-1,-1};\n");

  if (s.bump()) {
    // bump_layer counts from 1, while texture sets and units count from 0.
    const int b = s.bump_layer - 1;
    p.addf("TEMP normal;\nTEX texel, fragment.texcoord[%d],texture[%d],2D;\n", b, b);
    p.add("MAD texel,texel,two,m_one;\n");
    p.add(
        "DP3 normal.a, texel, texel;\nRSQ normal.a, normal.a;\nMUL normal.rgb, texel, normal.a;\n");
  } else {
    normal_from_colour(p);
  }

  if (s.specular()) view_vector(p);
  lights(p, s, "state.material.shininess.x");
  // The light sums also wrote alpha. It is cleared after them and before the layers, so that only
  // layers and glow decide the final alpha.
  p.add("SUB color.a,color.a,color.a;\n");

  for (int j = 0; j < s.layer_count; ++j) {
    const uint32_t flags = s.layer_flags[static_cast<size_t>(j)];
    if (flags & LAYER_BUMP) continue;
    p.addf("TEMP texel%d;\n", j);
    // Layer j reads coordinate set j and texture unit j, so textures must be bound in layer order.
    p.addf("TEX texel%d, fragment.texcoord[%d],texture[%d],2D;\n", j, j, j);
    combine_layer(p, flags, ops[static_cast<size_t>(j)], j);
  }

  fragment_tail(p, d);
  return p.take();
}

std::string wave_fragment_text(const DeformSetup& d) {
  const MaterialSetup& s = d.surface;
  material_setup_check(s);
  const auto ops = layer_op_texts(s);
  auto flags = [&s](int j) { return s.layer_flags[static_cast<size_t>(j)]; };
  ProgramBody p;

  p.add("OPTION ARB_precision_hint_nicest;");
  p.add("MOV result.color, fragment.color;");
  p.add("TEMP color,glos,secondary_color,texel,light,light_vector;\n");
  // A constant without braces fills all four components, so the shared pieces can use these two as
  // vectors, just as in the spine text.
  p.add("PARAM two=2;\nPARAM m_one=-1;\n");

  bool parallax = false;
  for (int j = 0; j < s.layer_count; ++j) {
    if (!(flags(j) & LAYER_HEIGHT)) continue;
    p.add("TEMP height;\n");
    p.addf("TEX height, fragment.texcoord[%d],texture[%d],2D;\n", j, j);
    // Maps a height of 0 to 1 onto -0.03 to 0.03, so mid-grey means no shift.
    p.add("MAD height,height,0.06,-0.03;");
    parallax = true;
  }

  if (s.specular()) view_vector(p);

  if (s.bump()) {
    // Takes the layer number counted from 1, as stored. The height sample and view vector are
    // emitted earlier, so they are available at this point.
    add_bump_normal(p, s.bump_layer, parallax);
  } else {
    normal_from_colour(p);
  }

  if (s.specular()) {
    // Gloss maps are combined into a start value of 1 and scaled to an exponent: one map with MUL
    // and a texel of 0.5 gives 128. Without a gloss map the material's shininess replaces the 1.
    // This must come before lights, which reads glos.x.
    p.add("MOV glos,1;\n");
    bool gloss_map = false;
    for (int j = 0; j < s.layer_count; ++j) {
      if (!(flags(j) & LAYER_GLOSS_MAP)) continue;
      p.addf("TEMP glos%d;\n", j);
      p.addf("TEX glos%d, fragment.texcoord[%d],texture[%d],2D;\n", j, j, j);
      p.addf("%s glos,glos,glos%d;\n", ops[static_cast<size_t>(j)], j);
      gloss_map = true;
    }
    p.add(gloss_map ? "MUL glos,glos,256;\n" : "MOV glos,state.material.shininess.x;\n");
  }

  lights(p, s, "glos.x");
  p.add("SUB secondary_color.a,secondary_color.a,secondary_color.a;\n");

  // Placed after lights has summed secondary_color and before fragment_tail adds it to the colour.
  if (s.specular()) add_specular_maps(p, s);

  p.add("SUB color.a,color.a,color.a;\n");

  if (parallax) {
    for (int j = 0; j < s.layer_count; ++j) {
      if (flags(j) & kNotColour) continue;
      p.addf("TEMP tex_coord%d;\n", j);
      // Moves the coordinates along the view direction by the signed height. As viewVector has
      // unit length, the shift is at most 0.03 in either direction.
      p.addf("MAD tex_coord%d,height,viewVector,fragment.texcoord[%d];\n", j, j);
    }
  }
  for (int j = 0; j < s.layer_count; ++j) {
    if (flags(j) & kNotColour) continue;
    p.addf("TEMP texel%d;\n", j);
    if (parallax) {
      p.addf("TEX texel%d, tex_coord%d,texture[%d],2D;\n", j, j, j);
    } else {
      p.addf("TEX texel%d, fragment.texcoord[%d],texture[%d],2D;\n", j, j, j);
    }
    combine_layer(p, flags(j), ops[static_cast<size_t>(j)], j);
  }

  fragment_tail(p, d);
  return p.take();
}

// Build the vertex and fragment program of a surface from the same setup: it decides the
// coordinate sets, what the primary colour carries and whether a fog coordinate is written, and
// both texts must agree on these.
GLuint deforming_vertex_program(const DeformSetup& setup, Deformation deformation) {
  return assemble(deforming_vertex_text(setup, deformation), GL_VERTEX_PROGRAM_ARB);
}

GLuint spine_fragment_program(const DeformSetup& setup) {
  return assemble(spine_fragment_text(setup), GL_FRAGMENT_PROGRAM_ARB);
}

GLuint wave_fragment_program(const DeformSetup& setup) {
  return assemble(wave_fragment_text(setup), GL_FRAGMENT_PROGRAM_ARB);
}

}  // namespace zarvo::programs
