// Runs the built zarvo-tool on folders and archives made here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "content/image_writer.h"
#include "data/archive.h"
#include "support/archive_fixture.h"
#include "support/picture.h"
#include "support/temp_dir.h"

namespace zarvo::tools {
namespace {

namespace fs = std::filesystem;

// Result of one run of the built tool. `code` is the exit status, or 128 plus the signal number if
// the process was killed, or -1 if it could not be started.
struct ToolRun {
  int code;
  std::string output;  // stdout and stderr
};

// Wraps `s` in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so a'b becomes 'a'\''b'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the tool through the shell that popen starts. Quoting keeps an argument with spaces in one
// piece, and the redirection puts error messages into the same pipe as the normal output.
ToolRun tool(const std::vector<std::string>& args) {
  std::string command = quote(ZARVO_TOOL);
  for (const std::string& a : args) command += " " + quote(a);
  command += " 2>&1";
  // The -1 stays if popen fails, and matches none of the codes 0, 1 and 2 that the tests expect.
  ToolRun run{-1, {}};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
  // The pipe has been read to its end by now, so the tool cannot be stuck on a full pipe while
  // pclose waits for it. A signal is reported the way shells do it: signal 11 gives 139.
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Creates the missing parent folders first, since opening a stream does not. The stream is a
// temporary, closed at the end of the statement, so the bytes are in the file before a tool run
// looks for them.
void write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every regular file below `dir`, by its generic relative path.
std::map<std::string, std::vector<uint8_t>> tree(const fs::path& dir) {
  // A sorted map, so comparing two trees does not depend on the order in which the folder is
  // walked.
  std::map<std::string, std::vector<uint8_t>> out;
  // The directory iterator would throw on a missing folder. An empty map therefore means no folder
  // or no files in it; empty subfolders leave no trace either.
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file())
      out[fs::relative(e.path(), dir).generic_string()] = test::read_file(e.path());
  }
  return out;
}

// Gives a test its own temporary folder, named after the test. `root_` is initialised from
// `temp_`, so `temp_` has to be declared first.
class ToolArchiveTest : public ::testing::Test {
 protected:
  test::TempDir temp_{std::string("zarvo_tool_archive_") +
                      testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path root_ = temp_.path();
};

TEST_F(ToolArchiveTest, PackListUnpackRoundTrip) {
  // 70000 bytes is more than a 16-bit size can count (65535).
  std::vector<uint8_t> binary(70000);
  // i * 7 alone would repeat after 256 bytes. Adding i / 251 breaks that: byte 0 is 0, but byte
  // 256 is 1792 + 1, which is 1 modulo 256, so a shifted or swapped block shows up in the
  // comparison.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = uint8_t(i * 7 + i / 251);
  const std::map<std::string, std::vector<uint8_t>> files = {
      {"Demo/Skrypt.txt", {'i', 'n', 'i', 't'}},
      {"Demo/Obj/b.lwo", binary},
      {"Demo/Obj/a b.lwo", {0, 0, 0}},
      {"Demo/empty.env", {}},
      {"Z.txt", {'z'}},
  };
  for (const auto& [path, bytes] : files) write(root_ / "in" / path, bytes);

  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "stored");
    const fs::path archive = root_ / (compress ? "c.dat" : "s.dat");
    std::vector<std::string> args = {"pack", (root_ / "in").string(), archive.string()};
    if (compress) args.push_back("--compress");
    ToolRun r = tool(args);
    ASSERT_EQ(r.code, 0) << r.output;
    // A compressed archive begins with the byte 'c'; a stored one must begin with something else.
    EXPECT_EQ(test::read_file(archive)[0] == 'c', compress);

    r = tool({"list", archive.string()});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output,
              "3 Demo/Obj/a b.lwo\n70000 Demo/Obj/b.lwo\n4 Demo/Skrypt.txt\n0 Demo/empty.env\n"
              "1 Z.txt\n");  // sorted byte by byte: upper case before lower

    // Neither `out-c` or `out-s` nor the `new` inside it exists yet, so unpacking has to create
    // both levels.
    const fs::path out = root_ / (compress ? "out-c" : "out-s") / "new";
    r = tool({"unpack", archive.string(), out.string()});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(tree(out), files);

