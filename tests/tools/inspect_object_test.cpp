// `inspect` for objects: the JSON line of a fixture, names escaped into valid JSON, refusals, and
// agreement with assimp, an independent reader of LWO2, on real files and on the writer's output.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/archive_fixture.h"
#include "support/temp_dir.h"
#include "tools/inspect.h"
#include "tools/lightwave/lwo_writer.h"

namespace zarvo::tools {
namespace {

namespace lw = lightwave;
using Bytes = std::vector<uint8_t>;

// A small object that touches each part of the JSON: two triangles on one surface, a UV map, a
// weight map, an image sequence and one layer. Most values are binary fractions such as 0.125,
// which a float holds exactly and which print short.
lw::LwoObjectDesc fixture() {
  lw::LwoObjectDesc o;
  o.tags = {"Skin"};
  o.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
  // The number after the corners is an index into the tags, and the tag's text names the surface,
  // so both triangles belong to "Skin".
  o.triangles = {{{0, 1, 2}, 0}, {{1, 3, 2}, 0}};
  o.uv_maps = {{"Texture", {{0, 0, 0}, {1, 1, 0}}}};
  o.weight_maps = {{"Arm", {{0, 1}}}};
  o.clips = {lw::sequence_clip("Demo/f", ".png", 2, 30)};
  lw::LwoSurfaceDesc s;
  s.name = "Skin";
  s.color = {1, 0.5f, 0.25f};
  s.diffuse = 0.75f;
  s.specularity = 0.25f;
  s.glossiness = 0.4f;
  s.smoothing_angle = 0.5f;
  s.glow = 0.125f;
  // Image numbers start at 1 here, while the JSON counts clips from 0: image 1 is printed as clip
  // 0, and image 0 means no image and is printed as null.
  lw::LwoLayerDesc layer = lw::image_layer("BUMP", 1, "Texture");
  layer.opacity_type = 2;
  layer.opacity = 0.5f;
  s.layers = {layer};
  o.surfaces = {s};
  return o;
}

// The box is the lowest corner followed by the highest, taken from the four points. Some expected
// values are not fixture numbers copied through: glossiness 0.4 is read back as shininess 64, and
// the clip's frame rate of 25 is not set in the fixture.
TEST(InspectObject, PrintsWhatTheReaderMadeAsOneJsonLine) {
  EXPECT_EQ(inspect_object_json("a/b.lwo", lw::lwo_object_bytes(fixture())),
            "{\"file\":\"a/b.lwo\",\"points\":4,\"triangles\":2,"
            "\"bounding_box\":[0,0,0,1,1,0.5],\"uv_maps\":[\"Texture\"],\"weight_maps\":[\"Arm\"],"
            "\"surfaces\":[{\"name\":\"Skin\",\"triangles\":2,\"color\":[1,0.5,0.25,1],"
            "\"diffuse\":0.75,\"specularity\":0.25,\"glow\":0.125,\"shininess\":64,"
            "\"smoothing_angle\":0.5,\"line\":0,\"layers\":[{\"channel\":\"BUMP\","
            "\"opacity_type\":2,\"opacity\":0.5,\"pixel_blending\":1,\"wrap\":[1,1],"
            "\"uv_map\":\"Texture\",\"clip\":0}]}],"
            "\"clips\":[{\"prefix\":\"Demo/f\",\"suffix\":\".png\",\"start\":0,\"end\":30,"
            "\"digits\":2,\"frame_rate\":25}]}");
}

TEST(InspectObject, EscapesAnyNameIntoValidJson) {
  lw::LwoObjectDesc o = fixture();
  o.tags = {"q\"b\\s\x01\x80\xff"};
  // The surface has to be renamed with the tag, since the triangles find it by that text.
  o.surfaces[0].name = o.tags[0];
  o.uv_maps.clear();  // a layer with no map to name gives null
  o.surfaces[0].layers[0].uv_map.clear();
  o.surfaces[0].layers[0].image = 0;
  std::string json = inspect_object_json("x.lwo", lw::lwo_object_bytes(o));
  EXPECT_NE(json.find("\"name\":\"q\\\"b\\\\s\\u0001\\u0080\\u00ff\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"uv_map\":null,\"clip\":null"), std::string::npos) << json;
  // A raw line break would split the object's line in two for whoever reads the output line by
  // line.
  EXPECT_EQ(json.find('\n'), std::string::npos);
}

TEST(InspectObject, RefusedFileThrowsTheReadersMessage) {
  Bytes bytes = lw::lwo_object_bytes(fixture());
  // The header still states the full length of the FORM chunk, which half the bytes cannot fill.
  bytes.resize(bytes.size() / 2);
  try {
    inspect_object_json("cut.lwo", bytes);
    ADD_FAILURE() << "a cut file was inspected";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.file(), "cut.lwo");
    EXPECT_NE(e.problem().find("FORM"), std::string::npos) << e.problem();
  }
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  // The unnamed stream closes at the end of this statement, so the file is complete before a
  // command opens it.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(InspectObject, TheToolPrintsOneLinePerObjectAndGoesOnPastARefusal) {
  const test::TempDir dir("zarvo_inspect_object");
  const std::filesystem::path good = dir / "good.lwo";
  const std::filesystem::path bad = dir / "bad.lwo";
  Bytes bytes = lw::lwo_object_bytes(fixture());
  write_file(good, std::string(bytes.begin(), bytes.end()));
  write_file(bad, std::string(bytes.begin(), bytes.begin() + 40));
  // The refused file goes first, so the line for the good one proves that the tool went on after
  // it.
  std::string command = std::string(ZARVO_TOOL) + " inspect '" + bad.string() + "' '" +
                        good.string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  // Called after the output was read to its end, so the tool is not cut off while writing; the
  // status reflects the refusal though one file succeeded.
  int status = pclose(pipe);
  EXPECT_NE(status, 0);
  // Compares the whole output: the refused file must add nothing to it. The path is part of the
  // JSON, so both sides use the same string.
  EXPECT_EQ(out, inspect_object_json(good.string(), bytes) + "\n");
}

// ---- agreement with assimp ----------------------------------------------------------------

// Runs the comparison script on `object`; returns its report, empty when both readers agree.
std::string assimp_disagreements(const std::filesystem::path& object) {
  // Lives until the function returns, which keeps the JSON in place while the script runs.
  const test::TempDir dir("zarvo_assimp_compare");
  const std::filesystem::path json = dir / (object.filename().string() + ".json");
  write_file(json, inspect_object_json(object.string(), test::read_file(object)));
  std::string command = std::string(ZARVO_PYTHON3) + " " + ZARVO_ASSIMP_COMPARE + " " +
                        ZARVO_ASSIMP + " '" + object.string() + "' '" + json.string() + "' 2>&1";
  std::string report;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "could not run " + command;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) report += buffer;
  int status = pclose(pipe);
  // A script that fails without a word still gives a report, so an empty result means agreement
  // and nothing else.
  if (status != 0 && report.empty()) report = "the comparison failed: " + command;
  return status == 0 ? "" : report;
}

