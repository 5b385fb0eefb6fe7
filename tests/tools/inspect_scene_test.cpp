// `inspect` for scenes and envelopes: the JSON the readers give for writer-made files, and the
// command's handling of several files, refused ones among them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/temp_dir.h"
#include "tools/inspect.h"
#include "tools/lightwave/scene_writer.h"

namespace zarvo::tools {
namespace {

std::vector<uint8_t> bytes_of(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The three items cover no parent, a bone as parent and a light as parent; the lights and cameras
// each come once with a fixed value and once with an envelope in its place.
lightwave::SceneFile small_scene() {
  lightwave::SceneFile s;
  lightwave::ItemBlock rig;
  rig.name = "Demo/rig.lwo";
  // Two bones, so that bone 1 of item 0, the parent of the null below, exists.
  rig.bones.resize(2);
  lightwave::ItemBlock null = lightwave::null_item("Fish\"1");  // a quote, to be escaped
  null.parent = lightwave::bone_ref(0, 1);
  lightwave::ItemBlock prop;
  prop.name = "Demo/prop.lwo";
  prop.parent = lightwave::light_ref(1);
  s.items = {rig, null, prop};
  lightwave::LightBlock sun;
  sun.color = {1, 0.5f, 0.25f};
  sun.intensity = 0.75f;
  lightwave::LightBlock lamp;
  lamp.type = 1;
  lamp.intensity_envelope = lightwave::ramp_envelope(0, 1, 1);
  s.lights = {sun, lamp};
  lightwave::CameraBlock eye;
  eye.name = "Eye";
  eye.zoom_envelope = lightwave::ramp_envelope(1, 2, 1);
  eye.depth_of_field = true;
  lightwave::CameraBlock still;
  still.name = "Still";
  still.zoom = 2.5f;
  s.cameras = {eye, still};
  s.fog_type = 1;
  s.fog_color = {0.5f, 0.25f, 0.125f};
  s.backdrop = {0.1f, 0, 1};
  return s;
}

// An intensity or zoom driven by an envelope has no single value and is printed as null. The
// parent_bone field appears just for the item whose parent is a bone. The backdrop's 0.1f must
// print as 0.1, not with the extra digits it gains when widened to double.
TEST(InspectScene, Json) {
  EXPECT_EQ(
      inspect_scene_json("scenes/small.lws", bytes_of(lightwave::scene_text(small_scene()))),
      "{\"file\":\"scenes/small.lws\",\"items\":["
      "{\"name\":\"Demo/rig.lwo\",\"null\":false,\"bones\":2,\"parent_kind\":0,"
      "\"parent_index\":null},"
      "{\"name\":\"Fish\\\"1\",\"null\":true,\"bones\":0,\"parent_kind\":4,\"parent_index\":0,"
      "\"parent_bone\":1},"
      "{\"name\":\"Demo/prop.lwo\",\"null\":false,\"bones\":0,\"parent_kind\":2,"
      "\"parent_index\":1}],"
      "\"lights\":[{\"type\":0,\"color\":[1,0.5,0.25],\"intensity\":0.75},"
      "{\"type\":1,\"color\":[1,1,1],\"intensity\":null}],"
      "\"cameras\":[{\"name\":\"Eye\",\"zoom\":null,\"depth_of_field\":true},"
      "{\"name\":\"Still\",\"zoom\":2.5,\"depth_of_field\":false}],"
      "\"fog_type\":1,\"fog_color\":[0.5,0.25,0.125],\"backdrop\":[0.1,0,1]}");
}

TEST(InspectScene, RefusedSceneThrowsWithTheReadersMessage) {
  std::string text = lightwave::scene_text(small_scene());
  // Ends the text right before a line the reader requires, so the message has to name that
  // keyword.
  text = text.substr(0, text.find("BackdropColor"));
  try {
    inspect_scene_json("cut.lws", bytes_of(text));
    ADD_FAILURE() << "accepted";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.file(), "cut.lws");
    EXPECT_NE(e.problem().find("\"BackdropColor\""), std::string::npos) << e.problem();
  }
}

// The ramp climbs from 0 to 10 in 2 seconds, 5 a second, so 0.5 gives 2.5. Past the last key, post
// 4 carries the slope on: 10 + 1 * 5 = 15 at time 3. Before the first key, pre 0 gives 0 at time
// -1, where the slope would give -5.
TEST(InspectEnvelope, ValuesAtTheGivenTimes) {
  lightwave::EnvelopeBlock e = lightwave::ramp_envelope(0, 10, 2);
  e.pre = 0;
  e.post = 4;
  EXPECT_EQ(
      inspect_envelope_json("a.env", bytes_of(lightwave::envelope_file_text(e)), {-1, 0, 0.5f, 3}),
      "{\"file\":\"a.env\",\"keys\":2,\"pre\":0,\"post\":4,\"values\":[0,0,2.5,15]}");
}

// ---- the command ----

struct ToolRun {
  int status;
  std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The arguments go to the shell as they are, so the caller quotes the paths. Output and errors go
// to separate files, which are read back before the folder is removed on return.
ToolRun run_tool(const std::string& args) {
  const test::TempDir dir("zarvo_inspect_run");
  const std::filesystem::path out = dir / "out.txt";
  const std::filesystem::path err = dir / "err.txt";
  const std::string command = std::string("\"") + ZARVO_TOOL + "\" inspect " + args + " >\"" +
                              out.string() + "\" 2>\"" + err.string() + "\"";
  const int status = std::system(command.c_str());
  // The -1 stands for a run that did not exit normally and matches none of the expected codes.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

TEST(InspectCommand, EveryFileIsInspectedAndRefusalsFailTheRun) {
  const test::TempDir temp("zarvo_inspect_scene");
  const std::filesystem::path& dir = temp.path();
  write_file(dir / "good.lws", lightwave::scene_text(small_scene()));
  // A scene that ends after its first object, so it is refused as too short.
  write_file(dir / "bad.lws", "LWSC\n3\nLoadObjectLayer 1 x.lwo\n");
  // The upper-case extension checks that the kind of file is chosen without regard to case.
  write_file(dir / "curve.ENV", lightwave::envelope_file_text(lightwave::ramp_envelope(0, 10, 2)));
  write_file(dir / "notes.txt", "hello");

  // Opens a quote that each use closes after the file name, so a folder with spaces stays one
  // argument.
  const std::string d = "\"" + dir.string() + "/";
  const ToolRun run = run_tool(d + "good.lws\" " + d + "bad.lws\" " + d + "curve.ENV\" " + d +
                               "notes.txt\" --at 1,2");
  // Two of the four files are refused, one as a cut scene and one as an unknown kind, and the run
  // still goes through the rest before it ends with 1.
  EXPECT_EQ(run.status, 1);
  // One line for each file a reader accepted, in order.
  ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
  EXPECT_EQ(run.out.find("{\"file\":\"" + dir.string() + "/good.lws\""), 0u) << run.out;
  // On the same ramp of 5 a second, times 1 and 2 give 5 and 10; the curve comes after the refused
  // scene, so its line also shows that the run went on.
  EXPECT_NE(run.out.find("\"values\":[5,10]}\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("bad.lws: the file ends"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("notes.txt"), std::string::npos) << run.err;

  EXPECT_EQ(run_tool(d + "good.lws\"").status, 0);
  // Misuse of the command line, here a time that is not a number and then no file at all, ends
  // with 2, apart from the 1 of a refused file.
  EXPECT_EQ(run_tool("--at x " + d + "curve.ENV\"").status, 2);
  EXPECT_EQ(run_tool("").status, 2);
  EXPECT_EQ(run_tool("--help").status, 0);
}

}  // namespace
}  // namespace zarvo::tools
