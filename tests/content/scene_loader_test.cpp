// The scene loader: scenes made by the writer read back to what was written, parent links, hooks,
// refused scenes, and real scene files written by LightWave.
#include "content/scene_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error.h"
#include "data/archive.h"
#include "support/archive_fixture.h"
#include "tools/lightwave/scene_writer.h"

namespace zarvo::content {
namespace {

namespace lw = tools::lightwave;

// A scene that uses every keyword form the loader reads.
lw::SceneFile full_scene(int32_t version) {
  // The parents form one long chain across the kinds: item 2 hangs from the tip bone, tip from
  // root, root from item 0, item 0 from the null, the null from the lamp and the lamp from the
  // second camera. It has no loop, which scene_resolve_parents would refuse.
  lw::SceneFile s;
  s.version = version;

  lw::ItemBlock body;
  body.name = "Objects/body.lwo";
  // The arguments are start value, end value and length in seconds: this channel runs from 0 to 4
  // in 2 seconds, so it reads 2 at time 1.
  body.motion[0] = lw::ramp_envelope(0, 4, 2);
  body.motion[4] = lw::ramp_envelope(0, 1.5f, 1);
  body.pivot = {{0.5f, -1.25f, 2}};
  // Points forward to the null, which is defined after this item, so the link can become a pointer
  // only once the whole scene has been read.
  body.parent = lw::item_ref(1);
  lw::BoneBlock root;
  root.name = "Root";
  root.rest_position = {1, 2, 3};
  root.rest_direction = {90, -45, 12.5f};
  root.rest_length = 0.75f;
  root.weight_map = "Hips";
  root.motion[1] = lw::ramp_envelope(1, 2, 1);
  // Tip starts as a copy of root, so it keeps root's rest position, direction and motion. Only the
  // fields set below differ.
  lw::BoneBlock tip = root;
  tip.name = "Tip";
  tip.weight_map = "Toes";
  tip.rest_length = 0.25f;
  // The item index comes first, then the bone: this is bone 0 of item 0, the root.
  tip.parent = lw::bone_ref(0, 0);
  body.bones = {root, tip};

  lw::ItemBlock null = lw::null_item("Swarm");
  null.pivot = {{9, 9, 9}};  // nulls keep pivot 0
  null.parent = lw::light_ref(1);
  null.motion[6] = lw::ramp_envelope(1, 3, 1);

  lw::ItemBlock again;
  again.name = "Objects/body.lwo";
  again.parent = lw::bone_ref(0, 1);
  s.items = {body, null, again};

  lw::LightBlock sun;
  sun.name = "Sun";
  sun.intensity = 0.75f;
  sun.color = {1, 0.5f, 0.25f};
  sun.parent = lw::item_ref(2);
  lw::LightBlock lamp;
  lamp.type = 1;
  lamp.falloff_type = 2;
  lamp.range = 12.5f;
  lamp.intensity_envelope = lw::ramp_envelope(0, 2, 4);
  lamp.pivot = {{5, 5, 5}};
  lamp.parent = lw::camera_ref(1);
  lw::LightBlock spot;
  spot.type = 2;
  spot.cone_angle = 22.5f;
  spot.edge_angle = 7;
  s.lights = {sun, lamp, spot};

  lw::CameraBlock main;
  main.name = "Main";
  main.zoom_envelope = lw::ramp_envelope(2, 4, 10);
  main.depth_of_field = true;
  main.depth_of_field_value = 0;  // the line's presence is what counts
  main.focal_distance_envelope = lw::ramp_envelope(5, 1, 2);
  main.lens_fstop = 2.8f;
  main.motion[2] = lw::ramp_envelope(-10, -5, 5);
  // This camera swaps the forms used by the first: focal distance is a constant and the f-stop an
  // envelope. Between them, the two cover both forms of each value.
  lw::CameraBlock side;
  side.name = "Side";
  side.zoom = 1.5f;
  side.depth_of_field = true;
  side.focal_distance = 7.5f;
  side.lens_fstop_envelope = lw::ramp_envelope(8, 16, 1);
  lw::CameraBlock plain;
  plain.name = "Plain";
  plain.zoom = 2.25f;
  s.cameras = {main, side, plain};

  s.backdrop = {0.1f, 0.2f, 0.3f};
  s.fog_type = 2;
  s.fog_color = {0.25f, 0.5f, 0.75f};
  return s;
}

// Packs the text as the sole entry of an archive and loads it from there. Parents are left as raw
// references; a test that wants pointers must call scene_resolve_parents itself. The scene lives
// on the heap, so returning it does not move it and parent pointers made later stay valid.
std::unique_ptr<Scene> load_text(const std::string& text, const SceneHooks& hooks = {}) {
  test::load_archive({test::text_entry("Demo/test.lws", text)});
  auto scene = std::make_unique<Scene>();
  std::strcpy(scene->name, "Demo/test.lws");
  scene_load(*scene, "Demo/test.lws", hooks);
  return scene;
}

class SceneLoad : public ::testing::Test {
 protected:
  // Runs after a failed assertion or an exception too, so one test's archive is not left open for
  // the next.
  void TearDown() override { data::archive_close(); }
};

TEST_F(SceneLoad, WriterRoundTripBothLayouts) {
  // One expected result serves both layouts: the version may change how the text is laid out, but
  // not what is read from it.
  for (int32_t version : {3, 5}) {
    SCOPED_TRACE(version);
    auto scene = load_text(lw::scene_text(full_scene(version)));
    scene_resolve_parents(*scene);
    Scene& s = *scene;

    // Fatal checks come before the indexing below, so a short list ends the test instead of being
    // read past its end.
    ASSERT_EQ(s.item_count, 3);
    ASSERT_EQ(s.items.size(), 3u);
    const SceneItem& body = s.items[0];
    EXPECT_STREQ(body.name, "Objects/body.lwo");
    EXPECT_EQ(body.is_null, 0);
    EXPECT_EQ(body.object_index, -1);  // no mesh building hooked in
    EXPECT_EQ(body.object, nullptr);
    EXPECT_EQ(body.surface_count, 0);
    EXPECT_FLOAT_EQ(envelope_evaluate(body.motion[0], 1), 2);
    EXPECT_FLOAT_EQ(envelope_evaluate(body.motion[4], 1), 1.5f);
    // full_scene leaves channel 7 alone, so the 1 comes from the writer's default for that
    // channel.
    EXPECT_FLOAT_EQ(envelope_evaluate(body.motion[7], 3), 1);
    EXPECT_EQ(body.pivot[0], 0.5f);
    EXPECT_EQ(body.pivot[1], -1.25f);
    EXPECT_EQ(body.pivot[2], 2);
    EXPECT_EQ(body.parent_kind, PARENT_ITEM);
    EXPECT_EQ(body.parent, &s.items[1]);

    ASSERT_EQ(body.bone_count, 2);
    const SceneBone& root = body.bones[0];
    EXPECT_EQ(root.rest_position[2], 3);
    EXPECT_EQ(root.rest_direction[0], 90);
    EXPECT_EQ(root.rest_direction[1], -45);
    EXPECT_EQ(root.rest_direction[2], 12.5f);
    EXPECT_EQ(root.rest_length, 0.75f);
    // The file names the map "Hips", but without a weight_map_index hook there is nothing to look
    // it up in, so the index stays -1.
    EXPECT_EQ(root.weight_map, -1);
    EXPECT_FLOAT_EQ(envelope_evaluate(root.motion[1], 0.5f), 1.5f);
    EXPECT_EQ(root.parent_kind, PARENT_ITEM);  // the writer's default: its own item
    EXPECT_EQ(root.parent, &s.items[0]);
    EXPECT_EQ(body.bones[1].rest_length, 0.25f);
    EXPECT_EQ(body.bones[1].parent_kind, PARENT_BONE);
    EXPECT_EQ(body.bones[1].parent, &body.bones[0]);

    const SceneItem& null = s.items[1];
    EXPECT_STREQ(null.name, "Swarm");
    EXPECT_EQ(null.is_null, 1);
    EXPECT_EQ(null.bone_count, 0);
    EXPECT_EQ(null.pivot[0], 0);
    EXPECT_EQ(null.pivot[2], 0);
    EXPECT_FLOAT_EQ(envelope_evaluate(null.motion[6], 0.5f), 2);
    EXPECT_EQ(null.parent_kind, PARENT_LIGHT);
    EXPECT_EQ(null.parent, &s.lights[1]);

    EXPECT_STREQ(s.items[2].name, "Objects/body.lwo");
    EXPECT_EQ(s.items[2].parent_kind, PARENT_BONE);
    EXPECT_EQ(s.items[2].parent, &body.bones[1]);

    ASSERT_EQ(s.light_count, 3);
    const SceneLight& sun = s.lights[0];
    EXPECT_EQ(sun.type, 0);
    EXPECT_EQ(sun.intensity, 0.75f);
    // For light intensity and camera zoom, a key count of 0 marks a constant: the plain number
    // holds the value and the envelope must not be used.
    EXPECT_EQ(sun.intensity_envelope.key_count, 0);
    EXPECT_EQ(sun.color[1], 0.5f);
    EXPECT_EQ(sun.color[2], 0.25f);
    // Only three components were written; the loader fills the fourth with 1. The fog colour below
    // works the same way.
    EXPECT_EQ(sun.color[3], 1);
    EXPECT_EQ(sun.falloff_type, 0);
    EXPECT_EQ(sun.cone_angle, 0);
    EXPECT_EQ(sun.parent, &s.items[2]);
    const SceneLight& lamp = s.lights[1];
    EXPECT_EQ(lamp.type, 1);
    EXPECT_EQ(lamp.falloff_type, 2);
    EXPECT_EQ(lamp.range, 12.5f);
    ASSERT_EQ(lamp.intensity_envelope.key_count, 2);
    // The ramp runs from 0 to 2 in 4 seconds, so halfway, at time 2, it reads 1.
    EXPECT_FLOAT_EQ(envelope_evaluate(lamp.intensity_envelope, 2), 1);
    EXPECT_EQ(lamp.cone_angle, 0);  // not a spot: no angles read
    EXPECT_EQ(lamp.parent_kind, PARENT_CAMERA);
    EXPECT_EQ(lamp.parent, &s.cameras[1]);
    const SceneLight& spot = s.lights[2];
    EXPECT_EQ(spot.type, 2);
    EXPECT_EQ(spot.cone_angle, 22.5f);
    EXPECT_EQ(spot.edge_angle, 7);
    EXPECT_EQ(spot.parent_kind, PARENT_NONE);

    ASSERT_EQ(s.camera_count, 3);
    const SceneCamera& main = s.cameras[0];
    EXPECT_STREQ(main.name, "Main");
    ASSERT_EQ(main.zoom_envelope.key_count, 2);
    EXPECT_FLOAT_EQ(envelope_evaluate(main.zoom_envelope, 5), 3);
    EXPECT_FLOAT_EQ(envelope_evaluate(main.motion[2], 5), -5);
    EXPECT_EQ(main.depth_of_field, 1);
    // The focal distance and f-stop envelopes are pointers, null when the file gives a constant,
    // unlike the zoom envelope, which is part of the camera. Code that reads them must test the
    // pointer first.
    ASSERT_NE(main.focal_distance_envelope, nullptr);
    EXPECT_FLOAT_EQ(envelope_evaluate(*main.focal_distance_envelope, 1), 3);
    EXPECT_EQ(main.lens_fstop, 2.8f);
    EXPECT_EQ(main.lens_fstop_envelope, nullptr);
    const SceneCamera& side = s.cameras[1];
    EXPECT_EQ(side.zoom, 1.5f);
    EXPECT_EQ(side.zoom_envelope.key_count, 0);
    EXPECT_EQ(side.depth_of_field, 1);
    EXPECT_EQ(side.focal_distance, 7.5f);
    EXPECT_EQ(side.focal_distance_envelope, nullptr);
    // With an envelope in the file the plain number stays 0, so it cannot stand in for the f-stop.
    EXPECT_EQ(side.lens_fstop, 0);
    ASSERT_NE(side.lens_fstop_envelope, nullptr);
    EXPECT_FLOAT_EQ(envelope_evaluate(*side.lens_fstop_envelope, 0.5f), 12);
    EXPECT_STREQ(s.cameras[2].name, "Plain");
    EXPECT_EQ(s.cameras[2].zoom, 2.25f);
    EXPECT_EQ(s.cameras[2].depth_of_field, 0);

    EXPECT_EQ(s.backdrop_color[2], 0.3f);
    EXPECT_EQ(s.render.fog_type, 2);
    EXPECT_EQ(s.render.fog_color[0], 0.25f);
    EXPECT_EQ(s.render.fog_color[2], 0.75f);
    EXPECT_EQ(s.render.fog_color[3], 1);
  }
}

TEST_F(SceneLoad, FogOffReadsNoColour) {
  lw::SceneFile layout = full_scene(3);
  // full_scene sets a nonzero fog colour. With type 0 none of it reaches the record, and the
  // fourth component stays 0 too instead of becoming 1.
  layout.fog_type = 0;
  auto scene = load_text(lw::scene_text(layout));
  EXPECT_EQ(scene->render.fog_type, 0);
  for (float c : scene->render.fog_color) EXPECT_EQ(c, 0);
}

// The top hex digit of a reference is its kind: 1 item, 2 light, 3 camera, 4 bone. The low 16 bits
// hold the index. For a bone they hold the item, and the bone's index sits above them: 0x40020003
// is kind 4, bone 2, item 3.
TEST_F(SceneLoad, ParentReferencesResolve) {
  // Four items, the last with three bones; two lights.
  lw::SceneFile layout = lw::scene_of(std::vector<lw::ItemBlock>(4));
  // The items need names because the writer refuses an empty one.
  for (size_t i = 0; i < 4; ++i) layout.items[i].name = "o" + std::to_string(i) + ".lwo";
  layout.items[3].bones.resize(3);
  layout.items[0].parent = 0x10000003;           // item 3
  layout.items[1].parent = 0x20000001;           // light 1
  layout.items[2].parent = 0x40020003;           // bone 2 of item 3
  layout.items[3].parent = 0x50000000;           // no such kind: no parent
  layout.items[3].bones[1].parent = 0x30000000;  // a camera cannot hold a bone
  layout.lights.resize(2);
  layout.lights[0].parent = 0x40010003;
  auto scene = load_text(lw::scene_text(layout));
  scene_resolve_parents(*scene);
  const Scene& s = *scene;
  EXPECT_EQ(s.items[0].parent_kind, PARENT_ITEM);
  EXPECT_EQ(s.items[0].parent, &s.items[3]);
  EXPECT_EQ(s.items[1].parent_kind, PARENT_LIGHT);
  EXPECT_EQ(s.items[1].parent, &s.lights[1]);
  EXPECT_EQ(s.items[2].parent_kind, PARENT_BONE);
  EXPECT_EQ(s.items[2].parent, &s.items[3].bones[2]);
  EXPECT_EQ(s.items[3].parent_kind, PARENT_NONE);
  EXPECT_EQ(s.items[3].parent, nullptr);
  // The raw reference is kept as read even though it leads to no parent, so a nonzero parent_ref
  // does not mean that parent is set. Test parent_kind instead.
  EXPECT_EQ(s.items[3].parent_ref, 0x50000000u);
  EXPECT_EQ(s.items[3].bones[1].parent_kind, PARENT_NONE);
  EXPECT_EQ(s.items[3].bones[1].parent, nullptr);
  EXPECT_EQ(s.lights[0].parent_kind, PARENT_BONE);
  EXPECT_EQ(s.lights[0].parent, &s.items[3].bones[1]);
}

// Fakes stand in for the mesh and material code and log each call, so one list checks both which
// hooks ran and in what order. Items 0 and 2 name the same path on purpose.
TEST_F(SceneLoad, HooksBuildEachPathOnceAndVisitEverySurface) {
  lw::SceneFile layout = lw::scene_of(std::vector<lw::ItemBlock>(3));
  layout.items[0].name = "a.lwo";
  layout.items[1].name = "b.lwo";
  layout.items[2].name = "a.lwo";
  layout.items.push_back(lw::null_item("N"));
  layout.items[0].bones.resize(2);
  layout.items[0].bones[0].weight_map = "Second";
  layout.items[0].bones[1].weight_map = "Missing";

  std::vector<std::string> table;  // stands in for the loaded-object table
  std::vector<std::string> calls;
  SceneHooks hooks;
  // The result is an index into the table, or -1 for a path not yet built, which makes the loader
  // call object_build.
  hooks.find_object = [&](const char* path) -> int32_t {
    for (size_t i = 0; i < table.size(); ++i) {
      if (table[i] == path) return int32_t(i);
    }
    return -1;
  };
  hooks.object_build = [&](Scene& scene, int32_t item) {
    SceneItem& it = scene.items[size_t(item)];
    calls.push_back(std::string("build ") + it.name);
    // The build hook itself sets the surface count, and the loader then runs the material hooks
    // over that many surfaces.
    it.surface_count = 2;
    it.surfaces.resize(2);
    // Adding the path here is what lets find_object succeed for item 2. The index returned is that
    // of the new entry: 0 for a.lwo, 1 for b.lwo.
    table.push_back(it.name);
    return int32_t(table.size()) - 1;
  };
  // Called in place of a build when the path is already in the table. It sets one surface, not
  // two, so the log shows that item 2 is visited by its own count.
  hooks.share_object = [&](SceneItem& item, int32_t index) {
    calls.push_back("share " + std::to_string(index));
    item.surface_count = 1;
    item.surfaces.resize(1);
  };
  hooks.weight_map_index = [&](const SceneItem&, const char* name) {
    return std::string(name) == "Second" ? 1 : -1;
  };
  hooks.material_vertex_program = [&](Scene&, int32_t item, int32_t surface) {
    calls.push_back("vp " + std::to_string(item) + "." + std::to_string(surface));
  };
  hooks.material_fragment_program = [&](Scene&, int32_t item, int32_t surface) {
    calls.push_back("fp " + std::to_string(item) + "." + std::to_string(surface));
  };
  auto scene = load_text(lw::scene_text(layout), hooks);

  // Every object is built or shared before the first material hook runs. Then items go in order,
  // surface by surface, vertex program before fragment program: two surfaces for items 0 and 1,
  // one for item 2. The null adds no calls at all.
  const std::vector<std::string> expected = {
      "build a.lwo", "build b.lwo", "share 0", "vp 0.0", "fp 0.0", "vp 0.1", "fp 0.1",
      "vp 1.0",      "fp 1.0",      "vp 1.1",  "fp 1.1", "vp 2.0", "fp 2.0",
  };
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(scene->items[0].object_index, 0);
  EXPECT_EQ(scene->items[1].object_index, 1);
  EXPECT_EQ(scene->items[2].object_index, 0);
  EXPECT_EQ(scene->items[3].object_index, -1);
  // "Second" is found at index 1. A name the hook does not know gives -1 and does not stop the
  // load.
  EXPECT_EQ(scene->items[0].bones[0].weight_map, 1);
  EXPECT_EQ(scene->items[0].bones[1].weight_map, -1);
}

// ---- refused scenes ----

std::string minimal_with(void (*change)(lw::SceneFile&)) {
  lw::SceneFile layout = lw::scene_of(std::vector<lw::ItemBlock>(1));
  layout.items[0].name = "a.lwo";
  change(layout);
  return lw::scene_text(layout);
}

// Cuts at the first occurrence of the keyword. If it is absent, find returns npos and the whole
// text comes back, so a misspelt keyword would show up as an accepted scene.
std::string cut_before(const std::string& text, const std::string& keyword) {
  return text.substr(0, text.find(keyword));
}

TEST_F(SceneLoad, RefusedScenesNameTheFileAndKeyword) {
  const std::string good = minimal_with([](lw::SceneFile&) {});
  struct Case {
    const char* name;
    std::string text;
    const char* keyword;  // what the message must quote or say
  };
  // Each case breaks one thing, and the quoted keyword shows which check refused it. The too-long
  // name is put into the finished text because the writer itself refuses a name of 128 characters.
  const Case cases[] = {
      {"too many items", minimal_with([](lw::SceneFile& s) { s.items.resize(257, s.items[0]); }),
       "\"LoadObjectLayer\""},
      {"too many nulls",
       minimal_with([](lw::SceneFile& s) { s.items.resize(257, lw::null_item("N")); }),
       "\"AddNullObject\""},
      {"too many bones", minimal_with([](lw::SceneFile& s) { s.items[0].bones.resize(51); }),
       "\"AddBone\""},
      {"too many lights", minimal_with([](lw::SceneFile& s) { s.lights.resize(9); }),
       "\"AddLight\""},
      {"too many cameras", minimal_with([](lw::SceneFile& s) { s.cameras.resize(9); }),
       "\"AddCamera\""},
      {"no light", minimal_with([](lw::SceneFile& s) { s.lights.clear(); }),
       "the scene has no light"},
      {"no items", cut_before(good, "LoadObjectLayer"), "\"LoadObjectLayer\""},
      {"ends in the item", cut_before(good, "ShadowOptions"), "\"ShadowOptions\""},
      {"ends before the camera", cut_before(good, "AddCamera"), "\"AddCamera\""},
      {"ends before the light colour", cut_before(good, "LightColor"), "\"LightColor\""},
      {"ends before the backdrop", cut_before(good, "BackdropColor"), "\"BackdropColor\""},
      {"ends before the fog", cut_before(good, "FogType"), "\"FogType\""},
      {"ends in the fog colour",
       cut_before(minimal_with([](lw::SceneFile& s) { s.fog_type = 1; }), "FogColor") +
           "FogColor 1",
       "\"FogColor\""},
      {"ends in the envelopes", good.substr(0, good.find("Channel 5")), "\"Envelope\""},
      {"item parent out of range",
       minimal_with([](lw::SceneFile& s) { s.items[0].parent = 0x10000001; }), "\"ParentItem\""},
      {"light parent out of range",
       minimal_with([](lw::SceneFile& s) { s.lights[0].parent = 0x20000001; }), "\"ParentItem\""},
      {"camera parent out of range",
       minimal_with([](lw::SceneFile& s) { s.items[0].parent = 0x30000004; }), "\"ParentItem\""},
      {"bone parent past the bones", minimal_with([](lw::SceneFile& s) {
         s.items[0].bones.resize(1);
         // Decodes to bone 1 of item 0, while the item has bone 0 alone, so the index is one past
         // the end.
         s.items[0].bones[0].parent = 0x40010000;
       }),
       "\"ParentItem\""},
      {"bone parent past the items",
       minimal_with([](lw::SceneFile& s) { s.items[0].parent = 0x40000002; }), "\"ParentItem\""},
      {"name too long", std::string(good).replace(good.find("a.lwo"), 5, std::string(128, 'x')),
       "\"LoadObjectLayer\""},
  };
  for (const Case& c : cases) {
    try {
      // scene_resolve_parents is not called here, so the refusals of out-of-range parents come
      // from scene_load itself.
      load_text(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), "Demo/test.lws") << c.name;
      EXPECT_NE(e.problem().find(c.keyword), std::string::npos) << c.name << ": " << e.problem();
    }
  }
}

TEST(SceneWriter, RefusesNamesTheFormatCannotHold) {
  // An empty name, one with a space and one of 128 characters. Names are read as single words, so
  // a space would cut the name short when the file is loaded.
  for (const std::string& name : {std::string(), std::string("two words"), std::string(128, 'n')}) {
    lw::SceneFile layout;
    layout.items.resize(1);
    layout.items[0].name = name;
    EXPECT_THROW(lw::scene_text(layout), std::invalid_argument) << name;
  }
}

TEST_F(SceneLoad, ParentLoopsAreRefused) {
  // The renderer follows parents every frame: a loop, short or through a bone, would never end.
  struct Case {
    // Parent references of item 0, of item 1 and of item 1's bone; 0 means no parent.
    uint32_t item0, item1, bone;
  };
  const Case cases[] = {
      {0x10000000, 0, 0},           // an item parented to itself
      {0x10000001, 0x10000000, 0},  // two items parented to each other
      {0x40000001, 0, 0x10000000},  // item 0 hangs from item 1's bone, which hangs from item 0
  };
  for (const Case& c : cases) {
    lw::SceneFile layout = lw::scene_of(std::vector<lw::ItemBlock>(2));
    layout.items[0].name = "a.lwo";
    layout.items[1].name = "b.lwo";
    // Item 1 gets a bone in every case, so that the third case's reference to it is in range and
    // the scene fails for its loop alone.
    layout.items[1].bones.resize(1);
    layout.items[0].parent = c.item0;
    layout.items[1].parent = c.item1;
    layout.items[1].bones[0].parent = c.bone;
    // Loading is outside the try block because it must succeed: each reference is in range, and
    // the loop is found only when parents are resolved.
    auto scene = load_text(lw::scene_text(layout));
    try {
      scene_resolve_parents(*scene);
      ADD_FAILURE() << "loop " << std::hex << c.item0 << " " << c.item1 << " " << c.bone;
    } catch (const core::DemoError& e) {
      EXPECT_NE(e.message().find("parent loop"), std::string::npos) << e.message();
    }
  }
}

TEST_F(SceneLoad, ResolvingAHandMadeRecordChecksRanges) {
  auto scene = load_text(minimal_with([](lw::SceneFile&) {}));
  // Set after loading, so the range check in scene_load has not seen it. The scene has one item
  // and this asks for item 5; resolving must check again before it forms a pointer.
  scene->items[0].parent_ref = 0x10000005;
  EXPECT_THROW(scene_resolve_parents(*scene), core::DemoError);
}

// ---- real files ----

#ifdef ZARVO_TESTDATA_DIR
const std::filesystem::path kScenes =
    std::filesystem::path(ZARVO_TESTDATA_DIR) / "lightwave/scenes";
#else
// Without the build setting the path is empty, which makes RealScenes skip its tests.
const std::filesystem::path kScenes;
#endif

// Each file goes into the archive under one fixed name, so errors report "Demo/real.lws" whatever
// file was read. Unlike load_text, this also resolves the parents.
std::unique_ptr<Scene> load_real(const std::string& relative) {
  const std::vector<uint8_t> bytes = test::read_file(kScenes / relative);
  // A non-fatal check, because the ASSERT macros cannot be used in a function that returns a
  // value.
  EXPECT_FALSE(bytes.empty()) << relative;
  test::load_archive({{"Demo/real.lws", bytes}});
  auto scene = std::make_unique<Scene>();
  std::strcpy(scene->name, "Demo/real.lws");
  scene_load(*scene, "Demo/real.lws");
  scene_resolve_parents(*scene);
  return scene;
}

// Derives from SceneLoad for its TearDown, which closes the archive.
class RealScenes : public SceneLoad {
 protected:
  void SetUp() override {
    // Skips instead of failing, so the suite can run on a machine without the data.
    if (kScenes.empty() || !std::filesystem::is_directory(kScenes)) {
      GTEST_SKIP() << "the shared test data is not beside the checkout";
    }
  }
};

TEST_F(RealScenes, EveryLayout3And5SceneLoads) {
  struct Expect {
    const char* file;
    int32_t items;
  };
  const Expect expects[] = {
      {"quickdraw/LWS/QuickDraw v.2.2.lws", 20},
      {"renderstack/boxi3.lws", 6},
      {"renderstack/floor.lws", 1},
      {"assimp-envelopes/move_x_oldformat_6.lws", 1},
      {"assimp-envelopes/move_x.lws", 1},
      {"assimp-envelopes/move_x_post_reset.lws", 1},
      {"assimp-envelopes/move_x_post_repeat.lws", 1},
      {"assimp-envelopes/move_x_post_offset_repeat.lws", 1},
      {"assimp-envelopes/move_x_post_linear.lws", 1},
      {"assimp-envelopes/move_xz_linear.lws", 1},
      {"assimp-envelopes/move_xz_stepped.lws", 1},
      {"assimp-envelopes/move_xz_spline.lws", 1},
      {"assimp-envelopes/move_xz_hermite.lws", 1},
      {"assimp-envelopes/move_xz_bezier.lws", 1},
      {"assimp-envelopes/move_y_pre_ofrep_post_osc.lws", 1},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.file);
    auto scene = load_real(e.file);
    EXPECT_EQ(scene->item_count, e.items);
    EXPECT_EQ(scene->light_count, 1);
    EXPECT_EQ(scene->camera_count, 1);
    EXPECT_STREQ(scene->cameras[0].name, "Camera");
    EXPECT_EQ(scene->lights[0].type, 0);
    EXPECT_EQ(scene->lights[0].color[3], 1);
    EXPECT_EQ(scene->render.fog_type, 0);
  }
}

