/*
 * Builds the error's text and stores its parts; what() and message() both come from join, so they
 * read the same.
 */
#include "core/error.h"

#include <utility>

namespace zarvo::core {

namespace {

std::string join(const std::string& file, const std::string& problem) {
  return file.empty() ? problem : file + ": " + problem;
}

}  // namespace

// The base class is initialised first, so join reads both strings before they are moved into the
// members.
DemoError::DemoError(std::string file, std::string problem, std::string caption, int exit_code)
    : std::runtime_error(join(file, problem)),
      file_(std::move(file)),
      problem_(std::move(problem)),
      caption_(std::move(caption)),
      exit_code_(exit_code == 0 ? 1 : exit_code) {}

std::string DemoError::message() const {
  return join(file_, problem_);
}

}  // namespace zarvo::core
