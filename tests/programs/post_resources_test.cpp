// Post-processing resources: texture sizes and parameters, what each scene makes and what is
// made once per run, the program texts, and the blur and colour programs run by the driver.
#include "programs/post_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "float_target.h"
#include "programs/program_text.h"
#include "support/gl_context.h"

namespace zarvo::programs {
namespace {

using test::Rgba;

// Sizes are powers of two starting at 512, so 513 already needs 1024 and 1025 needs 2048. A
// reference of zero still gets the 512 minimum.
TEST(PostResources, PostSizeDoublesFrom512UntilItCoversTheReference) {
  // The last two pairs mark the upper limit: 1 << 30 is the largest power of two an int32_t holds.
  // INT32_MAX is larger than that, so the doubling has to stop short of covering it instead of
  // overflowing.
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 512},     {400, 512},   {512, 512},         {513, 1024},
      {1024, 1024}, {1025, 2048}, {1 << 30, 1 << 30}, {INT32_MAX, 1 << 30}};
  for (auto [reference, size] : cases) EXPECT_EQ(post_size(reference), size) << reference;
}

// What the driver reports for one 2D texture, read back so the checks do not rely on values kept
// on the C++ side.
struct TextureState {
  GLint width, height, format, wrap_s, wrap_t, min, mag;
  GLfloat border[4];
};

// Needs a current GL context. It works through the 2D binding of the active texture unit and
// leaves 0 bound there, so a caller that still needs a texture on that unit must bind it again.
TextureState texture_state(GLuint texture) {
  TextureState s{};
  glBindTexture(GL_TEXTURE_2D, texture);
  // Size and internal format belong to a mipmap level, so level 0 is named here; wrap, filters and
  // border belong to the whole texture.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &s.height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &s.format);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s.wrap_s);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &s.wrap_t);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.min);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &s.mag);
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, s.border);
  glBindTexture(GL_TEXTURE_2D, 0);
  return s;
}

// Sets the two pairs of sizes and the flag that chooses between them; the other fields keep the
// context's defaults.
core::DemoContext display(bool full_screen, int w, int h, int screen_w, int screen_h) {
  core::DemoContext ctx;
  ctx.fullscreen = full_screen ? 1 : 0;
  ctx.width = w;
  ctx.height = h;
  ctx.screen_width = screen_w;
  ctx.screen_height = screen_h;
  return ctx;
}