TEST_F(RealScenes, QuickDrawHierarchy) {
  auto scene = load_real("quickdraw/LWS/QuickDraw v.2.2.lws");
  const Scene& s = *scene;
  ASSERT_EQ(s.item_count, 20);
  EXPECT_STREQ(s.items[0].name, "../LWO/LWO2/LWSReferences/QuickDraw--Chasis.lwo");
  // The first object hangs from a null defined later in the file.
  EXPECT_EQ(s.items[0].parent_kind, PARENT_ITEM);
  // Checks that a reference to a later item is resolved: item 0 is read long before item 14
  // exists.
  EXPECT_EQ(s.items[0].parent, &s.items[14]);
  EXPECT_EQ(s.items[14].is_null, 1);
  EXPECT_STREQ(s.items[14].name, "Quick");  // one word, as the format's names are read
  EXPECT_EQ(s.items[14].parent_kind, PARENT_NONE);
  EXPECT_EQ(s.items[5].parent, &s.items[4]);
  EXPECT_EQ(s.items[1].pivot[1], 0.99f);
  EXPECT_EQ(s.items[1].pivot[2], 2.58f);
  EXPECT_EQ(s.lights[0].intensity, 1.6f);
  EXPECT_EQ(s.cameras[0].zoom, 3.2f);
  EXPECT_EQ(s.cameras[0].depth_of_field, 0);
  int nulls = 0;
  // is_null is 0 or 1, so the sum counts the nulls: 9 of the 20 items, leaving 11 with objects.
  for (const SceneItem& item : s.items) nulls += item.is_null;
  EXPECT_EQ(nulls, 9);
}

