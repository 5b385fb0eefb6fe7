// The capture pipeline: frames read back through pixel buffers in flight and written by threads
// of their own, checked against plain reads of the same frames on the real GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/capture.h"
#include "core/gl_names.h"
#include "support/gl_context.h"

namespace zarvo::app {
namespace {

constexpr int kSize = test::kGlWindowSize;

// Frame `k`: a backdrop of its own colour with a band of another across its top rows, so a frame
// handed on out of order, or upside down, differs from what was drawn.
void draw_frame(int k) {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.1f * float(k % 8), 0.5f, 1.0f - 0.1f * float(k % 8), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, kSize - 6, kSize, 6);
  glClearColor(1.0f, 0.05f * float(k), 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// The plain read of the back buffer, top row first, in `format`'s byte order.
std::vector<uint8_t> reference(GLenum format) {
  std::vector<uint8_t> rgba = read_frame(0, 0, kSize, kSize);
  if (format == GL_BGRA) {
    for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  }
  return rgba;
}

TEST(Capture, FramesReachTheWriterInOrderAsThePlainReadSawThem) {
  const ReadBackSupport driver = read_back_support();
  ASSERT_TRUE(driver.pixel_buffers);  // llvmpipe has them: the pipelined path is the one tested
  struct Case {
    GLenum format;
    int in_flight;
    bool invert;  // when the driver offers it; else the writer turns the rows over
  };
  const Case cases[] = {
      {GL_BGRA, 3, true}, {GL_RGBA, 3, false}, {GL_BGRA, 2, false}, {GL_RGBA, 0, true}};
  constexpr int kFrames = 7;  // more than the buffers in flight and the writer's buffers together
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.in_flight
                                    << " in flight, invert " << c.invert);
    ReadBackSupport support = driver;
    support.pack_invert = driver.pack_invert && c.invert;
    std::vector<std::vector<uint8_t>> written;
    std::vector<int64_t> indices;
    std::set<const uint8_t*> buffers;
    FrameWriter writer(kSize, kSize, 2, 1, [&](const CaptureFrame& f, std::string*) {
      written.push_back(f.pixels);
      indices.push_back(f.index);
      buffers.insert(f.pixels.data());
      return true;
    });
    const int32_t names_before = core::gl_names::live(core::gl_names::BUFFER);
    FrameReader reader;
    reader.open(0, 0, kSize, kSize, c.format, c.in_flight, support);
    std::vector<std::vector<uint8_t>> drawn;
    for (int k = 0; k < kFrames; ++k) {
      draw_frame(k);
      drawn.push_back(reference(c.format));
      ASSERT_TRUE(reader.read(writer));
      // What the read leaves behind is GL's default, for every other read of the frame.
      GLint pack_buffer = -1;
      glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &pack_buffer);
      EXPECT_EQ(pack_buffer, 0);
      if (driver.pack_invert) {
        GLint invert = -1;
        glGetIntegerv(GL_PACK_INVERT_MESA, &invert);
        EXPECT_EQ(invert, GL_FALSE);
      }
    }
    ASSERT_TRUE(reader.flush(writer));
    reader.release();
    std::string error;
    ASSERT_TRUE(writer.finish(&error)) << error;
    EXPECT_EQ(core::gl_names::live(core::gl_names::BUFFER), names_before);
    ASSERT_EQ(written.size(), size_t(kFrames));  // the frames still in flight were not lost
    for (int k = 0; k < kFrames; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(indices[size_t(k)], k);
      EXPECT_TRUE(written[size_t(k)] == drawn[size_t(k)]);
    }
    EXPECT_NE(drawn[0], drawn[1]);
    EXPECT_LE(buffers.size(), 2u);  // the writer's buffers, reused frame after frame
  }
}

// A sink that fails stops the writing: the frame source is told so instead of waiting for a
// buffer that never comes back, and the first error is the one reported.
TEST(Capture, AFailingSinkStopsTheSourceWithItsError) {
  std::atomic<int> calls{0};
  FrameWriter writer(4, 4, 2, 1, [&](const CaptureFrame& f, std::string* error) {
    ++calls;
    if (f.index < 2) return true;
    *error = "frame " + std::to_string(f.index) + " refused";
    return false;
  });
  int pushed = 0;
  for (; pushed < 100; ++pushed) {
    CaptureFrame* f = writer.acquire();
    if (f == nullptr) break;
    writer.push(f);
  }
  EXPECT_LT(pushed, 100);
  EXPECT_TRUE(writer.failed());
  std::string error;
  EXPECT_FALSE(writer.finish(&error));
  EXPECT_EQ(error, "frame 2 refused");
  EXPECT_EQ(calls.load(), 3);
}

// Several threads write every frame once (numbered pictures need no order between them), and
// `finish` waits for the last of them.
TEST(Capture, SeveralThreadsWriteEveryFrameOnce) {
  std::mutex mutex;
  std::multiset<int64_t> seen;
  FrameWriter writer(8, 8, 5, 3, [&](const CaptureFrame& f, std::string*) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.insert(f.index);
    return true;
  });
  constexpr int kFrames = 40;
  for (int k = 0; k < kFrames; ++k) {
    CaptureFrame* f = writer.acquire();
    ASSERT_NE(f, nullptr);
    writer.push(f);
  }
  ASSERT_TRUE(writer.finish(nullptr));
  ASSERT_EQ(seen.size(), size_t(kFrames));
  for (int k = 0; k < kFrames; ++k) EXPECT_EQ(seen.count(k), 1u) << k;
}

}  // namespace
}  // namespace zarvo::app
