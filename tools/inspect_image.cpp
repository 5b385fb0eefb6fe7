// `zarvo-tool inspect` for images: what the player's decoders make of one file.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "content/image.h"
#include "content/texture.h"
#include "core/error.h"
#include "data/archive.h"
#include "tools/inspect.h"

namespace zarvo::tools {

namespace {

// Quotes and backslashes get a backslash in front, and control characters become a four-digit
// escape, so a newline ends in 000a. Other bytes pass through unchanged. Reading them as unsigned
// char keeps bytes from 0x80 up from looking negative and falling into the control branch.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      // The escape takes six characters and a terminating zero, which fits in eight.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Turns the decoders' reported failures into a stop while it lives.
class FailureCatcher {
 public:
  // The hook holds a pointer to this object, which is why copying is deleted and why the
  // destructor must remove the hook. Each report overwrites the previous one, so the last message
  // is kept.
  FailureCatcher() {
    content::image_set_failure_hook(
        [this](const std::string&, const std::string& message) { message_ = message; });
  }
  // Installs an empty hook; whatever hook was set before the catcher is not restored.
  ~FailureCatcher() { content::image_set_failure_hook({}); }
  FailureCatcher(const FailureCatcher&) = delete;
  FailureCatcher& operator=(const FailureCatcher&) = delete;
  const std::optional<std::string>& message() const { return message_; }

 private:
  std::optional<std::string> message_;
};

}  // namespace

bool inspect_is_image_path(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* extension : {".bmp", ".tga", ".png", ".jpg", ".jpeg"}) {
    const std::string e = extension;
    // The length test comes first because the unsigned subtraction would wrap for a path shorter
    // than the extension.
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

void inspect_write_dump(const std::string& file, const std::vector<uint8_t>& pixels) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr)
    throw core::DemoError(file, std::string("cannot write: ") + std::strerror(errno));
  // The result is kept rather than thrown on at once, so that the file is closed even after a
  // short write. Closing can fail too, when buffered bytes are flushed, so both results count. An
  // empty buffer writes zero of zero bytes and succeeds.
  const bool written = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  if (std::fclose(out) != 0 || !written) throw core::DemoError(file, "cannot write the dump");
}

std::string inspect_image_json(const std::string& path, const std::vector<uint8_t>& bytes,
                               std::vector<uint8_t>* pixels) {
  // The decoders read virtual files, so the image becomes the one entry of an archive.
  data::archive_load_bytes(data::archive_pack({{path, bytes}}, false), path);
  // Must be in place before decoding starts and live until its message has been read below.
  FailureCatcher catcher;
  data::VirtualFile file = data::vfile_open(path.c_str(), "rb");
  content::TextureEntry entry;
  const content::ImageKind kind = content::image_kind(file);
  std::optional<content::PixelBuffer> decoded = content::image_decode(entry, file, kind);
  // Closed before the result is examined, so a refused image also leaves the archive closed.
  data::archive_close();
  if (!decoded) {
    // The fallback text is used when decoding yields nothing but no failure was reported through
    // the hook.
    throw core::DemoError(path, catcher.message().value_or("no image"),
                          content::kImageFailureCaption);
  }

  // Indexed directly by the image kind, so the order here must follow the values of that
  // enumeration.
  constexpr const char* kKindNames[] = {"unknown", "bmp", "tga", "png", "jpeg"};
  const bool jpeg = kind == content::IMAGE_JPEG;
  // TGA rows stay as the file stores them, and run-length files come out turned by 180 degrees.
  const char* rows = jpeg                                 ? "top-down"
                     : kind != content::IMAGE_TGA         ? "bottom-up"
                     : bytes.size() > 2 && bytes[2] == 10 ? "stored-reversed"
                                                          : "stored";
  // Any depth other than 8 or 24 is reported with an alpha channel, and only JPEG puts red first.
  const char* channels = entry.bits == 8    ? "single"
                         : entry.bits == 24 ? (jpeg ? "rgb" : "bgr")
                                            : (jpeg ? "rgba" : "bgra");
  std::string json = "{\"file\":" + json_string(path) + ",\"kind\":\"" + kKindNames[kind] +
                     "\",\"width\":" + std::to_string(entry.width) +
                     ",\"height\":" + std::to_string(entry.height) +
                     ",\"bits\":" + std::to_string(entry.bits) + ",\"rows\":\"" + rows +
                     "\",\"channels\":\"" + channels +
                     "\",\"bytes\":" + std::to_string(decoded->size()) + "}";
  // The move comes last because the byte count in the JSON is taken from the same buffer, which
  // moving would empty.
  if (pixels != nullptr) *pixels = std::move(*decoded);
  return json;
}

}  // namespace zarvo::tools
