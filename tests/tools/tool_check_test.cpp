// `zarvo-tool check`: the sample demo passes; a demo with three different faults gets all three
// reported in one run, and a non-zero exit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/archive.h"
#include "support/temp_dir.h"
#include "tools/lightwave/envelope_writer.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/image_encoders.h"
#include "tools/sample/meshes.h"

namespace zarvo::tools {
namespace {

namespace lw = lightwave;

struct Checked {
  int code;
  std::string output;
};

// Runs zarvo-tool with `args` (already quoted where they need it).
Checked tool(const std::string& args) {
  const std::string command = "'" + std::string(ZARVO_TOOL) + "' " + args + " 2>&1";
  Checked run{-1, {}};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

Checked check(const std::string& archive) {
  return tool("check '" + archive + "'");
}

void write_archive(const std::filesystem::path& path, const std::vector<data::PackEntry>& entries) {
  const std::vector<uint8_t> packed = data::archive_pack(entries, false);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
}

std::vector<uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(ToolCheck, TheSampleDemoPasses) {
  const Checked r = check(std::string(ZARVO_SAMPLE_DIR) + "/demo.dat");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(": 0 problems"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("problem:"), std::string::npos) << r.output;
}

TEST(ToolCheck, ReportsEveryProblemInOneRun) {
  // A textured cube whose image is not in the archive, an object file that is not one, a null with
  // a misspelt effect name, plays of a scene and a camera that are not there, a clip picture and a
  // clip envelope that are missing; the pivot null of the last object and a helper null whose name
  // is like no effect's are only noted.
  lw::LwoObjectDesc textured = sample::cube(1);
  textured.clips = {lw::still_clip("Demo/missing.png")};
  lw::LwoLayerDesc layer;
  layer.image = 1;
  textured.surfaces[0].layers = {layer};
  lw::ItemBlock pivot = lw::null_item("Pivot");
  lw::ItemBlock child;
  child.name = "Demo/cube.lwo";
  child.parent = lw::item_ref(3);  // the fourth item: the pivot
  lw::ItemBlock bad, effect = lw::null_item("horizontalGausian");
  bad.name = "Demo/bad.lwo";
  lw::ItemBlock plain;
  plain.name = "Demo/cube.lwo";
  const std::string scene =
      lw::scene_text(lw::scene_of({plain, bad, effect, pivot, child, lw::null_item("Helper")}));
  const std::string script =
      "init\nset maxscenes 2\nset global duration 0:1:0\nset global end 0:1:0\nend_init\n"
      "begin\nload scene A Demo/A.lws\nplay scene A Camera from 0:0:0 at 0:0:0 to 0:1:0\n"
      "play scene B Camera from 0:0:200 at 0:0:0 to 0:1:0\n"
      "play scene A Sideways from 0:0:400 at 0:0:0 to 0:1:0\nend\n";
  test::TempDir temp{"zarvo_tool_check"};
  const std::filesystem::path archive = temp.path() / "demo.dat";
  write_archive(archive,
                {{"Demo/Skrypt.txt", bytes(script)},
                 {"Demo/A.lws", bytes(scene)},
                 {"Demo/cube.lwo", lw::lwo_object_bytes(textured)},
                 {"Demo/bad.lwo", bytes("FORM but not an object")},
                 {"Demo/ClipScript.txt", bytes("begin\nload texture Demo/gone.tga gone\n"
                                               "load envelope Demo/gone.env fade\nend\n")}});

  const Checked r = check(archive.string());
  EXPECT_EQ(r.code, 1) << r.output;
  for (const char* expected :
       {"problem: Demo/missing.png", "problem: Demo/bad.lwo",
        "problem: Demo/A.lws: the null item \"horizontalGausian\" names no effect of the "
        "binding table; did you mean \"HorizontalGaussian\"?",
        "note: Demo/A.lws: the null item \"Helper\" names no effect of the binding table (an "
        "empty effect slot)",
        "problem: Demo/Skrypt.txt: a play names the scene \"B\", which no load command provides",
        "problem: Demo/Skrypt.txt: a play of scene \"A\" names the camera \"Sideways\", which "
        "its scene does not have",
        "problem: Demo/gone.tga", "problem: Demo/gone.env", "demo.dat: 7 problems"}) {
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
  }
  EXPECT_EQ(r.output.find("Pivot"), std::string::npos) << r.output;
  EXPECT_EQ(check((temp.path() / "none.dat").string()).code, 1);
}

// inspect reads entries straight from an archive; its demo script comes with the timeline in global
std::vector<uint8_t> tiny_tga() {
  return sample::tga_encode({2, 2, 3, std::vector<uint8_t>(12, 128)});
}

// A cube textured with `images`, one layer each.
std::vector<uint8_t> textured_cube(const std::vector<std::string>& images) {
  lw::LwoObjectDesc cube = sample::cube(1);
  for (const std::string& image : images) {
    cube.clips.push_back(lw::still_clip(image));
    cube.surfaces[0].layers.push_back(
        lw::image_layer("COLR", uint32_t(cube.clips.size()), cube.uv_maps[0].name));
  }
  return lw::lwo_object_bytes(cube);
}

// and scene times and what each release point frees: the first scene's object and the texture
// that only it shows, not the one the second scene's object shares. --at takes the scripts' times
// too.
TEST(ToolInspect, ArchiveEntriesAndTheDemoScript) {
  lw::ItemBlock cube, copy;
  cube.name = "Demo/cube.lwo";
  copy.name = "Demo/copy.lwo";
  const std::string script =
      "init\nset maxscenes 2\nset global duration 0:2:0\nset global end 0:2:0\nend_init\n"
      "begin\nload scene A Demo/A.lws\nload scene B Demo/B.lws\n"
      "play scene A Camera from 0:0:0 at 0:0:0 to 0:1:0\n"
      "play scene B Camera from 0:1:0 at 0:0:500 to 0:1:0\n"
      "garbage_collection at 0:1:100\nend\n";
  test::TempDir temp{"zarvo_tool_inspect"};
  const std::filesystem::path archive = temp.path() / "demo.dat";
  write_archive(archive,
                {{"Demo/Skrypt.txt", bytes(script)},
                 {"Demo/A.lws", bytes(lw::scene_text(lw::scene_of({cube})))},
                 {"Demo/B.lws", bytes(lw::scene_text(lw::scene_of({copy})))},
                 {"Demo/cube.lwo", textured_cube({"Demo/own.tga", "Demo/shared.tga"})},
                 {"Demo/copy.lwo", textured_cube({"Demo/shared.tga"})},
                 {"Demo/own.tga", tiny_tga()},
                 {"Demo/shared.tga", tiny_tga()},
                 {"Demo/ramp.env", bytes(lw::envelope_file_text(lw::ramp_envelope(0, 10, 2)))}});
  const Checked r = tool("inspect '" + archive.string() + "' Demo/Skrypt.txt Demo/A.lws");
  ASSERT_EQ(r.code, 0) << r.output;
  for (const char* expected :
       {"{\"file\":\"Demo/Skrypt.txt\",\"start\":\"0:00:000\",\"end\":\"0:02:000\"",
        "{\"at\":\"0:01:000\",\"until\":\"0:01:500\",\"scene\":\"B\",\"camera\":\"Camera\","
        "\"scene_time\":\"0:00:500\"}",
        "\"releases\":[{\"at\":\"0:01:100\",\"objects\":[\"Demo/cube.lwo\"],"
        "\"textures\":[\"Demo/own.tga\"]}]",
        "\"problems\":[]", "{\"file\":\"Demo/A.lws\""}) {
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
  }
  const Checked at = tool("inspect '" + archive.string() + "' Demo/ramp.env --at 0:01:000,0.5");
  EXPECT_EQ(at.code, 0) << at.output;
  EXPECT_NE(at.output.find("\"values\":[5,2.5]"), std::string::npos) << at.output;
  EXPECT_EQ(tool("inspect '" + archive.string() + "' Demo/ramp.env --at 0:61:0").code, 2);
  EXPECT_EQ(tool("inspect '" + archive.string() + "' Demo/none.lws").code, 1);
}

}  // namespace
}  // namespace zarvo::tools
