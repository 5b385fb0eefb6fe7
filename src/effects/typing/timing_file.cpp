// The timing file reader.
#include "effects/typing/timing_file.h"

#include <string>

#include "core/error.h"
#include "data/archive.h"

namespace zarvo::effects {

std::vector<TypedChar> timing_file_read(const char* path, int32_t count) {
  // Checked before the vector is sized, because a negative count cast to size_t would ask for an
  // enormous allocation.
  if (count < 0 || count > kMaxTypedChars) {
    throw core::DemoError(path, "a typing effect asks for " + std::to_string(count) +
                                    " entries, not 0 to " + std::to_string(kMaxTypedChars));
  }
  data::VirtualFile file = data::vfile_open(path, "r");
  data::vfile_rewind(file);
  std::vector<TypedChar> entries(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const std::string entry = "entry " + std::to_string(i + 1) + " of " + std::to_string(count);
    int minutes = 0, seconds = 0, millis = 0;
    char ch = 0;
    // "%d" skips leading white space, which takes in the line break left after the previous
    // entry's closing quote.
    if (data::vfile_scan(file, "%d", &minutes) != 1) {
      throw core::DemoError(path, entry + ": no minutes (\"M:S:MS\t\t'c'\" expected)");
    }
    if (data::vfile_scan(file, ":%d", &seconds) != 1) {
      throw core::DemoError(path, entry + ": no \":\" and seconds after the minutes");
    }
    if (data::vfile_scan(file, ":%d", &millis) != 1) {
      throw core::DemoError(path, entry + ": no \":\" and milliseconds after the seconds");
    }
    if (data::vfile_scan(file, "\t\t'%c", &ch) != 1) {
      throw core::DemoError(path, entry + ": no character in single quotes after the time");
    }
    // The closing quote gets a scan of its own: a literal after the last conversion does not
    // change a scan's return value, so "'%c'" would give 1 even with the quote missing.
    char quote = 0;
    if (data::vfile_scan(file, "%c", &quote) != 1 || quote != '\'') {
      throw core::DemoError(path, entry + ": the character is not followed by its closing quote");
    }
    // For example 1:2:500 gives 500 + 2000 + 60000 = 62500 ms. The fields have no upper limit of
    // their own, so 75 seconds simply adds 75000.
    entries[static_cast<size_t>(i)].due = static_cast<uint32_t>(millis) +
                                          static_cast<uint32_t>(seconds) * 1000u +
                                          static_cast<uint32_t>(minutes) * 60000u;
    entries[static_cast<size_t>(i)].ch = static_cast<int8_t>(ch);
  }
  return entries;
}

}  // namespace zarvo::effects
