// The capability table of the real driver this machine has (Mesa llvmpipe in CI).
#include <gtest/gtest.h>

#include "core/gl_ext.h"
#include "support/gl_context.h"

namespace zarvo::app {
namespace {

TEST(ExtensionLoaderGl, MesaOffersEveryRequiredRowButNoNvFragmentPrograms) {
  const core::DemoContext& ctx = test::gl_demo_context();
  ASSERT_NE(ctx.caps, nullptr);
  for (int i = 0; i < core::kRequiredCapabilities; ++i) {
    EXPECT_TRUE(ctx.caps->status[i] == core::FOUND || ctx.caps->status[i] == core::NOT_REQUIRED)
        << core::kCapabilityNames[i] << " is " << int(ctx.caps->status[i]);
  }
  EXPECT_EQ(ctx.caps->status[core::CAP_NV_FRAGMENT_PROGRAM], core::NOT_FOUND);
  EXPECT_FALSE(ctx.caps->renderer.empty());
  EXPECT_FALSE(ctx.caps->version.empty());
  EXPECT_GE(ctx.max_anisotropy, 1);
  EXPECT_GE(ctx.texture_units, 2);
  // The entry points the program assembly needs are real.
  EXPECT_NE(gl::glGenProgramsARB, nullptr);
  EXPECT_NE(gl::glProgramStringARB, nullptr);
  EXPECT_NE(gl::glBindBufferARB, nullptr);
}

}  // namespace
}  // namespace zarvo::app
