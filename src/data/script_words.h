// The word reader of the two scripts (the demo script and the clip script): white-space-separated
// words, minutes:seconds:milliseconds times and numbers, each malformed piece turned into an error
// that names the script. Load time.
#pragma once

#include <cstdint>
#include <string>

#include "data/archive.h"

namespace zarvo::data {

constexpr int kScriptWordSize = 128;  // words of at most 127 characters

class ScriptWords {
 public:
  // Opens `path` in the archive (core::DemoError when it is not there).
  explicit ScriptWords(const char* path);

  // The next word, or an error saying which word the script ended before.
  const char* word(const char* awaited);
  // The next word, or nullptr at the end of the script.
  const char* next_word();

  // minutes:seconds:milliseconds, no blank before a colon; an error names `awaited`.
  int32_t time(const char* awaited);
  // A "%d" number; an error names `what`.
  int32_t number(const char* what);
  // A "%f" number that is finite; an error names `what`.
  float real(const char* what);

  void rewind();

  [[noreturn]] void fail(const std::string& problem, int exit_code = 1) const;

 private:
  std::string path_;
  VirtualFile file_;
  char word_[kScriptWordSize] = {};
};

}  // namespace zarvo::data
