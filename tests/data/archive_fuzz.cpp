// libFuzzer target: any bytes as a data archive, then every read the loaders make on each entry.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "data/archive.h"

// Entries are opened through the archive loaded here, which is global and so is closed before the
// next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo::data;
  try {
    archive_load_bytes({data, size}, "demo.dat");
  } catch (const zarvo::core::DemoError&) {
    // A refused archive is an expected outcome, not a finding.
    return 0;
  }
  // The cap keeps inputs with many entries quick.
  for (int i = 0; i < archive_entry_count() && i < 64; ++i) {
    // The name comes from the directory, so the open finds an entry, the first one if names
    // repeat.
    VirtualFile f = vfile_open(archive_entry(i).name, "r");
    try {
      char word[16];
      int n = 0;
      for (int k = 0; k < 8 && vfile_scan_word(f, word, sizeof word); ++k) vfile_scan(f, "%d", &n);
      vfile_seek(f, -3, 1);
      char buf[32];
      vfile_read(buf, 1, sizeof buf, f);
      vfile_scan(f, ":%d", &n);
      vfile_seek(f, 5, 2);
      std::FILE* s = vfile_stdio(f);
      std::fgetc(s);
      std::fclose(s);
    } catch (const zarvo::core::DemoError&) {
    }
  }
  archive_close();
  return 0;
}
