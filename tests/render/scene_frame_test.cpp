// Scene animation, camera and lights on the real GL context: what reaches the programs.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <memory>

#include "core/gl_ext.h"
#include "render/scene_frame.h"
#include "support/gl_context.h"

namespace zarvo::render {
namespace {

using content::Envelope;
using content::EnvelopeKey;

// One key with constant behaviour before and after it holds the value at every time, so the tests
// can animate at time 0 and still know each channel exactly.
Envelope constant(float value) {
  Envelope e;
  e.keys = std::shared_ptr<EnvelopeKey[]>(new EnvelopeKey[1]);
  e.keys[0].value = value;
  e.keys[0].shape = content::SHAPE_LINEAR;
  e.key_count = 1;
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_CONSTANT;
  return e;
}

// Fills the first channels from the list and the rest with neutral values: 0 up to channel 5, and
// 1 from channel 6 on, the scales, where a 0 would collapse the matrix. With count 9, {10, 0, 0,
// pi/2} becomes 10, 0, 0, pi/2, 0, 0, 1, 1, 1; cameras pass 6 and have no scales. The list must
// not be longer than count, since the first loop does not check it.
void set_motion(Envelope* motion, int count, std::initializer_list<float> values) {
  int i = 0;
  for (float v : values) motion[i++] = constant(v);
  for (; i < count; ++i) motion[i] = constant(i >= 6 ? 1.0f : 0.0f);
}

// Each test gets a fresh scene with one unrotated camera at the origin and a 4:3 picture, but the
// GL context is shared between tests, so sizes are set again every time.
class SceneFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = &test::gl_demo_context();
    ctx->width = ctx->client_width = 400;
    ctx->height = ctx->client_height = 300;
    scene = std::make_unique<content::Scene>();
    scene->camera_count = 1;
    scene->cameras[0].zoom = 1;
    set_motion(scene->cameras[0].motion, 6, {0, 0, 0});
    ctx->current_scene = scene.get();
    ctx->current_camera = &scene->cameras[0];
  }
  void TearDown() override {
    // The scene dies with the fixture while the shared context lives on, so its pointers into the
    // scene must go first.
    ctx->current_scene = nullptr;
    ctx->current_camera = nullptr;
  }
  core::DemoContext* ctx = nullptr;
  std::unique_ptr<content::Scene> scene;
};

TEST_F(SceneFrameTest, FrustumOfZoomOneAtFourByThree) {
  const Frustum f = camera_frustum(1, 400, 300);
  EXPECT_NEAR(f.top, 0.1, 1e-6);
  EXPECT_NEAR(f.bottom, -0.1, 1e-6);
  // The aspect scales the angle, not its tangent: 60 degrees gives about 0.1732, where scaling the
  // tangent would give 0.1333.
  EXPECT_NEAR(f.left, 0.1 * std::tan(M_PI / 3), 1e-6);  // tan(45 x 4/3 degrees) = tan 60
  // Left is the positive side and right the negative one, so the projection mirrors x.
  EXPECT_NEAR(f.right, -f.left, 1e-9);
}

TEST_F(SceneFrameTest, LightsReachTheProgramsInEyeSpace) {
  scene->light_count = 3;
  content::SceneLight& point = scene->lights[0];
  point.type = 1;
  set_motion(point.motion, 9, {1, 2, 3});
  content::SceneLight& distant = scene->lights[1];
  distant.type = 0;
  // A distant light has only a direction: its eye-space w is 0 and the 5, 5, 5 must leave no trace
  // in the result.
  set_motion(distant.motion, 9, {5, 5, 5});
  content::SceneLight& spot = scene->lights[2];
  spot.type = 2;
  set_motion(spot.motion, 9, {0, 1, 0, 0, static_cast<float>(M_PI / 2)});  // pitched down
  spot.color[0] = 0.5f;
  spot.intensity = 2;
  spot.intensity_envelope = constant(3);  // animated intensity wins

  scene_view_begin(*ctx, 0);
  float position[4];
  // GL returns the position as transformed when it was set, so this is eye space whatever the
  // modelview matrix is now. With the camera at the origin, (1, 2, 3) becomes (-1, 2, -3): the
  // view negates x and z.
  glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  EXPECT_FLOAT_EQ(position[0], -1);
  EXPECT_FLOAT_EQ(position[1], 2);
  EXPECT_FLOAT_EQ(position[2], -3);
  EXPECT_FLOAT_EQ(position[3], 1);
  EXPECT_FLOAT_EQ(distant.light_position[0], 0);
  EXPECT_FLOAT_EQ(distant.light_position[1], 0);
  EXPECT_FLOAT_EQ(distant.light_position[2], -1);
  EXPECT_FLOAT_EQ(distant.light_position[3], 0);
  EXPECT_NEAR(spot.spot_direction[1], -1, 1e-6);  // a positive pitch points it down
  float diffuse[4];
  glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
  // Colour 0.5 times the envelope's 3 is 1.5; the plain intensity of 2 would give 1. Alpha is not
  // scaled.
  EXPECT_FLOAT_EQ(diffuse[0], 1.5f);
  EXPECT_FLOAT_EQ(diffuse[3], 1);
  EXPECT_EQ(glIsEnabled(GL_LIGHT0), GL_FALSE);  // only the programs read the lights
}

