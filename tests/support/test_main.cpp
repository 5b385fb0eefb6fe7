// The main of every test binary. A subsystem's test files share one binary, so that it is compiled
// and linked once, while CTest keeps one entry per test file: --zarvo_file=NAME runs only the cases
// defined in the source file NAME (within --gtest_filter, when given). A run in which cases were
// skipped and none failed ends with kSkipped, which CTest reports as a skipped test rather than a
// pass, so a run without the shared test data, or without a tool a case needs, says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kSkipped = 77;  // CTest's SKIP_RETURN_CODE of the entries made by zarvo_add_tests
constexpr std::string_view kFileFlag = "--zarvo_file=";

// gtest's wildcard match: '*' any run of characters, '?' any one character.
bool glob_match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool any_matches(std::string_view patterns, std::string_view name) {
  while (true) {
    const size_t colon = patterns.find(':');
    if (glob_match(patterns.substr(0, colon), name)) return true;
    if (colon == std::string_view::npos) return false;
    patterns.remove_prefix(colon + 1);
  }
}

// gtest's filter: positive patterns, then optionally '-' and negative ones, each list
// ':'-separated.
bool filter_accepts(std::string_view filter, std::string_view name) {
  const size_t dash = filter.find('-');
  const std::string_view positive = filter.substr(0, dash);
  if (!any_matches(positive.empty() ? "*" : positive, name)) return false;
  return dash == std::string_view::npos || !any_matches(filter.substr(dash + 1), name);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kFileFlag)) {
      file = arg.substr(kFileFlag.size());
    } else {
      std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
      return 2;
    }
  }

  if (!file.empty()) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const std::string filter = GTEST_FLAG_GET(filter);
    std::string selected;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
      const testing::TestSuite& suite = *unit.GetTestSuite(s);
      for (int t = 0; t < suite.total_test_count(); ++t) {
        const testing::TestInfo& info = *suite.GetTestInfo(t);
        const std::string name = std::string(info.test_suite_name()) + "." + info.name();
        if (std::filesystem::path(info.file()).filename() == file && filter_accepts(filter, name)) {
          selected += (selected.empty() ? "" : ":") + name;
        }
      }
    }
    // An entry that selects nothing would pass without testing anything: a renamed file or case.
    if (selected.empty()) {
      std::fprintf(stderr, "%s: no test case of %s matches the filter \"%s\"\n", argv[0],
                   file.c_str(), filter.c_str());
      return 1;
    }
    GTEST_FLAG_SET(filter, selected);
  }

  const int result = RUN_ALL_TESTS();
  if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return kSkipped;
  return result;
}
