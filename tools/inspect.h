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
// The image's kind, width, height and bits, and the order of its decoded rows ("bottom-up",
// "top-down", or for TGA "stored" and "stored-reversed") and channels ("single", "bgr", "bgra",
// "rgb", "rgba").
// `pixels`, when given, receives the decoded buffer exactly as the decoder delivers it. A
// decoder failure throws core::DemoError with the quoted message.
std::string inspect_image_json(const std::string& path, const std::vector<uint8_t>& bytes,
                               std::vector<uint8_t>* pixels);
// The clip script's textures and envelopes (path and alias, in load order) and its clips, whose
// textures and envelopes are indices into those lists (null where an alias named none). The files
// it names are not read.
std::string inspect_clip_script_json(const std::string& path, const std::vector<uint8_t>& bytes);
// Whether `path` names a clip script: its name ends in "ClipScript.txt" (any case).
bool inspect_is_clip_script_path(const std::string& path);
// Writes a decoded buffer to `file` byte for byte; throws core::DemoError naming it on failure.
void inspect_write_dump(const std::string& file, const std::vector<uint8_t>& pixels);
// Whether `path` names an image by its extension (".bmp", ".tga", ".png", ".jpg", ".jpeg", any
// case).
bool inspect_is_image_path(const std::string& path);

}  // namespace zarvo::tools