TEST(PostResources, SizesComeFromTheRenderSizeFullScreenAndTheScreenWindowed) {
  (void)zarvo::test::gl_demo_context();
  PostResources r;
  ScenePost scene;
  scene.glow_mode = 1;
  // Render size 1025 x 400 rounds up to 2048 x 512. The screen's 1920 x 1080 would have given a
  // height of 2048, so the height shows which pair was used.
  post_resources_build(r, scene, display(true, 1025, 400, 1920, 1080), FragmentDialect::ARB);
  EXPECT_EQ(scene.post_width, 2048);
  EXPECT_EQ(scene.post_height, 512);
  ScenePost windowed;
  // Here the screen's 1280 x 1024 must give 2048 x 1024; the window's own 400 x 300 would have
  // given 512 x 512.
  post_resources_build(r, windowed, display(false, 400, 300, 1280, 1024), FragmentDialect::ARB);
  EXPECT_EQ(windowed.post_width, 2048);
  EXPECT_EQ(windowed.post_height, 1024);

  const TextureState screen = texture_state(r.screen_texture);
  EXPECT_EQ(screen.width, 2048);  // made once, at the first scene's size
  EXPECT_EQ(screen.height, 512);
  // The recorded size describes the shared texture, not the latest scene: it stays 2048 x 512
  // although the windowed scene's own post height is 1024.
  EXPECT_EQ(r.screen_width, 2048);
  EXPECT_EQ(r.screen_height, 512);
  EXPECT_EQ(screen.format, GL_RGBA8);
  EXPECT_EQ(screen.wrap_s, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(screen.wrap_t, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(screen.min, GL_LINEAR);
  EXPECT_EQ(screen.mag, GL_LINEAR);

  // The depth texture stays 512 x 512 whatever the post size is; neither scene above has 512 as
  // its width.
  const TextureState depth = texture_state(r.depth_texture);
  EXPECT_EQ(depth.width, 512);
  EXPECT_EQ(depth.height, 512);
  EXPECT_EQ(depth.format, GL_RGBA8);
  // With border clamping, a lookup outside the image returns the border colour instead of
  // repeating the edge texel; the loop below requires that border to be 1 in all four channels.
  EXPECT_EQ(depth.wrap_s, GL_CLAMP_TO_BORDER);
  EXPECT_EQ(depth.wrap_t, GL_CLAMP_TO_BORDER);
  EXPECT_EQ(depth.min, GL_LINEAR);
  EXPECT_EQ(depth.mag, GL_LINEAR);
  for (float c : depth.border) EXPECT_EQ(c, 1.0f);
  // GL keeps an error flag until it is read, so one check at the end also covers the calls made
  // before it.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(PostResources, EachResourceIsMadeOnceAndOnlyWhenAScenNeedsIt) {
  // Render and screen size are equal, so the full-screen flag has no influence on the sizes in
  // this test.
  const core::DemoContext ctx = display(true, 640, 480, 640, 480);
  PostResources r;
  // Scenes without colour operations, glow or depth of field: no screen texture, no glow.
  ScenePost plain;
  post_resources_build(r, plain, ctx, FragmentDialect::ARB);
  // The repeat must change nothing: a scene that needs no screen texture does not get one on a
  // later call either.
  post_resources_build(r, plain, ctx, FragmentDialect::ARB);
  EXPECT_EQ(r.screen_texture, 0u);
  EXPECT_EQ(plain.color_program, 0u);
  EXPECT_EQ(r.glow_blur_h_program, 0u);
  EXPECT_NE(r.depth_texture, 0u);  // the first scene makes these whatever it needs
  EXPECT_NE(r.dof_blur_program, 0u);
  // A copy of the GL names, against which later builds are compared: an equal name means the
  // object was kept and not made again.
  const PostResources first = r;

  // Depth of field alone makes the screen texture.
  ScenePost dof;
  dof.depth_of_field = true;
  post_resources_build(r, dof, ctx, FragmentDialect::ARB);
  EXPECT_NE(r.screen_texture, 0u);
  EXPECT_EQ(dof.color_program, 0u);
  EXPECT_EQ(r.depth_texture, first.depth_texture);
  EXPECT_EQ(r.dof_blur_program, first.dof_blur_program);

  // Glow programs: built by the first scene with glow, kept by all the others.
  ScenePost glow_a, glow_b;
  glow_a.glow_mode = 1;
  // The second scene uses another glow mode on purpose: both modes must end up with the same pair
  // of blur programs.
  glow_b.glow_mode = 2;
  post_resources_build(r, glow_a, ctx, FragmentDialect::ARB);
  const GLuint h = r.glow_blur_h_program, v = r.glow_blur_v_program;
  EXPECT_NE(h, 0u);
  EXPECT_NE(v, 0u);
  EXPECT_NE(h, v);
  post_resources_build(r, glow_b, ctx, FragmentDialect::ARB);
  EXPECT_EQ(r.glow_blur_h_program, h);
  EXPECT_EQ(r.glow_blur_v_program, v);

  // Colour programs: one per scene with colour operations, once.
  ScenePost colour_a, colour_b;
  colour_a.color_ops = colour_b.color_ops = true;
  post_resources_build(r, colour_a, ctx, FragmentDialect::ARB);
  // Colour programs live in the scene, not in the shared resources. Local parameters belong to a
  // program object, so scenes with separate programs can hold different matrices at the same time.
  const GLuint colour = colour_a.color_program;
  post_resources_build(r, colour_a, ctx, FragmentDialect::ARB);
  post_resources_build(r, colour_b, ctx, FragmentDialect::ARB);
  EXPECT_NE(colour, 0u);
  EXPECT_EQ(colour_a.color_program, colour);
  EXPECT_NE(colour_b.color_program, 0u);
  EXPECT_NE(colour_b.color_program, colour);
}

TEST(PostResources, ColourOperationsAloneMakeTheScreenTexture) {
  PostResources r;
  ScenePost scene;
  scene.color_ops = true;
  post_resources_build(r, scene, display(true, 400, 300, 400, 300), FragmentDialect::ARB);
  EXPECT_NE(r.screen_texture, 0u);
  EXPECT_EQ(texture_state(r.screen_texture).width, 512);
}

// Every program the post passes use, in build order, for one scene that needs all of them.
std::vector<std::pair<GLenum, std::string>> post_texts(FragmentDialect dialect) {
  std::vector<std::pair<GLenum, std::string>> texts;
  // The sink receives a view, and emplace_back copies it into a string of its own, so the
  // collected texts do not depend on the buffer they came from.
  program_set_sink([&](GLenum target, std::string_view t) { texts.emplace_back(target, t); });
  // Fresh resources on each call, otherwise the programs made once per run would be missing from
  // the second list.
  PostResources r;
  // The sink makes no GL call for programs; the textures are real.
  ScenePost scene;
  // Depth of field is not requested, yet its blur text is still collected, because the first scene
  // builds that program in any case.
  scene.color_ops = true;
  scene.glow_mode = 1;
  post_resources_build(r, scene, display(true, 400, 300, 400, 300), dialect);
  // The sink refers to the local list, so it must be removed before this function returns; it
  // would also keep later programs from reaching the driver.
  program_set_sink({});
  return texts;
}

// Builds the expected blur text: ten taps around the centre, in two groups of five that reuse r2
// to r11. The first depth value of a texel is x + y * 0.00392156; the second is formed the same
// way from z and w and scaled by local 11. The centre's second value times COC scales the tap
// offsets.
std::string dof_blur_expected() {
  std::string t =
      "!!ARBfp1.0\n"
      "PARAM divider={1.0,0.00392156,0,0};\n"
      "PARAM d2={0,0,1.0,0.00392156};\n"
      "TEMP divider2;MUL divider2,d2,program.local[11];\n"
      "PARAM COC=program.local[10];\n"
      "TEMP r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11;\n"
      "TEX r0, fragment.texcoord[0], texture[0], 2D;\n"
      "TEX r1, fragment.texcoord[0], texture[1], 2D;\n"
      "DP4 r1.x,r1,divider;\n"
      "DP4 r1.y,r1,divider2;\n"
      "MUL r1.w, r1.y, COC;\n";
  const char* pairs[5][2] = {
      {"r2", "r3"}, {"r4", "r5"}, {"r6", "r7"}, {"r8", "r9"}, {"r10", "r11"}};
  // Group 0 reads offsets from locals 0 to 4 and group 1 from 5 to 9; for example group 1 with k =
  // 2 uses program.local[7].
  for (int group = 0; group < 2; ++group) {
    for (int k = 0; k < 5; ++k) {
      t += std::string("MAD ") + pairs[k][1] + ", program.local[" + std::to_string(group * 5 + k) +
           "], r1.w, fragment.texcoord[0];\n";
    }
    // The odd register holds the tap's coordinate until the second TEX overwrites it with the
    // depth texel, so the colour must be fetched first. Writing .x before the second DP4 is
    // harmless because divider2 has zeros in x and y.
    for (auto& p : pairs) {
      const std::string e = p[0], o = p[1];
      t += "TEX " + e + ", " + o + ", texture[0], 2D;\n" + "TEX " + o + ", " + o +
           ", texture[1], 2D;\n" + "DP4 " + o + ".x," + o + ",divider;\n" + "DP4 " + o + ".y," + o +
           ",divider2;\n";
    }
    for (int k = 0; k < 5; ++k) {
      const std::string e = pairs[k][0], o = pairs[k][1];
      // CMP picks its second operand when the first is negative: a tap with a smaller depth than
      // the centre gets weight COC, and one at equal or greater depth gets its own second value.
      t += "SUB " + o + ".w, " + o + ".x, r1.x;\n" + "CMP " + o + ".x, " + o + ".w, COC, " + o +
           ".y;\n" + "MAD r0,\t " + e + ",  " + o + ".x, r0;\n";
      // r1.z sums the weights. The very first tap starts it from divider.x, which is 1, to count
      // the centre texel already in r0; later taps add to it.
      t += group == 0 && k == 0 ? "ADD r1.z, divider.x, r3.x;\n" : "ADD r1.z, r1.z, " + o + ".x;\n";
    }
  }
  // Dividing by the summed weights makes the result a weighted mean, so brightness does not depend
  // on how many taps counted.
  return t + "RCP r1.w, r1.z;\nMUL r0, r0, r1.w;\nMOV result.color,r0;\nEND\n";
}

TEST(PostResources, ArbProgramTexts) {
  const auto texts = post_texts(FragmentDialect::ARB);
  // Colour matrix, depth-of-field blur, two glow blurs, the glow's light.
  ASSERT_EQ(texts.size(), 5u);
  for (const auto& [target, text] : texts) {
    EXPECT_EQ(target, static_cast<GLenum>(GL_FRAGMENT_PROGRAM_ARB));
  }
  // SWZ replaces the texel's alpha with 1, which turns the fourth component of each row into a
  // constant added to that channel.
  EXPECT_EQ(texts[0].second,
            "!!ARBfp1.0\nTEMP texel,color;\nTEX texel,fragment.texcoord[0],texture[0],2D;\n"
            "SWZ texel,texel,r,g,b,1;\n"
            "DP4 color.r,texel,program.local[0];DP4 color.g,texel,program.local[1];"
            "DP4 color.b,texel,program.local[2];\nMOV result.color,color;\nEND\n");
  EXPECT_EQ(texts[1].second, dof_blur_expected());
  const std::string& v = texts[3].second;
  // With p0 and p1 for the two local parameters, the tail computes texel * (1 - p0 + p0 * sum.a) +
  // p1 * sum.a. With p0 at 0 the frame passes at full strength; at 1 it is scaled by the blurred
  // alpha.
  const std::string tail =
      "TEMP mult;\nSUB mult,1,program.local[0];\nMAD mult,sum.a,program.local[0],mult;\n"
      "MUL sum,program.local[1], sum.a;\nMAD result.color,texel, mult, sum;\nEND\n";
  // The sizes are unsigned, so for a shorter text the subtraction below would wrap to a huge
  // position and substr would throw.
  ASSERT_GE(v.size(), tail.size());
  EXPECT_EQ(v.substr(v.size() - tail.size()), tail);
  EXPECT_EQ(v.find("!!ARBfp1.0\n"), 0u);
  EXPECT_NE(v.find("TEMP texel;\nTEX texel, fragment.texcoord[0],texture[0],2D;\n"),
            std::string::npos);
  // The glow's light: the glow colour times the enlarged mask, the mask in alpha for the blend.
  EXPECT_EQ(texts[4].second,
            "!!ARBfp1.0\nTEMP mask;\nTEX mask, fragment.texcoord[0],texture[0],2D;\n"
            "MUL result.color.xyz,program.local[1], mask.a;\nMOV result.color.w,mask.a;\nEND\n");
}

TEST(PostResources, NvProgramTexts) {
  const auto texts = post_texts(FragmentDialect::NV);
  // One text fewer than for ARB: the list ends after the two glow blurs.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].first, static_cast<GLenum>(GL_FRAGMENT_PROGRAM_NV));
  // MAD does the work of SWZ here: t.y is 0 and t.x is 1, so alpha becomes alpha * 0 + 1.
  EXPECT_EQ(texts[0].second,
            "!!FP1.0\nDEFINE t={1,0,0,0};DECLARE m1;DECLARE m2;DECLARE m3;TEX R2,f[TEX0],TEX0,2D;\n"
            "MAD R2.w,R2.w,t.y,t.x;\nDP4 R0.x,R2,m1;DP4 R0.y,R2,m2;DP4 R0.z,R2,m3;\n"
            "MOV o[COLR],R0;\nEND\n");
  // The depth-of-field blur exists in the ARB dialect only.
  EXPECT_EQ(texts[1].first, static_cast<GLenum>(GL_FRAGMENT_PROGRAM_ARB));
  EXPECT_EQ(texts[1].second, dof_blur_expected());

  const std::string& h = texts[2].second;
  const std::string& v = texts[3].second;
  EXPECT_EQ(texts[2].first, static_cast<GLenum>(GL_FRAGMENT_PROGRAM_NV));
  EXPECT_EQ(texts[3].first, static_cast<GLenum>(GL_FRAGMENT_PROGRAM_NV));
  // Horizontal taps differ in x and keep y at 0; the vertical text further down has them the other
  // way round. The weights sit in the fourth component, so the blur gathers alpha and no colour.
  for (const char* piece :
       {"DEFINE off00 = { 0.1,  0.0, 0, 0 };", "DEFINE off11 = { -0.6,  0.0, 0, 0 };",
        "DEFINE gg  = {0, 0, 0, 0.22};", "DEFINE g05 = {0, 0, 0, 0.01};", "DEFINE size = 0.01;",
        "MADR o[COLR], R1, g05, R0;\nEND\n"}) {
    EXPECT_NE(h.find(piece), std::string::npos) << piece;
  }
  // The same combination as the ARB tail, with named parameters: R1 becomes 1 - mult + R0.w *
  // mult, and R25 is the frame's texel.
  const std::string tail =
      "DECLARE mult;\nDECLARE glow_color;\n\t\t\t\t\tMOVR R2,one;\n\t\t\t\t\tSUB R1,R2,mult;\n"
      "MADR R1,R0.w,mult,R1;\nMULR R0,glow_color,R0.w;\nMADR o[COLR],R25, R1, R0;\nEND\n";
  ASSERT_GE(v.size(), tail.size());
  EXPECT_EQ(v.substr(v.size() - tail.size()), tail);
  for (const char* piece : {"DEFINE off00 = { 0.0,  0.1, 0, 0 };", "DEFINE size = 0.04;",
                            "DEFINE one = 1;", "TEX R25, f[TEX0], TEX0, 2D;"}) {
    EXPECT_NE(v.find(piece), std::string::npos) << piece;
  }
}

// The driver's results: weights of the glow blur (only alpha, 1.12 in all), the glow
// combination, the colour matrix rows and the normalised depth-of-field mean.
TEST(PostResources, ProgramsComputeTheirPassesOnTheDriver) {
  PostResources r;
  ScenePost scene;
  scene.color_ops = true;
  scene.glow_mode = 2;
  post_resources_build(r, scene, display(true, 400, 300, 400, 300), FragmentDialect::ARB);
  const Rgba frame = {0.5f, 0.25f, 1.0f, 0.5f};
  // Every texel is the same, so where the taps land does not matter and the result depends on the
  // sum of the weights alone.
  const GLuint texture = test::uniform_texture(frame);
  gl::glActiveTextureARB(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);

  const Rgba h = test::run_fragment_program(GL_FRAGMENT_PROGRAM_ARB, r.glow_blur_h_program,
                                            {0.5f, 0.5f, 0, 1});
  EXPECT_FLOAT_EQ(h[0], 0);
  EXPECT_FLOAT_EQ(h[1], 0);
  EXPECT_FLOAT_EQ(h[2], 0);
  // An alpha of 0.5 times the weight sum 1.12 gives 0.56.
  EXPECT_NEAR(h[3], 0.5f * 1.12f, 1e-5);

  // mult = 1, glow colour (1, 0.5, 0, 1), blurred alpha b = 0.56:
  // texel x (1 - 1 + b) + glow x b.
  const GLfloat mult[4] = {1, 1, 1, 1}, glow[4] = {1, 0.5f, 0, 1};
  // Local parameters go to the program bound at the time of the call, so the bind has to come
  // first.
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, r.glow_blur_v_program);
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, mult);
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 1, glow);
  const Rgba v = test::run_fragment_program(GL_FRAGMENT_PROGRAM_ARB, r.glow_blur_v_program,
                                            {0.5f, 0.5f, 0, 1});
  const float b = 0.56f;
  // Red, for example: 0.5 * 0.56 + 1 * 0.56 = 0.84. The vertical pass reads the frame texture
  // itself, not the horizontal result, so its b comes from the same alpha of 0.5.
  for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(v[c], frame[c] * b + glow[c] * b, 1e-5) << c;

  // Rows dotted with (r, g, b, 1): the fourth column is an offset.
  const GLfloat rows[3][4] = {{0, 1, 0, 0.1f}, {2, 0, 0, 0}, {0, 0, 0.5f, -0.25f}};
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, scene.color_program);
  for (int i = 0; i < 3; ++i)
    gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, i, rows[i]);
  const Rgba m =
      test::run_fragment_program(GL_FRAGMENT_PROGRAM_ARB, scene.color_program, {0.5f, 0.5f, 0, 1});
  // Red takes green plus its offset, 0.25 + 0.1 = 0.35. Green is 2 * 0.5 = 1, and blue is 0.5 * 1
  // - 0.25 = 0.25.
  EXPECT_NEAR(m[0], 0.35f, 1e-6);
  EXPECT_NEAR(m[1], 1.0f, 1e-6);
  EXPECT_NEAR(m[2], 0.25f, 1e-6);

  // A frame of one colour at one depth blurs to itself: the weights are normalised.
  const GLuint depth = test::uniform_texture({0.3f, 0.1f, 0.2f, 0.05f});
  // The blur reads depth from unit 1 and colour from unit 0. The depth texture was created with
  // unit 0 active, so the frame is bound there again below.
  gl::glActiveTextureARB(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, depth);
  gl::glActiveTextureARB(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, r.dof_blur_program);
  const GLfloat offset[4] = {0.01f, -0.01f, 0, 0}, coc[4] = {2, 2, 2, 2}, fstop[4] = {1, 1, 1, 1};
  for (int i = 0; i < 10; ++i)
    gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, i, offset);
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 10, coc);
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 11, fstop);
  const Rgba d =
      test::run_fragment_program(GL_FRAGMENT_PROGRAM_ARB, r.dof_blur_program, {0.5f, 0.5f, 0, 1});
  // Equal depths give a difference of 0, so each tap weighs 0.2 + 0.05 * 0.00392156, about 0.2002.
  // The weights add up to about 1 + 10 * 0.2002 = 3.002, and dividing by that returns the frame's
  // colour.
  for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(d[c], frame[c], 1e-5) << c;

  // Bindings and the active unit are context state that outlives the test, so both units are
  // emptied and unit 0 is active at the end.
  gl::glActiveTextureARB(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl::glActiveTextureARB(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  glDeleteTextures(1, &depth);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace zarvo::programs
