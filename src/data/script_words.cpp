// The word reader of the two scripts.
#include "data/script_words.h"

#include <cmath>

#include "core/error.h"

namespace zarvo::data {

ScriptWords::ScriptWords(const char* path) : path_(path), file_(vfile_open(path, "r")) {}

const char* ScriptWords::word(const char* awaited) {
  if (next_word() == nullptr) fail(std::string("the script ends before \"") + awaited + "\"");
  return word_;
}

const char* ScriptWords::next_word() {
  // The result points into word_, so the next word read overwrites it; a caller that needs two
  // words at once must copy the first.
  return vfile_scan_word(file_, word_, sizeof word_) ? word_ : nullptr;
}

int32_t ScriptWords::time(const char* awaited) {
  int parts[3] = {};
  const char* formats[3] = {"%d", ":%d", ":%d"};
  for (int i = 0; i < 3; ++i) {
    if (vfile_scan(file_, formats[i], &parts[i]) != 1) {
      fail(std::string("a time (minutes:seconds:milliseconds) is incomplete in \"") + awaited +
           "\"");
    }
  }
  // Widened before multiplying, since the minutes alone can leave 32 bits: 1:30:250 gives 60000 +
  // 30000 + 250 = 90250, while 40000:0:0 gives 2400000000 and is refused by the range check.
  const int64_t ms = int64_t(parts[0]) * 60000 + int64_t(parts[1]) * 1000 + parts[2];
  if (ms < INT32_MIN || ms > INT32_MAX) fail("a time is out of range");
  return int32_t(ms);
}

int32_t ScriptWords::number(const char* what) {
  int n = 0;
  if (vfile_scan(file_, "%d", &n) != 1) fail(std::string("\"") + what + "\" needs a number");
  return n;
}

float ScriptWords::real(const char* what) {
  float f = 0;
  // The scanf family's %f also accepts inf and nan, so a count of 1 does not yet prove a usable
  // number.
  if (vfile_scan(file_, "%f", &f) != 1 || !std::isfinite(f)) {
    fail(std::string("\"") + what + "\" needs a finite number");
  }
  return f;
}

void ScriptWords::rewind() {
  vfile_rewind(file_);
}

void ScriptWords::fail(const std::string& problem, int exit_code) const {
  throw core::DemoError(path_, problem, "Error", exit_code);
}

}  // namespace zarvo::data
