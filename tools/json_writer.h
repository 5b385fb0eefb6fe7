// A writer of one-line JSON objects for the `inspect` readers. Tool time only.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace zarvo::tools {

// Appends values to `out`, putting the commas in: key() before each member, open()/close() around
// arrays and objects.
class JsonWriter {
 public:
  std::string out;

  void key(const char* name) {
    comma();
    quoted(name);
    out += ':';
    fresh_ = true;
  }
  void open(char bracket) {
    comma();
    out += bracket;
    fresh_ = true;
  }
  void close(char bracket) {
    out += bracket;
    fresh_ = false;
  }
  void text(std::string_view s) {
    comma();
    quoted(s);
    fresh_ = false;
  }
  // The shortest text that reads back as the same float; JSON has no NaN or infinity.
  void number(float v) {
    comma();
    if (!std::isfinite(v)) {
      out += "null";
    } else {
      char buffer[32];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
      out.append(buffer, result.ptr);
    }
    fresh_ = false;
  }
  void integer(long long v) { raw(std::to_string(v)); }
  void boolean(bool v) { raw(v ? "true" : "false"); }
  void null() { raw("null"); }
  void numbers(const float* v, int count) {
    open('[');
    for (int i = 0; i < count; ++i) number(v[i]);
    close(']');
  }

 private:
  void raw(const std::string& s) {
    comma();
    out += s;
    fresh_ = false;
  }
  void comma() {
    if (!fresh_ && !out.empty()) out += ',';
    fresh_ = false;
  }
  // Bytes beyond ASCII become escapes of their Latin-1 code points, so that any name a file holds
  // still gives valid JSON.
  void quoted(std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += char(c);
      } else if (c < 0x20 || c >= 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out += escape;
      } else {
        out += char(c);
      }
    }
    out += '"';
  }
  bool fresh_ = true;
};

}  // namespace zarvo::tools
