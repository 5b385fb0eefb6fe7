#include "support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace zarvo::test {

TempDir::TempDir(const std::string& prefix) {
  std::string name = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) {
    // A test cannot go on without its folder; the message says where it was to be.
    throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + name);
  }
  path_ = name;
}

TempDir::~TempDir() {
  if (std::getenv("ZARVO_KEEP") != nullptr) {
    std::fprintf(stderr, "kept %s\n", path_.c_str());
    return;
  }
  std::error_code ignored;  // a destructor must not throw; a leftover folder is only untidy
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zarvo::test
