/*
 * Exercises the archive from both ends: archive_pack or a hand-built byte string makes a file, the
 * loader turns it into a global table of entries, and the vfile functions read from those. Opening
 * a path yields a pointer to its table entry, so every open of that path shares one read position.
 * Loading replaces the table, and only after the new file has been accepted. The reading tests
 * therefore load first, open second, and then follow the position through reads, seeks and scans.
 */
#include "data/archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/temp_dir.h"

namespace zarvo::data {
namespace {

// Takes the length from the string, so contents with zero bytes must be passed as a std::string
// with an explicit size.
std::vector<uint8_t> bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Lowest byte first: 1 becomes 1, 0, 0, 0.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A stored archive written by hand, so paths and flags can be what no packer writes.
std::vector<uint8_t> raw_archive(uint8_t flag, const std::vector<PackEntry>& entries) {
  std::vector<uint8_t> file{flag};
  put_u32(file, uint32_t(entries.size()));
  for (const PackEntry& e : entries) {
    file.push_back(0x5a);  // skipped byte: any value
    file.insert(file.end(), e.path.begin(), e.path.end());
    file.push_back(0);
    // Sixteen bytes the reader has to skip; the filler is not zero, so using them by mistake would
    // show.
    file.insert(file.end(), 16, 0xee);
    put_u32(file, uint32_t(e.bytes.size()));
  }
  // The contents follow the whole directory in the same order. No offsets are stored, so the
  // reader has to add up the sizes.
  for (const PackEntry& e : entries) file.insert(file.end(), e.bytes.begin(), e.bytes.end());
  return file;
}

// Runs `load` and checks that it throws a DemoError naming `file` and containing `problem`.
template <typename F>
void expect_error(F&& load, const std::string& file, const std::string& problem) {
  try {
    load();
    ADD_FAILURE() << "no error; expected " << file << ": " << problem;
  } catch (const core::DemoError& e) {
    // The file must match exactly, while the problem only has to contain the given text, so
    // wording around it may change.
    EXPECT_EQ(e.file(), file);
    EXPECT_NE(e.problem().find(problem), std::string::npos) << e.message();
    EXPECT_NE(e.exit_code(), 0);
  }
}

class ArchiveTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The hook of a test may refer to its local variables, which are gone by now, so it is removed
    // before anything else can call it.
    archive_set_open_hook(nullptr);
    archive_close();
  }
  void load(const std::vector<uint8_t>& file) { archive_load_bytes(file, "demo.dat"); }
};

// Covers text, an entry without contents, and a binary one of 12 bytes with zeros inside, which
// would be cut short if handled as a C string.
const std::vector<PackEntry> kSample = {
    {"Demo/Skrypt.txt", bytes("init set maxscenes 4 end_init")},
    {"Demo/empty.env", {}},
    {"Demo/Obj/cube.lwo", bytes(std::string("FORM\0\0\0\x04LWO2", 12))},
};

TEST_F(ArchiveTest, PackThenLoadGivesTheEntriesStoredAndCompressed) {
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "stored");
    const std::vector<uint8_t> file = archive_pack(kSample, compress);
    // The first byte tells the two forms apart: 'c' for compressed, anything else for stored.
    EXPECT_EQ(file[0] == 'c', compress);
    load(file);
    ASSERT_EQ(archive_entry_count(), 3);
    // The first start is taken as found; the loop then checks that each later entry begins where
    // the one before ended.
    uint32_t next_start = archive_entry(0).start;
    for (int i = 0; i < 3; ++i) {
      const ArchiveEntry& e = archive_entry(i);
      EXPECT_STREQ(e.name, kSample[i].path.c_str());
      EXPECT_EQ(e.start, next_start);  // contents follow each other with nothing between
      EXPECT_EQ(e.pos, e.start);
      next_start += e.size;
      VirtualFile f = vfile_open(kSample[i].path.c_str(), "rb");
      const std::span<const uint8_t> c = vfile_contents(f);
      EXPECT_EQ(std::vector<uint8_t>(c.begin(), c.end()), kSample[i].bytes);
    }
    archive_close();
    EXPECT_EQ(archive_entry_count(), 0);
  }
}