    // The player reads what the tool wrote.
    data::archive_load(archive.string());
    // The span does not own its bytes, so they are compared before the archive is closed.
    const std::span<const uint8_t> got =
        data::vfile_contents(data::vfile_open("Demo/Obj/b.lwo", "rb"));
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), binary);
    data::archive_close();
  }
}

TEST_F(ToolArchiveTest, UnpackNeverWritesOutsideTheFolder) {
  // The first four lead out of the folder, one of them with backslashes as separators. The last
  // three would stay inside, but are refused as well: an empty part, a dot part and a trailing
  // slash.
  const char* unsafe[] = {"../escaped.txt",
                          "/tmp/absolute.txt",
                          "a/../../escaped.txt",
                          "a\\..\\..\\escaped.txt",
                          "a//b",
                          "./a",
                          "a/"};
  for (const char* path : unsafe) {
    SCOPED_TRACE(path);
    const fs::path archive = root_ / "bad.dat";
    // Packed through the library, because a folder on disk could not supply these names. The good
    // entry comes first, so an unpacker that checked paths while writing would leave ok.txt
    // behind.
    write(archive, data::archive_pack({{"ok.txt", {'1'}}, {path, {'x'}}}, false));
    // Two levels below `root_`, so a file that climbs out by one or two levels still lands where
    // the checks below look. From here, both ../escaped.txt and a/../../escaped.txt mean
    // deep/escaped.txt.
    const fs::path out = root_ / "deep" / "out";
    const ToolRun r = tool({"unpack", archive.string(), out.string()});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("refusing"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(archive.string()), std::string::npos) << r.output;
    EXPECT_TRUE(tree(root_ / "deep").empty());  // refused before anything was written
    EXPECT_FALSE(fs::exists(root_ / "deep" / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
  }

  // A link inside the folder does not lead the archive out of it.
  fs::create_directories(root_ / "link-out" / "dest");
  // `up` points back at `root_`, so up/escaped.txt looks harmless as text and yet resolves to
  // `root_`/escaped.txt. Checking the path's spelling is not enough; the link on disk has to be
  // followed.
  fs::create_directory_symlink(root_, root_ / "link-out" / "dest" / "up");
  write(root_ / "link.dat", data::archive_pack({{"up/escaped.txt", {'x'}}}, false));
  const ToolRun r =
      tool({"unpack", (root_ / "link.dat").string(), (root_ / "link-out" / "dest").string()});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.output.find("outside"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
}

// A link is packed under its own place in the folder, whatever it points at, so the archive
// unpacks again; a link the packer cannot follow to a file stops it, naming the link.
TEST_F(ToolArchiveTest, PackNamesLinksByTheirPlaceAndStopsAtLinksToNoFile) {
  write(root_ / "outside.txt", {'o'});
  write(root_ / "in" / "Demo" / "real.txt", {'r'});
  fs::create_symlink(root_ / "outside.txt", root_ / "in" / "host");
  // A relative target is resolved from the link's own folder, here in/Demo, not from the working
  // directory.
  fs::create_symlink("real.txt", root_ / "in" / "Demo" / "alias");
  const fs::path archive = root_ / "links.dat";
  ToolRun r = tool({"pack", (root_ / "in").string(), archive.string()});
  ASSERT_EQ(r.code, 0) << r.output;
  r = tool({"list", archive.string()});
  EXPECT_EQ(r.output, "1 Demo/alias\n1 Demo/real.txt\n1 host\n");
  r = tool({"unpack", archive.string(), (root_ / "out").string()});
  ASSERT_EQ(r.code, 0) << r.output;
  // Links come back with the contents of their targets: `host` holds the 'o' of a file that lies
  // outside the packed folder.
  const std::map<std::string, std::vector<uint8_t>> expected = {
      {"Demo/alias", {'r'}}, {"Demo/real.txt", {'r'}}, {"host", {'o'}}};
  EXPECT_EQ(tree(root_ / "out"), expected);

  struct Case {
    const char* name;
    fs::path target;
    bool folder;
    const char* problem;
  };
  fs::create_directories(root_ / "elsewhere");
  // A link may be created before its target exists, which gives `gone`. `loop` names itself as its
  // target, so following it ends in an error, not in a missing file.
  const Case refused[] = {
      {"gone", root_ / "missing.txt", false, "which does not exist"},
      {"loop", "loop", false, "which cannot be followed"},
      {"sub", root_ / "elsewhere", true, "is a link to the folder"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root_ / (std::string("bad-") + c.name);
    // An ordinary file beside the link, so that the folder has something to pack and the failure
    // comes from the link.
    write(dir / "a.txt", {'a'});
    if (c.folder) {
      fs::create_directory_symlink(c.target, dir / c.name);
    } else {
      fs::create_symlink(c.target, dir / c.name);
    }
    const fs::path out = root_ / (std::string(c.name) + ".dat");
    r = tool({"pack", dir.string(), out.string()});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find((dir / c.name).string() + ": is a link to"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(c.problem), std::string::npos) << r.output;
    // A refused pack must leave no archive behind, not even a partial one.
    EXPECT_FALSE(fs::exists(out));
  }
}

// Backslashes are turned into slashes on unpacking, so the first two entries name the same file.
// The first one's '1' has to survive, and the repeat is not an error: the exit code stays 0.
TEST_F(ToolArchiveTest, UnpackWritesTheFirstOfDuplicatePaths) {
  write(root_ / "dup.dat",
        data::archive_pack({{"Demo\\a.txt", {'1'}}, {"Demo/a.txt", {'2'}}, {"b", {'3'}}}, false));
  const ToolRun r = tool({"unpack", (root_ / "dup.dat").string(), (root_ / "out").string()});
  ASSERT_EQ(r.code, 0) << r.output;
  const std::map<std::string, std::vector<uint8_t>> expected = {{"Demo/a.txt", {'1'}},
                                                                {"b", {'3'}}};
  EXPECT_EQ(tree(root_ / "out"), expected);
}

TEST_F(ToolArchiveTest, HelpUsageAndFailures) {
  // Starts with 'c' like a compressed archive, but ends after eight bytes; `list` reports it as
  // truncated.
  write(root_ / "trunc.dat", {'c', 0xff, 0xff, 0, 0, 1, 2, 3});
  write(root_ / "file", {'x'});
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string output;  // a piece of what is printed
  };
  // The codes form a rule: 0 for success and for help, 2 for a wrong command line, 1 for a
  // well-formed command that fails on its files. Help after a command wins over the check for
  // missing arguments: "pack --help" gives 0, "pack only-one" gives 2.
  const Case cases[] = {
      {{"--help"}, 0, "unpack"},
      {{"pack", "--help"}, 0, "usage: zarvo-tool pack DIR OUT [--compress]"},
      {{"list", "--help"}, 0, "usage: zarvo-tool list ARCHIVE"},
      {{"unpack", "--help"}, 0, "usage: zarvo-tool unpack ARCHIVE DIR"},
      {{}, 2, "usage"},
      {{"--version"}, 0, "zarvo-tool " ZARVO_VERSION "\n"},
      {{"bogus"}, 2, "unknown command \"bogus\"\nTry 'zarvo-tool --help' for more information.\n"},
      {{"pack", "only-one"}, 2, "usage: zarvo-tool pack"},
      {{"list"}, 2, "usage: zarvo-tool list"},
      {{"unpack", "a"}, 2, "usage: zarvo-tool unpack"},
      {{"pack", (root_ / "missing").string(), (root_ / "x.dat").string()}, 1, "not a folder"},
      {{"list", (root_ / "missing.dat").string()}, 1, "missing.dat: cannot open"},
      {{"list", (root_ / "trunc.dat").string()}, 1, "trunc.dat: truncated"},
      {{"unpack", (root_ / "trunc.dat").string(), (root_ / "o").string()}, 1, "trunc.dat"},
      {{"pack", (root_ / "file").string(), (root_ / "x.dat").string()}, 1, "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const ToolRun r = tool(c.args);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
  }
}

TEST_F(ToolArchiveTest, PackRefusesPathsThePlayerCannotHoldAndSkipsItsOwnOutput) {
  write(root_ / "in" / "a.txt", {'a'});
  // The archive is written into the folder it packs, twice: the second run must not pack the first.
  ASSERT_EQ(tool({"pack", (root_ / "in").string(), (root_ / "in" / "self.dat").string()}).code, 0);
  ToolRun r = tool({"pack", (root_ / "in").string(), (root_ / "in" / "self.dat").string()});
  ASSERT_EQ(r.code, 0) << r.output;
  r = tool({"list", (root_ / "in" / "self.dat").string()});
  EXPECT_EQ(r.output, "1 a.txt\n");

  // The path inside the archive is 200 + 1 + 60 = 261 characters, counting the slash. Both names
  // stay under the 255 bytes that common file systems allow for one name, so the file itself can
  // be created.
  write(root_ / "long" / std::string(200, 'd') / std::string(60, 'f'), {'x'});
  r = tool({"pack", (root_ / "long").string(), (root_ / "long.dat").string()});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.output.find("261 characters"), std::string::npos) << r.output;
}

// A contact sheet: the pictures in rows of the given columns, each at its place inside a dark
// gutter; a picture of another size, or one that is not PNG, is refused by name.
TEST_F(ToolArchiveTest, MontageLaysPicturesOutInRows) {
  // The sheet to write, then the number of columns; the loop appends the three pictures.
  std::vector<std::string> args = {(root_ / "sheet.png").string(), "2"};
  for (int i = 0; i < 3; ++i) {
    // Flat greys of 60, 120 and 180, so one sample tells which picture lies at a place.
    const std::vector<uint8_t> rgb(3 * 2 * 3, static_cast<uint8_t>(60 * (i + 1)));
    const fs::path p = root_ / ("f" + std::to_string(i) + ".png");
    std::string error;
    ASSERT_TRUE(content::png_write_file(p.string(), rgb.data(), 3, 2, 3, &error)) << error;
    args.push_back(p.string());
  }
  ToolRun r = tool({"montage", args[0], args[1], args[2], args[3], args[4]});
  ASSERT_EQ(r.code, 0) << r.output;
  const test::Picture sheet = test::read_png(root_ / "sheet.png");
  // A cell is the picture plus a gutter of 4, and one more gutter closes the row: 2 * 7 + 4 = 18
  // wide, 2 * 6 + 4 = 16 high. Column c starts at x = 4 + 7c and row r at y = 4 + 6r, so the
  // second picture begins at x = 11 and the third at y = 10.
  ASSERT_EQ(sheet.width, 2 * (3 + 4) + 4);
  ASSERT_EQ(sheet.height, 2 * (2 + 4) + 4);
  EXPECT_EQ(sheet.at(4, 4)[0], 60);    // first row, first column
  EXPECT_EQ(sheet.at(11, 5)[0], 120);  // first row, second column
  EXPECT_EQ(sheet.at(6, 10)[0], 180);  // second row
  EXPECT_EQ(sheet.at(13, 10)[0], 16);  // no fourth picture: gutter colour
  EXPECT_EQ(sheet.at(3, 3)[0], 16);    // the gutter

  const std::vector<uint8_t> wide(4 * 2 * 3, 1);
  std::string error;
  ASSERT_TRUE(content::png_write_file((root_ / "wide.png").string(), wide.data(), 4, 2, 3, &error));
  r = tool({"montage", args[0], "2", args[2], (root_ / "wide.png").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("wide.png: 4x2, not the first picture's 3x2"), std::string::npos)
      << r.output;
  write(root_ / "text.png", {'n', 'o'});
  r = tool({"montage", args[0], "2", (root_ / "text.png").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("text.png"), std::string::npos) << r.output;
  // Zero columns counts as a wrong command line, hence 2, unlike the unusable pictures above,
  // which give 1.
  EXPECT_EQ(tool({"montage", args[0], "0", args[2]}).code, 2);
}

}  // namespace
}  // namespace zarvo::tools
