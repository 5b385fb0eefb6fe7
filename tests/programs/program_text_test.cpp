// Program assembly against the real driver: texts read back with glGetProgramStringARB, names and
// bindings queried, a rejected program ending the process with its log.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/fatal.h"
#include "core/error.h"
#include "programs/program_text.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

namespace zarvo::programs {
namespace {

GLint bound_program(GLenum target) {
  auto get_iv =
      reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(platform::gl_proc_address("glGetProgramivARB"));
  GLint name = 0;
  get_iv(target, GL_PROGRAM_BINDING_ARB, &name);
  return name;
}

GLuint build(GLenum target, const std::vector<const char*>& pieces) {
  GLuint name = 0;
  program_begin(&name, target);
  for (const char* piece : pieces) program_append(piece);
  program_finish(name, target);
  return name;
}

TEST(ProgramText, EmptyProgramIsHeaderAndEnd) {
  (void)test::gl_demo_context();
  build(GL_VERTEX_PROGRAM_ARB, {});
  EXPECT_EQ(test::bound_program_string(GL_VERTEX_PROGRAM_ARB), "!!ARBvp1.0\nEND\n");
  build(GL_FRAGMENT_PROGRAM_ARB, {});
  EXPECT_EQ(test::bound_program_string(GL_FRAGMENT_PROGRAM_ARB), "!!ARBfp1.0\nEND\n");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ProgramText, PiecesAreJoinedUnalteredAndProgramsDoNotShareText) {
  build(GL_FRAGMENT_PROGRAM_ARB, {"TEMP a;", "MOV a, fragment.color;\n", "MOV result.color, a;\n"});
  EXPECT_EQ(test::bound_program_string(GL_FRAGMENT_PROGRAM_ARB),
            "!!ARBfp1.0\nTEMP a;MOV a, fragment.color;\nMOV result.color, a;\nEND\n");
  build(GL_FRAGMENT_PROGRAM_ARB, {"MOV result.color, fragment.color;\n"});
  EXPECT_EQ(test::bound_program_string(GL_FRAGMENT_PROGRAM_ARB),
            "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
  EXPECT_TRUE(program_text().empty());
}

TEST(ProgramText, EachKindGetsItsOwnNameLeftBoundToItsTarget) {
  const GLuint vertex = build(GL_VERTEX_PROGRAM_ARB, {"MOV result.position, vertex.position;\n"});
  const GLuint fragment = build(GL_FRAGMENT_PROGRAM_ARB, {"MOV result.color, fragment.color;\n"});
  EXPECT_NE(vertex, 0u);
  EXPECT_NE(fragment, 0u);
  EXPECT_NE(vertex, fragment);
  EXPECT_EQ(bound_program(GL_VERTEX_PROGRAM_ARB), static_cast<GLint>(vertex));
  EXPECT_EQ(bound_program(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(fragment));
}

TEST(ProgramText, NvDialectHasItsHeaderThroughTheSink) {
  // Mesa has no NV fragment programs; the text is what this dialect is tested by.
  std::vector<std::string> texts;
  program_set_sink([&texts](GLenum target, std::string_view text) {
    EXPECT_EQ(target, static_cast<GLenum>(GL_FRAGMENT_PROGRAM_NV));
    texts.emplace_back(text);
  });
  GLuint first = 0, second = 0;
  program_begin(&first, GL_FRAGMENT_PROGRAM_NV);
  program_append("MOVR o[COLR], f[COL0];\n");
  program_finish(first, GL_FRAGMENT_PROGRAM_NV);
  program_begin(&second, GL_FRAGMENT_PROGRAM_NV);
  program_finish(second, GL_FRAGMENT_PROGRAM_NV);
  program_set_sink({});
  EXPECT_NE(first, second);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "!!FP1.0\nMOVR o[COLR], f[COL0];\nEND\n");
  EXPECT_EQ(texts[1], "!!FP1.0\nEND\n");
}

TEST(ProgramText, TextFillsTheBufferExactlyButNeverPastIt) {
  std::string loaded;
  program_set_sink([&loaded](GLenum, std::string_view text) { loaded = text; });
  // Header (11) + body + "END\n" (4) + closing zero (1) = 65536.
  const std::string body(kProgramTextCapacity - 11 - 4 - 1, '#');
  GLuint name = 0;
  program_begin(&name, GL_FRAGMENT_PROGRAM_ARB);
  program_append(body.c_str());
  program_finish(name, GL_FRAGMENT_PROGRAM_ARB);
  EXPECT_EQ(loaded.size(), static_cast<size_t>(kProgramTextCapacity - 1));

  // One byte more leaves no room for "END\n" and the zero: the finish refuses it.
  program_begin(&name, GL_FRAGMENT_PROGRAM_ARB);
  program_append(body.c_str());
  program_append("#");
  EXPECT_THROW(program_finish(name, GL_FRAGMENT_PROGRAM_ARB), core::DemoError);
  // Five more cannot even be appended.
  program_begin(&name, GL_FRAGMENT_PROGRAM_ARB);
  program_append(body.c_str());
  EXPECT_THROW(program_append("#####"), core::DemoError);
  program_set_sink({});
  // The buffer is usable again after a failure.
  build(GL_FRAGMENT_PROGRAM_ARB, {});
  EXPECT_EQ(test::bound_program_string(GL_FRAGMENT_PROGRAM_ARB), "!!ARBfp1.0\nEND\n");
}

constexpr const char* kBrokenBody = "MOVE result.color, fragment.color;\n";

// What the program's top level does with a rejected text: message, then a non-zero exit.
void build_broken_program_and_exit() {
  try {
    build(GL_FRAGMENT_PROGRAM_ARB, {kBrokenBody});
  } catch (const core::DemoError& error) {
    std::exit(app::report_failure(error));
  }
  std::exit(0);
}

class RejectedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this again in a new process: the parent's folder is handed to it
    // in the environment, so both work in the same place.
    if (const char* handed = std::getenv("ZARVO_TEST_DIR")) {
      dir = handed;
    } else {
      own.emplace("zarvo_program_text");
      dir = own->path();
      setenv("ZARVO_TEST_DIR", dir.c_str(), 1);
    }
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    unsetenv("ZARVO_TEST_DIR");
  }
  std::optional<zarvo::test::TempDir> own;
  std::filesystem::path dir, previous;
};

TEST_F(RejectedProgramTest, WritesTheLogShowsTheDriverMessageAndExitsNonZero) {
  (void)test::gl_demo_context();
  // stderr carries the box's caption ("error: 502", invalid operation) before the driver's text.
  EXPECT_EXIT(build_broken_program_and_exit(), ::testing::ExitedWithCode(1), "error: 502: .+");
  std::ifstream log(dir / "log" / "shader.log");
  ASSERT_TRUE(log.good());
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str(), std::string("!!ARBfp1.0\n") + kBrokenBody + "END\n");
}

TEST_F(RejectedProgramTest, GoesOnWithoutTheLogWhenItCannotBeWritten) {
  std::ofstream("log") << "a file where the folder would be";
  EXPECT_EXIT(build_broken_program_and_exit(), ::testing::ExitedWithCode(1), "error: 502");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "log"));
}

}  // namespace
}  // namespace zarvo::programs