TEST_F(ArchiveTest, AnyFlagButCIsStoredAndNeverPartOfTheBody) {
  // The capital letter is there to show that the comparison with 'c' is exact.
  for (uint8_t flag : {uint8_t(0), uint8_t('C'), uint8_t(0xff)}) {
    load(raw_archive(flag, {{"a", bytes("xyz")}}));
    std::vector<char> out(4, 0);
    // Four bytes are requested of a three byte entry. The count of 3 and the text xyz show that
    // the flag was not taken for contents, and the spare zero ends the string.
    EXPECT_EQ(vfile_read(out.data(), 1, 4, vfile_open("a", "r")), 3u);
    EXPECT_STREQ(out.data(), "xyz");
  }
}

TEST_F(ArchiveTest, BackslashPathsDuplicatesAndNoEntries) {
  load(
      raw_archive(1, {{"Demo\\Skrypt.txt", bytes("first")}, {"Demo/Skrypt.txt", bytes("second")}}));
  VirtualFile f = vfile_open("Demo/Skrypt.txt", "r");
  // Loading turns backslashes into slashes, so both records end up with one path, and a lookup
  // returns the first.
  EXPECT_EQ(f, &archive_entry(0));
  EXPECT_STREQ(archive_entry(1).name, "Demo/Skrypt.txt");
  // The path asked for is not converted, and case matters, so neither of these spellings is found.
  expect_error([] { vfile_open("Demo\\Skrypt.txt", "r"); }, "Demo\\Skrypt.txt", "not in");
  expect_error([] { vfile_open("demo/skrypt.txt", "r"); }, "demo/skrypt.txt", "not in");

  // Loads over the previous archive without closing it; the old entries must be gone.
  load(raw_archive(1, {}));
  EXPECT_EQ(archive_entry_count(), 0);
  expect_error([] { vfile_open("Demo/Skrypt.txt", "r"); }, "Demo/Skrypt.txt", "not in the archive");
}

TEST_F(ArchiveTest, OpensShareOnePositionAndEveryOpenTicks) {
  int ticks = 0;
  archive_set_open_hook([&](int steps) { ticks += steps; });
  load(archive_pack(kSample, false));
  char buf[8] = {};
  EXPECT_EQ(vfile_read(buf, 1, 4, vfile_open("Demo/Skrypt.txt", "r")), 4u);
  // The second open does not rewind. The first read took init, so this one continues with the four
  // bytes after it.
  EXPECT_EQ(vfile_read(buf, 1, 4, vfile_open("Demo/Skrypt.txt", "rb")), 4u);
  EXPECT_EQ(std::string(buf, 4), " set");
  EXPECT_THROW(vfile_open("missing", "r"), core::DemoError);
  // Two opens that succeeded and one that threw. Loading the archive adds nothing.
  EXPECT_EQ(ticks, 3);  // found or not
  VirtualFile f = vfile_open("Demo/Skrypt.txt", "r");
  EXPECT_EQ(vfile_rewind(f), 0);
  EXPECT_EQ(f->pos, f->start);
}

TEST_F(ArchiveTest, ReadCountsBytesAndStopsAtTheEnd) {
  load(archive_pack({{"f", bytes("0123456789ABCDEF")}}, false));
  VirtualFile f = vfile_open("f", "r");
  char buf[32] = {};
  EXPECT_EQ(vfile_read(buf, 1, 6, f), 6u);
  // 16 - 6 = 10 bytes are left. fread would return 0 here, as not even one item of 14 bytes is
  // complete.
  EXPECT_EQ(vfile_read(buf, 14, 1, f), 10u);  // bytes, not items
  EXPECT_EQ(std::string(buf, 10), "6789ABCDEF");
  EXPECT_EQ(vfile_read(buf, 1, 1, f), 0u);
  EXPECT_EQ(f->pos, f->start + f->size);
  vfile_rewind(f);
  // The product of size and count does not fit size_t, so it must be limited to the remaining
  // bytes instead of wrapping. The buffer holds the 16 that can arrive.
  EXPECT_EQ(vfile_read(buf, size_t(-1), 2, f), 16u);  // an overflowing request reads what is left
}