TEST_F(RealScenes, EnvelopesOfTheLaterLayouts) {
  // Key values as LightWave wrote them: (0, 0), (0.6667, 2.13819), (1.3, -1.63818), post linear.
  auto linear = load_real("assimp-envelopes/move_x_post_linear.lws");
  const Envelope& x = linear->items[0].motion[0];
  ASSERT_EQ(x.key_count, 3);
  EXPECT_EQ(x.post_behavior, 5);
  EXPECT_FLOAT_EQ(envelope_evaluate(x, 1.3f), -1.6381832f);
  EXPECT_FLOAT_EQ(envelope_evaluate(x, 2.0f / 3.0f), 2.138186f);
  // Past the end the line keeps falling with the last span's slope.
  EXPECT_LT(envelope_evaluate(x, 2), envelope_evaluate(x, 1.5f));
  EXPECT_STREQ(linear->items[0].name, "simple_cube.lwo");

  auto bezier = load_real("assimp-envelopes/move_xz_bezier.lws");
  const Envelope& bx = bezier->items[0].motion[0];
  ASSERT_EQ(bx.key_count, 3);
  EXPECT_EQ(bx.keys[0].shape, SHAPE_BEZIER_2D);
  // For this shape the keys' parameters hold the curve's handles. The two values checked have
  // opposite signs, one reaching forward from the first key and the other back from the second.
  EXPECT_FLOAT_EQ(bx.keys[0].param[2], 0.22222f);
  EXPECT_FLOAT_EQ(bx.keys[1].param[0], -0.22222f);
  // The curve passes through its keys and stays between neighbouring handles' values.
  EXPECT_FLOAT_EQ(envelope_evaluate(bx, 2), -0.52300346f);
  // Between keys the test asks for a range, not an exact value; the 0.1 leaves some room above the
  // upper bound.
  const float mid = envelope_evaluate(bx, 0.3333f);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 1.924919f + 0.1f);
}

TEST_F(RealScenes, Layout2IsRefused) {
  try {
    // The refusal must come as an exception from the load, and its message must name both the
    // keyword and the format number found. The file reported is the archive entry, not the path on
    // disk.
    load_real("assimp-envelopes/move_x_oldformat_56.lws");
    ADD_FAILURE() << "accepted";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.file(), "Demo/real.lws");
    EXPECT_NE(e.problem().find("\"LWSC\" format 2"), std::string::npos) << e.problem();
  }
}

}  // namespace
}  // namespace zarvo::content
