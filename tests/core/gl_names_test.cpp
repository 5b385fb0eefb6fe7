// The owner of GL names on the real context: what it makes exists for the driver, what it
// releases is gone, and a release it did not expect is refused without deleting anything.
#include "core/gl_names.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

#include "core/error.h"
#include "core/gl_ext.h"
#include "support/gl_context.h"

namespace zarvo::core {
namespace {

// One kind of name: how to make one, make it an object for the driver (generation alone only
// reserves some kinds of name), and ask the driver whether it exists.
struct KindCase {
  gl_names::Kind kind;
  std::function<GLuint()> make;
  std::function<void(GLuint)> bind;
  std::function<bool(GLuint)> exists;
};

// Needs a current context, since it looks up driver entry points. The lambdas capture those
// pointers by value and so stay usable after the return.
std::vector<KindCase> kind_cases() {
  const auto is_program = test::gl_entry<PFNGLISPROGRAMARBPROC>("glIsProgramARB");
  const auto bind_framebuffer = test::gl_entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  const auto is_framebuffer = test::gl_entry<PFNGLISFRAMEBUFFERPROC>("glIsFramebuffer");
  const auto is_renderbuffer = test::gl_entry<PFNGLISRENDERBUFFERPROC>("glIsRenderbuffer");
  return {
      {gl_names::TEXTURE, gl_names::texture,
       [](GLuint n) {
         // The first bind turns the generated name into a texture, without which glIsTexture would
         // stay false. Binding 0 afterwards leaves no test texture current.
         glBindTexture(GL_TEXTURE_2D, n);
         glBindTexture(GL_TEXTURE_2D, 0);
       },
       [](GLuint n) { return glIsTexture(n) == GL_TRUE; }},
      {gl_names::BUFFER, gl_names::buffer,
       [](GLuint n) {
         gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, n);
         gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
       },
       [](GLuint n) { return gl::glIsBufferARB(n) == GL_TRUE; }},
      {gl_names::PROGRAM, [] { return gl_names::program(GL_VERTEX_PROGRAM_ARB); },
       [](GLuint n) { gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, n); },
       [is_program](GLuint n) { return is_program(n) == GL_TRUE; }},
      {gl_names::FRAMEBUFFER, gl_names::framebuffer,
       [bind_framebuffer](GLuint n) {
         // Binding 0 goes back to the default framebuffer, so later GL calls do not draw into an
         // object without attachments.
         bind_framebuffer(GL_FRAMEBUFFER, n);
         bind_framebuffer(GL_FRAMEBUFFER, 0);
       },
       [is_framebuffer](GLuint n) { return is_framebuffer(n) == GL_TRUE; }},
      {gl_names::DISPLAY_LIST, gl_names::display_list, [](GLuint) {},
       [](GLuint n) { return glIsList(n) == GL_TRUE; }},
      {gl_names::RENDERBUFFER, gl_names::renderbuffer,
       [](GLuint n) {
         gl::glBindRenderbuffer(GL_RENDERBUFFER, n);
         gl::glBindRenderbuffer(GL_RENDERBUFFER, 0);
       },
       [is_renderbuffer](GLuint n) { return is_renderbuffer(n) == GL_TRUE; }},
  };
}

// The table of live names is shared by the whole process, so each test starts and ends with it
// empty.
class GlNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    // The tests compare exact counts, which names left by earlier code would upset.
    gl_names::release_all();
  }
  void TearDown() override {
    // Releasing comes before the error check, so an error raised by a deletion fails the test too.
    gl_names::release_all();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
};

TEST_F(GlNames, EveryKindIsCountedAndIsGoneOnceReleased) {
  for (const KindCase& c : kind_cases()) {
    SCOPED_TRACE(gl_names::kind_name(c.kind));
    GLuint first = c.make();
    const GLuint second = c.make();
    // Both names must become objects before the exists checks, which ask the driver and not the
    // owner's table.
    c.bind(first);
    c.bind(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(c.exists(first));
    EXPECT_TRUE(gl_names::owns(c.kind, first));
    EXPECT_EQ(gl_names::live(c.kind), 2);

    // release takes the variable by reference and sets it to 0, so the old value has to be kept
    // for the questions that follow.
    const GLuint copy = first;
    gl_names::release(c.kind, first);
    EXPECT_EQ(first, 0u);
    EXPECT_FALSE(c.exists(copy));
    EXPECT_FALSE(gl_names::owns(c.kind, copy));
    EXPECT_EQ(gl_names::live(c.kind), 1);

    // A second delete through another holder of the name is refused; 0 is nothing.
    GLuint stale = copy;
    EXPECT_THROW(gl_names::release(c.kind, stale), DemoError);
    // A refused release leaves the caller's variable as it was; only a successful one clears it.
    EXPECT_EQ(stale, copy);
    GLuint none = 0;
    gl_names::release(c.kind, none);
    EXPECT_EQ(gl_names::live(c.kind), 1);
    EXPECT_TRUE(c.exists(second));
  }
  // Each kind still has its second name. The total equals KIND_COUNT only if kind_cases has a row
  // for every kind, so a new kind needs a new row there.
  EXPECT_EQ(gl_names::live_total(), gl_names::KIND_COUNT);
}

TEST_F(GlNames, ANameNotMadeHereOrOfAnotherKindIsRefusedAndKept) {
  GLuint foreign = 0;
  // Made behind the owner's back, so the table has no record of it although the driver knows the
  // texture.
  glGenTextures(1, &foreign);
  glBindTexture(GL_TEXTURE_2D, foreign);
  glBindTexture(GL_TEXTURE_2D, 0);
  // A copy is offered for release, so foreign still holds the name for the deletion below.
  GLuint name = foreign;
  EXPECT_THROW(gl_names::release(gl_names::TEXTURE, name), DemoError);
  EXPECT_TRUE(glIsTexture(foreign));
  glDeleteTextures(1, &foreign);

  GLuint buffer = gl_names::buffer();
  // GL numbers textures and buffers separately, so the same number may be a live texture that
  // belongs to someone else. The owner must therefore match the kind as well as the number.
  GLuint as_texture = buffer;
  EXPECT_THROW(gl_names::release(gl_names::TEXTURE, as_texture), DemoError);
  EXPECT_TRUE(gl_names::owns(gl_names::BUFFER, buffer));
}

TEST_F(GlNames, ReleaseAllDeletesEveryLiveName) {
  std::vector<std::pair<const KindCase*, GLuint>> made;
  // made stores pointers into this vector, so it must outlive them and must not grow; const keeps
  // it fixed.
  const std::vector<KindCase> cases = kind_cases();
  for (const KindCase& c : cases) {
    for (int i = 0; i < 3; ++i) {
      made.emplace_back(&c, c.make());
      c.bind(made.back().second);
    }
  }
  EXPECT_EQ(gl_names::live_total(), 3 * gl_names::KIND_COUNT);
  gl_names::release_all();
  EXPECT_EQ(gl_names::live_total(), 0);
  for (const auto& [c, name] : made) {
    // The driver is asked as well, since an empty table alone would not prove that the objects
    // were deleted.
    EXPECT_FALSE(c->exists(name)) << gl_names::kind_name(c->kind) << " " << name;
  }
}

}  // namespace
}  // namespace zarvo::core