class InspectObjectAssimp : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running.
    if (*ZARVO_ASSIMP == 0 || *ZARVO_PYTHON3 == 0) GTEST_SKIP() << "no assimp or python3";
  }
};

TEST_F(InspectObjectAssimp, AgreesOnTheRealTriangulatedObjects) {
  const std::filesystem::path dir = std::filesystem::path(ZARVO_TESTDATA_DIR) / "lightwave/lwo";
  if (!std::filesystem::exists(dir / "cube.lwo")) GTEST_SKIP() << "no shared test data";
  for (const char* name : {"cube.lwo", "rifle.lwo"}) {
    EXPECT_EQ(assimp_disagreements(dir / name), "") << name;
  }
}

TEST_F(InspectObjectAssimp, ReadsWhatOurWriterWrites) {
  // Two surfaces, one transparent and smooth, one flat: what assimp reads of the writer's bytes
  // is what our reader reads, so the writer writes the real format. A still clip: assimp takes
  // the fields of an image sequence ("ISEQ") from other places than the format gives them.
  lw::LwoObjectDesc o = fixture();
  o.clips[0] = lw::LwoClipDesc{};
  o.clips[0].path = "Demo/Env1.png";
  o.tags = {"Skin", "Flat"};
  o.points.push_back({0.25f, -2, 3});
  // Corner 4 is the point just added and tag 1 is "Flat", so each of the two surfaces has
  // triangles to compare.
  o.triangles.push_back({{0, 4, 1}, 1});
  o.surfaces[0].transparency = 0.25f;
  lw::LwoSurfaceDesc flat;
  flat.name = "Flat";
  flat.color = {0.2f, 0.4f, 0.6f};
  flat.diffuse = 0.5f;
  o.surfaces.push_back(flat);
  const test::TempDir dir("zarvo_inspect_object");
  const std::filesystem::path path = dir / "writer.lwo";
  Bytes bytes = lw::lwo_object_bytes(o);
  write_file(path, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(assimp_disagreements(path), "");
}

}  // namespace
}  // namespace zarvo::tools
