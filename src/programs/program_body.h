// Text of a program under generation, before it goes to the program assembly: the generators of
// this folder build their bodies here at load time so that the caches can compare whole texts.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace zarvo::programs {

class ProgramBody {
 public:
  void add(const char* text) { text_ += text; }

  // Formats one piece the way the assembly's callers do: into a 1024-byte line first.
  [[gnu::format(printf, 2, 3)]] void addf(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text_ += line;
  }

  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace zarvo::programs