TEST_F(SceneFrameTest, CameraSetsEyePositionAndProgramEnvironment) {
  set_motion(scene->cameras[0].motion, 6, {1, 2, 3});
  scene->render.caustics_scale = 0.5f;
  scene->render.fog_density = 0.25f;
  scene_view_begin(*ctx, 0);
  const content::SceneCamera& camera = scene->cameras[0];
  EXPECT_FLOAT_EQ(camera.eye_position[0], 1);
  EXPECT_FLOAT_EQ(camera.eye_position[1], 2);
  EXPECT_FLOAT_EQ(camera.eye_position[2], 3);
  float env[4];
  // The programs read these parameters by slot number, so a slot changed in the renderer must
  // change in the program text too. Vertex slot 1 has x and z negated like the view, while
  // fragment slot 0 below keeps z as 3.
  gl::glGetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 1, env);
  EXPECT_FLOAT_EQ(env[0], -1);
  EXPECT_FLOAT_EQ(env[1], 2);
  EXPECT_FLOAT_EQ(env[2], -3);
  gl::glGetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 3, env);
  EXPECT_FLOAT_EQ(env[0], 0.5f);
  EXPECT_FLOAT_EQ(env[3], 1);
  gl::glGetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 0, env);
  EXPECT_FLOAT_EQ(env[2], 3);
  gl::glGetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 6, env);
  EXPECT_FLOAT_EQ(env[0], 0.25f);
}

// The fog coordinate of the material vertex programs at eye-space height h and distance d:
// (d x density) x RCP(h' - offset), h' = h at or above the threshold, else 0.
float fog_coordinate(const std::array<float, 4>& fog, float h, float d) {
  // Every height below the threshold counts as 0, so the divisor there is just -offset. With the
  // table row's -0.25, 0, -1.66 and d = 100, h = -3 gives -25 / 1.66, about -15.1, and h = 10
  // gives -25 / 11.66, about -2.1.
  const float shaped = h >= fog[1] ? h : 0.0f;
  return d * fog[0] * (1.0f / (shaped - fog[2]));
}

TEST(HeightFog, TheDivisorNeverVanishesAndNoSettingMeansNoFog) {
  struct Case {
    float density, threshold, offset;
    bool kept;  // the settings reach the programs unchanged
  };
  // In the last three rows some shaped height equals the offset, which makes the divisor 0: 0 in
  // the second, 0.5 in the third, -1 in the fourth. In the first the smallest divisor is 1.66.
  const Case cases[] = {
      {-0.25f, 0, -1.66f, true},  // a row of the settings table
      {0, 0, 0, false},           // fog on in the scene file, no fog setting
      {-0.3f, 0, 0.5f, false},    // an offset that heights above the threshold reach
      {-0.3f, -2, -1, false},     // an offset that heights below 0 reach
  };
  for (const Case& c : cases) {
    content::SceneRenderSettings r;
    r.fog_density = c.density;
    r.fog_height_threshold = c.threshold;
    r.fog_height_offset = c.offset;
    const std::array<float, 4> fog = height_fog(r);
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(fog[0], c.density);
    EXPECT_EQ(fog[1], c.threshold);
    // Only the offset may be replaced, and comparing with the flag also demands that it really
    // changes in the rows that are not kept.
    EXPECT_EQ(fog[2] == c.offset, c.kept);
    // The threshold and the offset are among the heights because the divisor would vanish right
    // there. Distance 0 matters as well: 0 times infinity is NaN, not 0.
    for (float h : {-3.0f, c.threshold, c.offset, 0.0f, 0.5f, 10.0f}) {
      for (float d : {0.0f, 1.0f, 100.0f}) {
        const float coordinate = fog_coordinate(fog, h, d);
        EXPECT_TRUE(std::isfinite(coordinate)) << h << " " << d;
        if (c.density == 0) {
          EXPECT_EQ(coordinate, 0) << h << " " << d;
        }
      }
    }
  }
}

TEST_F(SceneFrameTest, ResizeRecomputesTheFrustumForTheSameCamera) {
  scene_view_begin(*ctx, 0);
  float before[16], after[16];
  glMatrixMode(GL_PROJECTION);
  glGetFloatv(GL_PROJECTION_MATRIX, before);
  ctx->width = 300;  // now 1:1
  // The width is written directly here, so the test raises the flag itself; scene_view_begin must
  // recompute the projection and lower it again.
  ctx->projection_dirty = 1;
  scene_view_begin(*ctx, 0);
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  EXPECT_EQ(ctx->projection_dirty, 0);
  // Element 0 is the horizontal scale: the half angle goes from 60 degrees at 4:3 to 45 at 1:1.
  // Element 5 is the vertical one.
  EXPECT_NE(before[0], after[0]);
  EXPECT_FLOAT_EQ(before[5], after[5]);  // the vertical extent does not depend on the aspect
}

