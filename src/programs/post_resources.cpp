// The post-processing textures and programs, made while scenes are prepared at load time.
#include "programs/post_resources.h"

#include <GL/glext.h>

#include <algorithm>
#include <initializer_list>

#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "programs/program_body.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"

namespace zarvo::programs {

namespace {

// Generates the post-processing programs as text and creates the textures that those passes use.
// post_resources_build drives it per scene: the text functions return a program body, build loads
// it, and a non-zero name in PostResources or ScenePost marks a thing as made, so a later scene
// adds just what is still absent. The first screen texture fixes screen_width and screen_height,
// and the depth-of-field and frame textures take their size from there, so it has to exist before
// them. post_textures_fit later enlarges those three together.
void build(GLuint* name, GLenum target, const std::string& body) {
  program_begin(name, target);
  program_append(body.c_str());
  program_finish(*name, target);
}

// Gives each texture of `textures` that exists new RGBA8 storage of `width` x `height`, keeping
// the texture binding of the active unit.
void respecify(std::initializer_list<GLuint> textures, int32_t width, int32_t height) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  for (GLuint texture : textures) {
    if (texture == 0) continue;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

// The texture gets storage but no picture, so its contents are undefined until something is drawn
// or copied into it. The previous 2D binding of the active unit is put back; the caller keeps the
// returned name.
GLuint make_texture(int32_t width, int32_t height, GLint wrap, const GLfloat* border) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  const GLuint texture = core::gl_names::texture();
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (border != nullptr) glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  // There are no mipmap levels, and the default minifying filter needs them: without this line the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return texture;
}

// ---- Colour matrix: each output channel is a matrix row dotted with (r, g, b, 1) ----

std::string color_matrix_text(FragmentDialect dialect) {
  ProgramBody p;
  if (dialect == FragmentDialect::NV) {
    p.add("DEFINE t={1,0,0,0};");
    p.add("DECLARE m1;");
    p.add("DECLARE m2;");
    p.add("DECLARE m3;");
    p.add("TEX R2,f[TEX0],TEX0,2D;\n");
    // t.y is 0 and t.x is 1, so this sets w to 1 whatever the texel's alpha was; the fourth number
    // of a matrix row then acts as a constant offset.
    p.add("MAD R2.w,R2.w,t.y,t.x;\n");
    p.add("DP4 R0.x,R2,m1;DP4 R0.y,R2,m2;DP4 R0.z,R2,m3;\n");
    p.add("MOV o[COLR],R0;\n");
  } else {
    p.add("TEMP texel,color;\n");
    p.add("TEX texel,fragment.texcoord[0],texture[0],2D;\n");
    p.add("SWZ texel,texel,r,g,b,1;\n");
    p.addf(
        "DP4 color.r,texel,program.local[%d];DP4 color.g,texel,program.local[%d];"
        "DP4 color.b,texel,program.local[%d];\n",
        kColorLocalRows, kColorLocalRows + 1, kColorLocalRows + 2);
    p.add("MOV result.color,color;\n");
  }
  return p.take();
}

// ---- Depth-of-field blur: weighted mean of the centre and ten taps ----

void dof_tap_group(ProgramBody& p, int first_offset, bool first_group) {
  // Pairs (r2, r3) ... (r10, r11): the colour tap in the even register, its depth in the odd one.
  for (int k = 0; k < 5; ++k) {
    // Tap coordinates go into the odd registers, their offsets scaled by the radius in r1.w, so a
    // centre with radius 0 reads its own texel again at the taps.
    p.addf("MAD r%d, program.local[%d], r1.w, fragment.texcoord[0];\n", 3 + 2 * k,
           kDofLocalTaps + first_offset + k);
  }
  for (int k = 0; k < 5; ++k) {
    const int e = 2 + 2 * k, o = 3 + 2 * k;
    // The colour fetch has to come first: the depth fetch on the next line overwrites the
    // coordinates, which sit in the same odd register.
    p.addf("TEX r%d, r%d, texture[%d], 2D;\n", e, o, kDofUnitFrame);
    p.addf("TEX r%d, r%d, texture[%d], 2D;\n", o, o, kDofUnitDepth);
    p.addf("DP4 r%d.x,r%d,divider;\n", o, o);
    // The x written just above doesn't disturb this product, because divider2 is 0 in x and y.
    p.addf("DP4 r%d.y,r%d,divider2;\n", o, o);
  }
  for (int k = 0; k < 5; ++k) {
    const int e = 2 + 2 * k, o = 3 + 2 * k;
    p.addf("SUB r%d.w, r%d.x, r1.x;\n", o, o);
    // A tap nearer than the centre weighs COC; any other its own blur amount.
    p.addf("CMP r%d.x, r%d.w, COC, r%d.y;\n", o, o, o);
    p.addf("MAD r0,\t r%d,  r%d.x, r0;\n", e, o);
    // r1.z still holds a channel of the depth texel here, so the first tap sets the weight sum
    // instead of adding to it. divider.x is 1, the weight with which the centre colour entered r0.
    if (k == 0 && first_group) {
      p.add("ADD r1.z, divider.x, r3.x;\n");  // the centre counts once
    } else {
      p.addf("ADD r1.z, r1.z, r%d.x;\n", o);
    }
  }
}

std::string dof_blur_text(bool color_matrix) {
  ProgramBody p;
  p.add("PARAM divider={1.0,0.00392156,0,0};\n");
  p.add("PARAM d2={0,0,1.0,0.00392156};\n");
  // The depth image carries two numbers: red and green give the depth, blue and alpha the blur
  // amount, which is scaled here by the local parameter.
  p.addf("TEMP divider2;MUL divider2,d2,program.local[%d];\n", kDofLocalFstop);
  p.addf("PARAM COC=program.local[%d];\n", kDofLocalCoc);
  p.add("TEMP r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11;\n");
  p.addf("TEX r0, fragment.texcoord[0], texture[%d], 2D;\n", kDofUnitFrame);
  p.addf("TEX r1, fragment.texcoord[0], texture[%d], 2D;\n", kDofUnitDepth);
  p.add("DP4 r1.x,r1,divider;\n");
  p.add("DP4 r1.y,r1,divider2;\n");
  // The radius takes COC.w, as the destination is w, while the CMP in the taps takes COC.x; the
  // parameter must hold the value in both.
  p.add("MUL r1.w, r1.y, COC;\n");
  dof_tap_group(p, 0, true);
  dof_tap_group(p, kDofTapCount / 2, false);
  // From here on r1.w is the reciprocal of the weight sum and no longer the radius, so no tap may
  // follow. With ten taps of weight 0.5 the sum is 1 + 5 = 6.
  p.add("RCP r1.w, r1.z;\n");
  p.add("MUL r0, r0, r1.w;\n");
  if (color_matrix) {
    // What the colour-matrix pass would do to the blurred pixel: its rows dotted with (r, g, b, 1).
    p.add("SWZ r2,r0,r,g,b,1;\n");
    p.addf(
        "DP4 r0.r,r2,program.local[%d];DP4 r0.g,r2,program.local[%d];"
        "DP4 r0.b,r2,program.local[%d];\n",
        kDofLocalColorRows, kDofLocalColorRows + 1, kDofLocalColorRows + 2);
  }
  p.add("MOV result.color,r0;\n");
  return p.take();
}

// ---- Glow blur: twelve taps along one axis; only alpha has weight ----

constexpr const char* kTapWeights[6] = {"0.17", "0.12", "0.08", "0.05", "0.02", "0.01"};
// Taps t and t + 6 lie opposite each other and share a weight through t % 6: 0.1 and -0.1 both use
// 0.17. With the centre's 0.22 the weights add up to 0.22 + 2 x 0.45 = 1.12.
constexpr const char* kTapOffsets[12] = {"0.1",  "0.2",  "0.3",  "0.4",  "0.5",  "0.6",
                                         "-0.1", "-0.2", "-0.3", "-0.4", "-0.5", "-0.6"};

// The tap spacing is the dialect's constant: 0.01 across, 0.04 down.
void glow_constants(ProgramBody& p, FragmentDialect dialect, bool vertical) {
  const char* keyword = dialect == FragmentDialect::NV ? "DEFINE" : "PARAM";
  for (int t = 0; t < 12; ++t) {
    if (vertical) {
      p.addf("%s off%02d = { 0.0,  %s, 0, 0 };\n", keyword, t, kTapOffsets[t]);
    } else {
      p.addf("%s off%02d = { %s,  0.0, 0, 0 };\n", keyword, t, kTapOffsets[t]);
    }
  }
  p.addf("%s gg  = {0, 0, 0, 0.22};\n", keyword);
  for (int w = 0; w < 6; ++w) p.addf("%s g%02d = {0, 0, 0, %s};\n", keyword, w, kTapWeights[w]);
  // The farthest tap lies 0.6 x 0.01 = 0.006 of the texture's width away across, and 0.6 x 0.04 =
  // 0.024 of its height down.
  p.addf("%s size = %s;\n", keyword, vertical ? "0.04" : "0.01");
}

// NV: the sum builds up in R0 from the centre in `centre`; the last tap of the horizontal pass
// goes straight to the output.
void nv_glow_blur(ProgramBody& p, const char* centre, bool to_output) {
  p.addf("MULR R0, %s, gg;\n", centre);
  for (int t = 0; t < 12; ++t) {
    p.addf("MADR R1, off%02d, size, f[TEX0];\n", t);
    p.add("TEX R1, R1, TEX0, 2D;\n");
    // Sending the last tap to the output leaves R0 one tap short, so a pass that goes on to use R0
    // must pass false.
    p.addf("MADR %s, R1, g%02d, R0;\n", t == 11 && to_output ? "o[COLR]" : "R0", t % 6);
  }
}

void arb_glow_blur(ProgramBody& p, const char* centre) {
  p.add("TEMP sum;\n");
  p.add("TEMP s00,s01,s02,s03,s04,s05,s06,s07,s08,s09,s10,s11;\n");
  p.add("TEMP t00,t01,t02,t03,t04,t05,t06,t07,t08,t09,t10,t11;\n");
  p.addf("MUL sum,%s,gg;\n", centre);
  // Coordinates, fetches and sums run in three separate groups. Computing a coordinate between two
  // fetches would start a new texture indirection per tap, and ARB implementations limit how many
  // a program may have.
  for (int t = 0; t < 12; ++t) p.addf("MAD t%02d,off%02d,size,fragment.texcoord[0];\n", t, t);
  for (int t = 0; t < 12; ++t) p.addf("TEX s%02d,t%02d,texture[0],2D;\n", t, t);
  for (int t = 0; t < 12; ++t) p.addf("MAD sum,s%02d,g%02d,sum;\n", t, t % 6);
}

std::string glow_blur_h_text(FragmentDialect dialect) {
  ProgramBody p;
  glow_constants(p, dialect, false);
  if (dialect == FragmentDialect::NV) {
    p.add("TEX R2, f[TEX0], TEX0, 2D;\n");
    nv_glow_blur(p, "R2", true);
  } else {
    p.add("TEMP texel;\n");
    p.add("TEX texel, fragment.texcoord[0],texture[0],2D;\n");
    arb_glow_blur(p, "texel");
    p.add("MOV result.color,sum;\n");
  }
  return p.take();
}

// Output: texel x (1 - mult + blurred alpha x mult) + glow colour x blurred alpha.
std::string glow_blur_v_text(FragmentDialect dialect) {
  ProgramBody p;
  glow_constants(p, dialect, true);
  if (dialect == FragmentDialect::NV) {
    p.add("DEFINE one = 1;\n");
    p.add("TEX R25, f[TEX0], TEX0, 2D;\n");
    nv_glow_blur(p, "R25", false);
    p.add(
        "DECLARE mult;\nDECLARE glow_color;\n\t\t\t\t\tMOVR R2,one;\n\t\t\t\t\tSUB R1,R2,mult;\n");
    // R0.w has to be read before the next line overwrites R0. With mult 0.5 and blurred alpha 0.4
    // the factor is 1 - 0.5 + 0.4 x 0.5 = 0.7.
    p.add("MADR R1,R0.w,mult,R1;\n");
    p.add("MULR R0,glow_color,R0.w;\n");
    p.add("MADR o[COLR],R25, R1, R0;\n");
  } else {
    p.add("TEMP texel;\n");
    p.add("TEX texel, fragment.texcoord[0],texture[0],2D;\n");
    arb_glow_blur(p, "texel");
    p.add("TEMP mult;\n");
    p.addf("SUB mult,1,program.local[%d];\n", kGlowLocalMult);
    p.addf("MAD mult,sum.a,program.local[%d],mult;\n", kGlowLocalMult);
    p.addf("MUL sum,program.local[%d], sum.a;\n", kGlowLocalColor);
    p.add("MAD result.color,texel, mult, sum;\n");
  }
  return p.take();
}

// ARB: the glow's light, glow colour x mask, with the mask in alpha; the blurred mask's alpha
// is enlarged by the lookup. Blended onto the frame (one, one; or one, source alpha for the
// darkening mode) it gives what the full-size vertical pass gives, texel x (1 - mult + mask x
// mult) + glow colour x mask, without reading the frame: a lookup per pixel fewer.
std::string glow_light_text() {
  ProgramBody p;
  p.add("TEMP mask;\n");
  p.add("TEX mask, fragment.texcoord[0],texture[0],2D;\n");
  p.addf("MUL result.color.xyz,program.local[%d], mask.a;\n", kGlowLocalColor);
  // The alpha serves the darkening blend: a frame factor of source alpha matches mult = 1, where 1
  // - 1 + mask x 1 = mask, while a frame factor of one matches mult = 0.
  p.add("MOV result.color.w,mask.a;\n");
  return p.take();
}

}  // namespace

void screen_texture_require(PostResources& r, int32_t width, int32_t height) {
  if (r.screen_texture != 0) return;
  r.screen_texture = make_texture(width, height, GL_CLAMP_TO_EDGE, nullptr);
  r.screen_width = width;
  r.screen_height = height;
}

std::string screen_blur_text(FragmentDialect dialect, bool vertical) {
  // The glow blur's taps, weighted in every component: the colour is blurred, not the alpha alone.
  ProgramBody p;
  const bool nv = dialect == FragmentDialect::NV;
  const char* keyword = nv ? "DEFINE" : "PARAM";
  for (int t = 0; t < 12; ++t) {
    if (vertical) {
      p.addf("%s off%02d = { 0.0,  %s, 0, 0 };\n", keyword, t, kTapOffsets[t]);
    } else {
      p.addf("%s off%02d = { %s,  0.0, 0, 0 };\n", keyword, t, kTapOffsets[t]);
    }
  }
  p.addf("%s gg  = {0.22, 0.22, 0.22, 0.22};\n", keyword);
  for (int w = 0; w < 6; ++w) {
    const char* g = kTapWeights[w];
    p.addf("%s g%02d = {%s, %s, %s, %s};\n", keyword, w, g, g, g, g);
  }
  if (nv) {
    p.add("DECLARE size;MOV R25,size;");
    p.add("TEX R2, f[TEX0], TEX0, 2D;\n");
    p.add("MULR R0, R2, gg;\n");
    for (int t = 0; t < 12; ++t) {
      p.addf("MADR R1, off%02d, R25, f[TEX0];\n", t);
      p.add("TEX R1, R1, TEX0, 2D;\n");
      p.addf("MADR %s, R1, g%02d, R0;\n", t == 11 ? "o[COLR]" : "R0", t % 6);
    }
  } else {
    // The product with the offsets is per component, so the horizontal blur uses size.x and the
    // vertical one size.y. As a parameter, the spacing can change without loading another program.
    p.addf("PARAM size = program.local[%d];\n", kBlurLocalSize);
    p.add("TEMP texel;\n");
    p.add("TEX texel, fragment.texcoord[0],texture[0],2D;\n");
    p.add("TEMP sum;\n");
    p.add("TEMP s00,s01,s02,s03,s04,s05,s06,s07,s08,s09,s10,s11;\n");
    p.add("TEMP t00,t01,t02,t03,t04,t05,t06,t07,t08,t09,t10,t11;\n");
    p.add("MUL sum,texel,gg;\n");
    for (int t = 0; t < 12; ++t) p.addf("MAD t%02d,off%02d,size,fragment.texcoord[0];\n", t, t);
    for (int t = 0; t < 12; ++t) p.addf("TEX s%02d,t%02d,texture[0],2D;\n", t, t);
    for (int t = 0; t < 12; ++t) p.addf("MAD sum,s%02d,g%02d,sum;\n", t, t % 6);
    p.add("MOV result.color,sum;\n");
  }
  return p.take();
}

void frame_texture_require(PostResources& r) {
  if (r.frame_texture != 0) return;
  r.frame_texture = make_texture(r.frame_width, r.frame_height, GL_CLAMP_TO_EDGE, nullptr);
}

void frame_textures_fit(PostResources& r, int32_t width, int32_t height) {
  if (width == r.frame_width && height == r.frame_height) return;
  r.frame_width = width;
  r.frame_height = height;
  respecify({r.dof_texture, r.frame_texture}, width, height);
}

int32_t post_size(int32_t reference) {
  // 1024 stays 1024, while 1280 goes 512, 1024, 2048; zero or negative input gives 512. The cap
  // stops the loop before a doubling would overflow 32 bits.
  int32_t size = 512;
  while (size < reference && size < (int32_t{1} << 30)) size *= 2;
  return size;
}

void post_textures_fit(PostResources& r, int32_t width, int32_t height) {
  if (r.screen_texture == 0 || (width <= r.screen_width && height <= r.screen_height)) return;
  r.screen_width = std::max(r.screen_width, post_size(width));
  r.screen_height = std::max(r.screen_height, post_size(height));
  respecify({r.screen_texture}, r.screen_width, r.screen_height);
}

void post_resources_build(PostResources& r, ScenePost& scene, const core::DemoContext& ctx,
                          FragmentDialect dialect) {
  const bool full_screen = ctx.fullscreen != 0;
  scene.post_width = post_size(full_screen ? ctx.width : ctx.screen_width);
  scene.post_height = post_size(full_screen ? ctx.height : ctx.screen_height);

  const bool glow = scene.glow_mode != 0;
  if (scene.color_ops || glow || scene.depth_of_field) {
    screen_texture_require(r, scene.post_width, scene.post_height);
  }
  if (scene.color_ops && scene.color_program == 0) {
    build(&scene.color_program, fragment_target(dialect), color_matrix_text(dialect));
  }
  if (r.depth_texture == 0) {
    static const GLfloat kWhite[4] = {1, 1, 1, 1};
    r.depth_texture =
        make_texture(kDepthTextureSize, kDepthTextureSize, GL_CLAMP_TO_BORDER_ARB, kWhite);
  }
  if (scene.depth_of_field && r.dof_texture == 0) {
    frame_textures_fit(r, ctx.width, ctx.height);
    r.dof_texture = make_texture(r.frame_width, r.frame_height, GL_CLAMP_TO_EDGE, nullptr);
  }
  if (r.dof_blur_program == 0) {
    build(&r.dof_blur_program, GL_FRAGMENT_PROGRAM_ARB, dof_blur_text(false));
  }
  if (scene.depth_of_field && scene.color_ops && r.dof_color_program == 0) {
    build(&r.dof_color_program, GL_FRAGMENT_PROGRAM_ARB, dof_blur_text(true));
  }
  if (glow && r.glow_blur_h_program == 0) {
    build(&r.glow_blur_h_program, fragment_target(dialect), glow_blur_h_text(dialect));
    build(&r.glow_blur_v_program, fragment_target(dialect), glow_blur_v_text(dialect));
    if (dialect == FragmentDialect::ARB) {
      build(&r.glow_light_program, GL_FRAGMENT_PROGRAM_ARB, glow_light_text());
    }
  }
}

}  // namespace zarvo::programs
