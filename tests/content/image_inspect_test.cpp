// What `zarvo-tool inspect` reports for images, and the buffer it dumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "content/image_fixtures.h"
#include "core/error.h"
#include "support/temp_dir.h"
#include "tools/inspect.h"

namespace zarvo::tools {
namespace {

using test::Bytes;

// Runs the image inspector both as a library call and as the built tool. The direct calls hand
// over a path and the bytes in memory, then compare the JSON line and the buffer filled through
// the pointer; bad input must throw core::DemoError. The last test writes a real file, starts the
// tool in a shell and checks its printed line, exit status and dump.
TEST(InspectImage, DescribesTheDecodeAndDumpsItsBuffer) {
  struct Case {
    const char* path;
    Bytes file;
    const char* json;
    Bytes pixels;
  };
  // The 1 x 2 BMP stores 3 + 1 bytes per row but reports 6, as padding is dropped. In the TGA,
  // 0x01 announces two literal pixels, which come out last first. The quote in the PNG's path must
  // be escaped in the JSON.
  const Case cases[] = {
      {"Demo/a.bmp",
       test::bmp_file(1, 2, 24, test::bmp_padded_rows(1, 24, {1, 2, 3, 4, 5, 6}), 0),
       R"({"file":"Demo/a.bmp","kind":"bmp","width":1,"height":2,"bits":24,"rows":"bottom-up",)"
       R"("channels":"bgr","bytes":6})",
       {1, 2, 3, 4, 5, 6}},
      {"b.TGA",
       test::tga_file(10, 2, 1, 32, {0x01, 1, 2, 3, 4, 5, 6, 7, 8}),
       R"({"file":"b.TGA","kind":"tga","width":2,"height":1,"bits":32,)"
       R"("rows":"stored-reversed","channels":"bgra","bytes":8})",
       {5, 6, 7, 8, 1, 2, 3, 4}},
      {"c\"q.png",
       test::png_file(1, 1, 1, {77}),
       R"({"file":"c\"q.png","kind":"png","width":1,"height":1,"bits":8,"rows":"bottom-up",)"
       R"("channels":"single","bytes":1})",
       {77}},
  };
  for (const Case& c : cases) {
    Bytes pixels;
    EXPECT_EQ(inspect_image_json(c.path, c.file, &pixels), c.json);
    EXPECT_EQ(pixels, c.pixels) << c.path;
  }
}

TEST(InspectImage, DecoderFailuresAndUnknownFilesStop) {
  try {
    // The header promises 4 x 4 x 3 = 48 bytes of pixels and three follow.
    inspect_image_json("short.bmp", test::bmp_file(4, 4, 24, {1, 2, 3}, 0), nullptr);
    ADD_FAILURE() << "no stop";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.file(), "short.bmp");
    EXPECT_EQ(e.problem(), "Bitmap reading failed");
    EXPECT_EQ(e.caption(), "Failure");
  }
  EXPECT_THROW(inspect_image_json("x.jpg", {'n', 'o', 'p', 'e'}, nullptr), core::DemoError);
}

TEST(InspectImage, KnowsImagesByExtensionInAnyCase) {
  for (const char* path : {"a.bmp", "a.TGA", "dir/a.Png", "a.jpg", "a.JPEG"}) {
    EXPECT_TRUE(inspect_is_image_path(path)) << path;
  }
  for (const char* path : {"a.lwo", "a.lws", "png", "a.jpgx", "a.bmp.env"}) {
    EXPECT_FALSE(inspect_is_image_path(path)) << path;
  }
}

TEST(InspectImage, ToolPrintsTheLineAndDumpsTheBuffer) {
  namespace fs = std::filesystem;
  const test::TempDir dir("zarvo_inspect_image");
  const Bytes tga = test::tga_file(10, 2, 1, 24, {0x01, 1, 2, 3, 4, 5, 6});
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // tool starts.
  std::ofstream((dir / "x.tga").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
  const std::string command = std::string("'") + ZARVO_TOOL + "' inspect '" +
                              (dir / "x.tga").string() + "' --dump '" + (dir / "x.raw").string() +
                              "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  // pclose waits for the tool to exit, so the dump is complete when it is read below.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_NE(std::string(line).find(R"("kind":"tga","width":2,"height":1,"bits":24)"),
            std::string::npos)
      << line;
  EXPECT_EQ(test::read_file(dir / "x.raw"), (Bytes{4, 5, 6, 1, 2, 3}));
}

}  // namespace
}  // namespace zarvo::tools
