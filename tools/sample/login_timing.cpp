// The sample's typed login.
#include "tools/sample/login_timing.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace zarvo::tools::sample {

namespace {

// One stretch of the session: printed by the machine (a burst, 1 ms a character) or typed by the
// diver (about 32 ms a key, unevenly), then a pause before the next.
struct Part {
  const char* text;
  bool typed;
  int32_t pause_ms;
};

// Characters 10 to 14 are the terminal's number, which the player replaces with digits of its
// own on every run.
constexpr Part kSession[] = {
    {"Terminal #48213 on DEEPNET relay\n", false, 30},
    {"Station ABYSS-7, depth 4120 m\n", false, 20},
    {"Hull pressure ........ 412 bar\n", false, 15},
    {"Oxygen reserve ....... 97 %\n", false, 15},
    {"Sonar array .......... ONLINE\n", false, 15},
    {"Ballast pumps ........ ONLINE\n", false, 15},
    {"Water outside ........ 2.1 C\n\n", false, 60},
    {"login: ", false, 75},
    {"diver", true, 40},
    {"\npassword: ", false, 75},
    {"********", true, 60},
    {"\nLast login: Tue 03:12 from buoy 2\n", false, 20},
    {"Welcome back, diver.\n", false, 20},
    {"You have 1 new message: SURFACE\n\n", false, 40},
    {"diver@abyss:~$ ", false, 60},
    {"cat message", true, 40},
    {"\nWhale song heard near the trench.\n", false, 20},
    {"Take the lights. Good luck.\n", false, 30},
    {"diver@abyss:~$ ", false, 50},
    {"dive --trench", true, 40},
    {"\nFlooding lock ... hatch sealed\n", false, 30},
    {"Lights on. Descending to 6000 m\n", false, 30},
    {"diver@abyss:~$", false, 0},
};

constexpr int32_t kFirstMs = 150;

struct Entry {
  int32_t due;
  char ch;
};

std::vector<Entry> entries() {
  std::vector<Entry> out;
  int32_t t = kFirstMs;
  uint32_t key = 0;
  for (const Part& p : kSession) {
    for (const char* c = p.text; *c != '\0'; ++c) {
      if (p.typed) {
        // Between 24 and 40 ms a key, in an uneven but fixed rhythm.
        t += 24 + int32_t((key * 7919u) % 17u);
        ++key;
      } else {
        t += 1;
      }
      out.push_back({t, *c});
    }
    t += p.pause_ms;
  }
  if (out.size() != size_t{kLoginEntries}) {
    throw std::logic_error("the sample's login session has " + std::to_string(out.size()) +
                           " characters, not " + std::to_string(kLoginEntries));
  }
  return out;
}

}  // namespace

int login_line_at(int32_t ms) {
  int line = 0;
  for (const Entry& e : entries()) {
    if (e.due >= ms) break;
    if (e.ch == '\n') ++line;
  }
  return line;
}

std::string login_session() {
  std::string s;
  for (const Entry& e : entries()) s += e.ch;
  return s;
}

std::string login_timing_text() {
  std::string out;
  for (const Entry& e : entries()) {
    out += std::to_string(e.due / 60000) + ":" + std::to_string(e.due / 1000 % 60) + ":" +
           std::to_string(e.due % 1000) + "\t\t'" + e.ch + "'\n";
  }
  return out;
}

}  // namespace zarvo::tools::sample