TEST_F(SceneFrameTest, ItemsAnimateWithPivotAndParents) {
  // Resize before taking references to the items, since growing the vector later would leave them
  // dangling.
  scene->items.resize(2);
  content::SceneItem& parent = scene->items[0];
  set_motion(parent.motion, 9, {10, 0, 0, static_cast<float>(M_PI / 2)});  // heading 90
  content::SceneItem& child = scene->items[1];
  set_motion(child.motion, 9, {0, 0, 1});
  child.pivot[2] = 1;  // the pivot cancels the child's own offset
  scene_animate(*ctx, 0);
  // Column-major: the translation is in elements 12 to 14.
  EXPECT_FLOAT_EQ(parent.world_matrix[12], 10);
  EXPECT_NEAR(parent.world_matrix[8], 1, 1e-6);  // z axis turned onto +x by the heading
  EXPECT_NEAR(child.world_matrix[14], 0, 1e-6);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The chain is multiplied onto the current modelview matrix, hence the identity loaded before
  // it.
  apply_parent_chain(&parent, content::PARENT_ITEM);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(m[12], 10);
  // A light as parent contributes nothing.
  glLoadIdentity();
  content::SceneLight light;
  apply_parent_chain(&light, content::PARENT_LIGHT);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(m[12], 0);
  EXPECT_FLOAT_EQ(m[0], 1);
}

TEST_F(SceneFrameTest, ItemsHangingFromANullFollowIt) {
  scene->items.resize(2);
  content::SceneItem& null = scene->items[0];
  null.is_null = 1;
  set_motion(null.motion, 9, {0, 5, 0});
  content::SceneItem& child = scene->items[1];
  set_motion(child.motion, 9, {1, 0, 0});
  child.parent = &null;
  child.parent_kind = content::PARENT_ITEM;
  scene_animate(*ctx, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  apply_parent_chain(child.parent, child.parent_kind);
  // world_matrix holds the item's own motion without its parents, so the chain has to come first.
  // The 1 in x is then the child's and the 5 in y the null's.
  glMultMatrixf(child.world_matrix);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(m[12], 1);
  EXPECT_FLOAT_EQ(m[13], 5);
  EXPECT_FLOAT_EQ(m[0], 1);  // not collapsed
}

TEST_F(SceneFrameTest, BonesGetAnimatedAndInverseRestMatrices) {
  scene->items.resize(1);
  content::SceneItem& item = scene->items[0];
  set_motion(item.motion, 9, {});
  item.bones.resize(1);
  item.bone_count = 1;
  content::SceneBone& bone = item.bones[0];
  set_motion(bone.motion, 9, {0, 1, 0});
  bone.rest_position[1] = 1;
  // Rest directions are in degrees, unlike the motion channels, which take radians.
  bone.rest_direction[0] = 90;  // heading in degrees
  scene_animate(*ctx, 0);
  EXPECT_FLOAT_EQ(bone.animated_matrix[13], 1);
  // rest x inverse rest = identity
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 1, 0);
  glRotatef(90, 0, 1, 0);
  glMultMatrixf(bone.inverse_rest_matrix);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // Elements 0, 5, 10 and 15 are the diagonal. The rest pose is the translation times the
  // rotation; an inverse built in the other order would leave a translation behind.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], i % 5 == 0 ? 1 : 0, 1e-5) << i;
}

TEST_F(SceneFrameTest, EffectsRunByKindInSlotOrder) {
  // Static, so that the lambdas can reach it without a capture; it outlives the test and is
  // therefore cleared first.
  static std::vector<int> calls;
  calls.clear();
  scene->effect_count = 3;
  scene->effects[0].kind = content::EFFECT_AFTER_OVERLAYS;
  scene->effects[0].frame = [](core::DemoContext&, content::EffectInstance&, int32_t t) {
    calls.push_back(300 + t);
  };
  scene->effects[1].kind = content::EFFECT_BEFORE_OBJECTS;
  scene->effects[1].frame = [](core::DemoContext&, content::EffectInstance&, int32_t t) {
    calls.push_back(100 + t);
  };
  scene->effects[2].kind = content::EFFECT_NEVER;
  scene->effects[2].frame = [](core::DemoContext&, content::EffectInstance&, int32_t) {
    calls.push_back(-1);
  };
  render_passes().objects = [](core::DemoContext&, int32_t t) { calls.push_back(200 + t); };
  render_scene_frame(*ctx, 7);
  // The pass table is shared by all tests, so the hook must not stay in it.
  render_passes().objects = nullptr;
  // The hundreds name the stage and the rest is the time 7. The effect in slot 0 comes last
  // because its kind decides the stage, and no -1 shows that EFFECT_NEVER was not called.
  EXPECT_EQ(calls, (std::vector<int>{107, 207, 307}));
}

}  // namespace
}  // namespace zarvo::render