TEST_F(ArchiveTest, SeekClampsToTheEntry) {
  // The entry in front gives f a start other than 0, so clamping to the archive instead of the
  // entry would be noticed.
  load(archive_pack({{"pad", bytes("pp")}, {"f", bytes("0123456789")}}, false));
  VirtualFile f = vfile_open("f", "r");
  struct Case {
    int32_t from;  // position before, relative to the entry start
    int32_t offset;
    int whence;
    uint32_t to;
    int result;
  };
  // Whence 0, 1 and 2 count from the start, the current position and the end. A target outside 0
  // to 10 is clamped and returns 1: from 3, an offset of -4 would be -1 and gives 0. An unknown
  // whence moves nothing and returns 0. The last two rows need arithmetic wider than 32 bits,
  // since 7 + INT32_MAX overflows.
  const Case cases[] = {
      {0, 4, 0, 4, 0},         {0, 10, 0, 10, 0},        {0, 11, 0, 10, 1}, {3, 2, 1, 5, 0},
      {3, -3, 1, 0, 0},        {3, -4, 1, 0, 1},         {0, -1, 0, 0, 1},  {5, 0, 2, 10, 0},
      {5, 5, 2, 10, 1},        {0, -10, 2, 0, 0},        {0, -11, 2, 0, 1}, {7, 100, 3, 7, 0},
      {7, INT32_MIN, 1, 0, 1}, {7, INT32_MAX, 1, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.offset << " " << c.whence);
    // Sets the position directly, so the case does not depend on an earlier seek.
    f->pos = f->start + uint32_t(c.from);
    EXPECT_EQ(vfile_seek(f, c.offset, c.whence), c.result);
    EXPECT_EQ(f->pos - f->start, c.to);
  }
}

TEST_F(ArchiveTest, ScansAndReadsContinueWhereTheOtherStopped) {
  // Scans and raw reads share one position, so each must leave it exactly behind what it consumed.
  // The text mixes numbers, words and control bytes to make an error of one byte visible.
  load(archive_pack({{"pad", bytes("12 34")}, {"f", bytes("12 abc 7:30:5 \x01\x02rest")}}, false));
  VirtualFile f = vfile_open("f", "r");
  int n = 0;
  EXPECT_EQ(vfile_scan(f, "%d", &n), 1);
  EXPECT_EQ(n, 12);
  char c = 0;
  EXPECT_EQ(vfile_read(&c, 1, 1, f), 1u);
  // The number scan stopped at the space without consuming it.
  EXPECT_EQ(c, ' ');
  char word[8] = {};
  EXPECT_EQ(vfile_scan(f, "%7s", word), 1);
  EXPECT_STREQ(word, "abc");
  int minutes = 0, seconds = 0, ms = 0;
  EXPECT_EQ(vfile_scan(f, "%d", &minutes), 1);
  EXPECT_EQ(vfile_scan(f, ":%d", &seconds), 1);
  EXPECT_EQ(vfile_scan(f, ":%d", &ms), 1);
  // 7 * 60000 + 30 * 1000 + 5 = 450005.
  EXPECT_EQ(minutes * 60000 + seconds * 1000 + ms, 450005);
  char raw[3] = {};
  EXPECT_EQ(vfile_read(raw, 1, 3, f), 3u);
  EXPECT_EQ(std::string(raw, 3), " \x01\x02");
  EXPECT_EQ(vfile_scan(f, "%7s", word), 1);
  EXPECT_STREQ(word, "rest");
  EXPECT_EQ(vfile_scan(f, "%7s", word), EOF);
  vfile_seek(f, 3, 0);
  EXPECT_EQ(vfile_scan(f, "%7s", word), 1);  // the kept stream follows a seek back
  EXPECT_STREQ(word, "abc");
}

// Numbers are read straight from the bytes where they are plain, and by the stream otherwise:
// either way each scan gives what scanf gives on the same text, value, result and position.
TEST_F(ArchiveTest, NumberScansGiveWhatScanfGives) {
  // Plain numbers stand next to the awkward ones: values past the int and float ranges, signs
  // without digits, cut exponents, hexadecimal, words, and text with nothing to convert.
  const char* texts[] = {"12 ",        " -7\n",      "+3",     "0",
                         "2147483647", "2147483648", "1.5",    "-0.25e-3",
                         "1e10",       ".5",         "1.",     "-0",
                         "3.4e39",     "1e-50",      "nan",    "-inf",
                         "0x10",       "1.5}",       "7:30",   "1e",
                         "1e+",        "abc",        "  \n ",  "",
                         "- 4",        "+-1",        "1.5e3x", "123456789012345678901234567890"};
  for (const char* text : texts) {
    // Each text is scanned as an int and as a float, once ending with the entry and once with more
    // text behind it, as stopping at the end and stopping at a character can take different paths.
    for (const auto& [format, after] :
         {std::pair{"%d", ""}, std::pair{"%f", ""}, std::pair{"%d", " |"}, std::pair{"%f", " |"}}) {
      const std::string body = std::string(text) + after;
      SCOPED_TRACE(std::string(format) + " on \"" + body + "\"");
      load(archive_pack({{"f", bytes(body)}}, false));
      VirtualFile f = vfile_open("f", "r");
      // Comparing bits instead of floats tells -0 from 0 and lets a NaN equal itself.
      union {
        int i;
        float f;
        uint32_t bits;
      } got{}, want{};
      // Both start from the same pattern, so a scan that fails has to leave its destination
      // untouched to match.
      got.bits = want.bits = 0xdeadbeef;
      int consumed = 0;
      // %n reports how many characters were consumed and does not count towards the result. It
      // goes only to sscanf, as vfile_scan refuses it.
      const std::string format_n = std::string(format) + "%n";
      const int want_result = std::sscanf(body.c_str(), format_n.c_str(), &want, &consumed);
      EXPECT_EQ(vfile_scan(f, format, &got), want_result);
      EXPECT_EQ(got.bits, want.bits);
      // After a failed conversion %n is not reached and consumed stays 0, so there is no position
      // to compare.
      if (want_result == 1) {
        EXPECT_EQ(f->pos - f->start, uint32_t(consumed));
      }
    }
  }
}

