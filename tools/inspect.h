// The readers behind `zarvo-tool inspect`: each turns one file into one line of JSON, so that
// what a reader made of a file can be checked outside the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo::tools {

// Each returns one JSON object without a trailing newline, describing the file whose bytes are
// given (`path` is its name on disk, printed as "file"). A file the reader refuses throws
// core::DemoError with the reader's message.
std::string inspect_object_json(const std::string& path, const std::vector<uint8_t>& bytes);
std::string inspect_scene_json(const std::string& path, const std::vector<uint8_t>& bytes);
std::string inspect_envelope_json(const std::string& path, const std::vector<uint8_t>& bytes,
                                  const std::vector<float>& times_seconds);

}  // namespace zarvo::tools
