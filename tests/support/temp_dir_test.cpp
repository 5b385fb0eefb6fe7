// Per-test temporary folders: private to this run, in the folder TMPDIR names, gone at the end.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/scoped_env.h"

namespace zarvo::test {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, EachIsNewPrivateAndInTmpdir) {
  const TempDir outer("zarvo_outer");
  const ScopedEnv tmpdir("TMPDIR", outer.path().string());
  const TempDir a("same"), b("same");
  EXPECT_NE(a.path(), b.path());
  for (const TempDir* d : {&a, &b}) {
    EXPECT_EQ(d->path().parent_path(), outer.path());
    EXPECT_EQ(d->path().filename().string().rfind("same_", 0), 0u) << d->path();
    ASSERT_TRUE(fs::is_directory(d->path()));
    EXPECT_TRUE(fs::is_empty(d->path()));
    // Only its owner may enter it, so no other user can read or plant files in it.
    EXPECT_EQ(fs::status(d->path()).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

TEST(TempDir, RemovedWithItsContentsUnlessKept) {
  fs::path gone, kept;
  {
    const TempDir d("zarvo_removed");
    gone = d.path();
    fs::create_directories(d / "a/b");
    std::ofstream(d / "a/b/c.txt") << "x";
  }
  EXPECT_FALSE(fs::exists(gone));
  {
    const ScopedEnv keep("ZARVO_KEEP", "1");
    const TempDir d("zarvo_kept");
    kept = d.path();
  }
  EXPECT_TRUE(fs::is_directory(kept));
  fs::remove_all(kept);
}

}  // namespace
}  // namespace zarvo::test