TEST_F(ArchiveTest, WordScansAreBoundedAndNameTheFile) {
  load(archive_pack({{"Demo/Skrypt.txt", bytes("  init\n1234567 12345678")}}, false));
  VirtualFile f = vfile_open("Demo/Skrypt.txt", "r");
  char word[8];
  EXPECT_TRUE(vfile_scan_word(f, word, sizeof word));
  EXPECT_STREQ(word, "init");
  // Seven characters and the terminator fill the 8 bytes; the next word has eight characters and
  // must be refused, not cut.
  EXPECT_TRUE(vfile_scan_word(f, word, sizeof word));  // exactly the capacity
  EXPECT_STREQ(word, "1234567");
  expect_error([&] { vfile_scan_word(f, word, sizeof word); }, "Demo/Skrypt.txt",
               "longer than 7 characters");
  // Moved by hand, so the check at the end does not depend on where the refused word left the
  // position.
  f->pos = f->start + f->size;
  EXPECT_FALSE(vfile_scan_word(f, word, sizeof word));

  // Refused are text conversions without a width, which could overrun the destination, and formats
  // with more than one conversion, for which there is only one pointer.
  const char* unsafe[] = {"%s", "%[a-z]", " %s", "%d %d", "%d%n"};
  for (const char* format : unsafe) {
    SCOPED_TRACE(format);
    vfile_rewind(f);
    EXPECT_THROW(vfile_scan(f, format, word), core::DemoError);
  }
  vfile_rewind(f);
  EXPECT_EQ(vfile_scan(f, "%*s", nullptr), 0);  // suppressed: no destination needed
  // The leading space in the format skips the line break after init, because %[ does not skip
  // white space by itself.
  EXPECT_EQ(vfile_scan(f, " %7[0-9]", word), 1);
  EXPECT_STREQ(word, "1234567");
  EXPECT_EQ(vfile_scan(f, "%%", nullptr), 0);
}

TEST_F(ArchiveTest, StdioCopyStartsAtThePositionAndOutlivesTheArchive) {
  load(archive_pack({{"img.tga", bytes(std::string("\0\1\2\3\4\5", 6))}}, true));
  VirtualFile f = vfile_open("img.tga", "rb");
  vfile_seek(f, 2, 0);
  std::FILE* s = vfile_stdio(f);
  ASSERT_NE(s, nullptr);
  // Closing first shows that the stream has its own bytes and does not point into the archive.
  archive_close();
  uint8_t out[8] = {};
  EXPECT_EQ(std::fread(out, 1, 8, s), 4u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[3], 5);
  // The stream holds the whole entry and merely began at offset 2, so after a rewind all 6 bytes
  // can be read, not just the last 4.
  std::rewind(s);
  EXPECT_EQ(std::fread(out, 1, 8, s), 6u);
  std::fclose(s);
}

