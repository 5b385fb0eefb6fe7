// The one error type of the program: a failure that must end the run, carrying the file it concerns
// and what was wrong. Readers and loaders throw it; only the top level shows it and ends the
// process.
#pragma once

#include <stdexcept>
#include <string>

namespace zarvo::core {

class DemoError : public std::runtime_error {
 public:
  // `file` may be empty when the failure concerns no file (a driver error, say). `caption` titles
  // the message box; `exit_code` is what the process ends with (never 0: a failure is not a
  // success).
  DemoError(std::string file, std::string problem, std::string caption = "Error",
            int exit_code = 1);

  const std::string& file() const { return file_; }
  const std::string& problem() const { return problem_; }
  const std::string& caption() const { return caption_; }
  int exit_code() const { return exit_code_; }

  // Text shown to the user: "file: problem", or the problem alone when no file is named.
  std::string message() const;

 private:
  std::string file_;
  std::string problem_;
  std::string caption_;
  int exit_code_;
};

}  // namespace zarvo::core
