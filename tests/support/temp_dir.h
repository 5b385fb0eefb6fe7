// A temporary folder of one test: made with mkdtemp in the system's temporary folder ($TMPDIR, else
// /tmp), so no other run, of this user or another, can own, share or have left it behind; removed
// with everything in it when the test ends (kept, and its path printed, when ZARVO_KEEP is set).
#pragma once

#include <filesystem>
#include <string>

namespace zarvo::test {

class TempDir {
 public:
  // `prefix` starts the folder's name, so a kept folder says which test made it.
  explicit TempDir(const std::string& prefix = "zarvo_test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace zarvo::test