TEST_F(ArchiveTest, MalformedArchivesNameTheArchiveAndTheProblem) {
  std::vector<uint8_t> good = archive_pack(kSample, false);
  std::vector<uint8_t> packed = archive_pack(kSample, true);
  // Overwrites the length field, four bytes behind the flag, and keeps the compressed stream as it
  // is.
  auto compressed_claiming = [&](uint32_t length) {
    std::vector<uint8_t> f = packed;
    for (int i = 0; i < 4; ++i) f[1 + i] = uint8_t(length >> (8 * i));
    return f;
  };
  std::vector<uint8_t> corrupt = packed;
  // Byte 8 lies behind the flag and the length, which take bytes 0 to 4, and so inside the
  // compressed stream.
  corrupt[8] ^= 0xff;
  std::vector<uint8_t> many = good;
  // Changes the low byte of the entry count from 3 to 200, more records than the file can hold.
  many[1] = 200;
  std::vector<uint8_t> unterminated = raw_archive(0, {});
  // Claims one record, then supplies the skipped byte and a path that runs to the end of the file
  // without its zero.
  unterminated[1] = 1;
  unterminated.insert(unterminated.end(), {0, 'a', 'b', 'c'});
  std::vector<uint8_t> no_size = raw_archive(0, {{"a", {}}});
  // The entry has no contents, so the file ends with its size field, and this removes two of the
  // four bytes.
  no_size.resize(no_size.size() - 2);
  std::vector<uint8_t> oversized = raw_archive(0, {{"a", bytes("abc")}, {"b", bytes("de")}});
  // Entry b claims two bytes, but only one remains after a has taken its three.
  oversized.pop_back();
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* problem;
  };
  // The compressed body is the stored archive without its flag, good.size() - 1 bytes. Claiming
  // good.size() is thus one too many and good.size() - 3 two too few.
  const Case cases[] = {
      {"empty file", {}, "empty"},
      {"stored, no count", {0, 1, 0}, "no entry count"},
      {"compressed header cut", {'c', 1, 0}, "compressed header"},
      {"inflated shorter than declared", compressed_claiming(uint32_t(good.size())), "inflate"},
      {"inflated longer than declared", compressed_claiming(uint32_t(good.size() - 3)), "inflate"},
      {"declared length impossible", compressed_claiming(0xffffffffu), "declared length"},
      {"compressed stream damaged", corrupt, "inflate"},
      {"compressed stream truncated", std::vector<uint8_t>(packed.begin(), packed.end() - 6),
       "inflate"},
      {"more records than bytes", many, "directory"},
      {"path without terminator", unterminated, "directory"},
      {"record without size", no_size, "directory"},
      {"entry sizes past the body", oversized, "\"b\" runs past"},
      {"path of 256 characters", raw_archive(0, {{std::string(256, 'p'), {}}}), "256 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_error([&] { load(c.file); }, "demo.dat", c.problem);
  }
  // 255 characters and the terminator make 256 bytes, one character below the case refused above.
  load(raw_archive(0, {{std::string(255, 'p'), bytes("ok")}}));  // the longest path that fits
  EXPECT_EQ(std::strlen(archive_entry(0).name), 255u);
}

TEST_F(ArchiveTest, AFailedLoadKeepsTheArchiveBefore) {
  load(archive_pack(kSample, false));
  // A flag and a cut entry count. The loader must finish its checks before it replaces the table.
  EXPECT_THROW(load({0, 1}), core::DemoError);
  EXPECT_EQ(archive_entry_count(), 3);
}

TEST_F(ArchiveTest, LoadFromDiskNamesAMissingFile) {
  expect_error([] { archive_load("no-such-dir/demo.dat"); }, "no-such-dir/demo.dat", "cannot open");
  const test::TempDir dir("zarvo_archive");
  // An existing folder gets a message of its own instead of the one for a missing file.
  expect_error([&] { archive_load(dir.path().string()); }, dir.path().string(), "folder");
  const std::string path = (dir / "demo.dat").string();
  const std::vector<uint8_t> file = archive_pack(kSample, true);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // archive_load opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  archive_load(path);
  EXPECT_EQ(archive_entry_count(), 3);
}

TEST(ArchivePack, RefusesPathsThatCannotBeRead) {
  expect_error(
      [] {
        archive_pack({{std::string(256, 'x'), {}}}, false);
      },
      std::string(256, 'x'), "256 characters");
  // The zero inside would end the path early for the reader, which would find an entry named a.
  EXPECT_THROW(archive_pack({{std::string("a\0b", 3), {}}}, false), core::DemoError);
  const std::vector<uint8_t> file = archive_pack({{"ab", bytes("Z")}}, false);
  // flag, count, skipped byte, path, terminator, 16 zero bytes, size, contents
  std::vector<uint8_t> expected = {0, 1, 0, 0, 0, 0, 'a', 'b', 0};
  // Spells out the stored layout byte by byte, so a change that packer and loader made together
  // would still be caught here.
  expected.insert(expected.end(), 16, 0);
  expected.insert(expected.end(), {1, 0, 0, 0, 'Z'});
  EXPECT_EQ(file, expected);
}

}  // namespace
}  // namespace zarvo::data
