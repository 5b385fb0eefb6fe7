// The timing file of the typed login text: one entry per line, "M:S:MS", two tabs and the
// character between single quotes, read with the archive's formatted scans. A reader of outside
// input; load time.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvo::effects {

// One typed character: shown from `due` ms of scene time on (strictly after it).
struct TypedChar {
  uint32_t due = 0;
  int8_t ch = 0;  // the byte between the quotes; bytes of 128 and above are negative
};

// Most entries a timing file may be asked for (the table asks 527).
constexpr int32_t kMaxTypedChars = 65536;

// Reads the first `count` entries of the archive file `path`: minutes, seconds and milliseconds
// ("%d", ":%d", ":%d") and the character ("\t\t'%c'": any white space, a quote, one byte, which
// may be a space, a tab or a newline, and its closing quote); due = ms + s 1000 + m 60000, in
// unsigned 32-bit arithmetic. Throws core::DemoError naming the file for a file that is not in the
// archive, a count outside 0 to kMaxTypedChars, and an entry that is missing or not of that form,
// with its number.
std::vector<TypedChar> timing_file_read(const char* path, int32_t count);

}  // namespace zarvo::effects
