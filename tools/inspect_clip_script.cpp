// `inspect` for the clip script: the textures and envelopes it loads, with their paths and
// aliases, and every clip it declares with what its aliases resolved to, as one line of JSON. The
// pictures and envelope files themselves are not read. Tool time.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/demo_context.h"
#include "data/clip_script.h"
#include "tools/inspect.h"
#include "tools/json_writer.h"
#include "tools/one_file_archive.h"

namespace zarvo::tools {
namespace {

// The index of `item` in `table`, or null when it is none.
template <typename T>
void index_or_null(JsonWriter& j, const T* item, const T* table) {
  // A null pointer has no position in the table, so this test must come before the subtraction
  // below.
  if (item == nullptr) {
    j.null();
  } else {
    // Pointer subtraction counts elements, not bytes, so an item at table + 2 prints 2. The result
    // is only meaningful when the item lies inside the very array passed as the table.
    j.integer(item - table);
  }
}

// Writes one array of path and alias pairs, matching the two lists by position. The loop is
// bounded by the paths alone, so the caller must supply an alias for each path, in the same order.
void loads(JsonWriter& j, const char* key, const std::vector<std::string>& paths,
           const std::vector<std::string>& aliases) {
  j.key(key);
  j.open('[');
  for (size_t i = 0; i < paths.size(); ++i) {
    j.open('{');
    j.key("path");
    j.text(paths[i]);
    j.key("alias");
    j.text(aliases[i]);
    j.close('}');
  }
  j.close(']');
}

}  // namespace

bool inspect_is_clip_script_path(const std::string& path) {
  const std::string name = "clipscript.txt";
  // The sizes are unsigned, so a path shorter than the 14-character name would make the
  // subtraction below wrap round to a huge index. For "Demo/ClipScript.txt", 19 characters long,
  // the comparison starts at index 5.
  if (path.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = path[path.size() - name.size() + i];
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    if (char(std::tolower(static_cast<unsigned char>(c))) != name[i]) return false;
  }
  return true;
}

std::string inspect_clip_script_json(const std::string& path, const std::vector<uint8_t>& bytes) {
  OneFileArchive archive(path, bytes);
  auto ctx = std::make_unique<core::DemoContext>();
  std::vector<std::string> texture_paths, envelope_paths;
  // Both hooks must be set before the script is read, since the paths are gathered while it runs.
  // The prefix is copied here because the same field is read again after the read, then as the
  // alias.
  ctx->hooks.load_clip_texture = [&](content::TextureEntry& entry) {
    texture_paths.emplace_back(entry.prefix);
  };
  ctx->hooks.load_clip_envelope = [&](content::Envelope&, const char* file) {
    envelope_paths.emplace_back(file);
  };
  data::clip_script_read(archive.entry.c_str(), *ctx);
  const core::DemoContext& c = *ctx;
  std::vector<std::string> texture_aliases, envelope_aliases;
  // The counts and tables are filled by the read above, so the aliases can only be collected now.
  // They pair with the hook's paths by load order.
  for (int i = 0; i < c.clip_texture_count; ++i)
    texture_aliases.emplace_back(c.clip_textures[i].prefix);
  for (int i = 0; i < c.clip_envelope_count; ++i)
    envelope_aliases.emplace_back(c.clip_envelope_names[i]);

  JsonWriter j;
  j.open('{');
  j.key("file");
  j.text(path);
  loads(j, "textures", texture_paths, texture_aliases);
  loads(j, "envelopes", envelope_paths, envelope_aliases);
  j.key("clips");
  j.open('[');
  for (int i = 0; i < c.clip_count; ++i) {
    const core::Clip& clip = c.clips[i];
    j.open('{');
    j.key("texture");
    // The clip points into the context's own texture table, so the index printed here is also the
    // position in the "textures" list above.
    index_or_null(j, clip.texture, c.clip_textures);
    j.key("mask_texture");
    index_or_null(j, clip.mask_texture, c.clip_textures);
    j.key("start_ms");
    j.integer(clip.start_ms);
    j.key("end_ms");
    j.integer(clip.end_ms);
    j.key("rect");
    j.numbers(clip.rect, 4);
    j.key("uv");
    j.numbers(clip.uv, 4);
    const std::pair<const char*, const content::Envelope*> envelopes[] = {
        {"offset_x_envelope", clip.offset_x_envelope},
        {"offset_y_envelope", clip.offset_y_envelope},
        {"alpha_envelope", clip.alpha_envelope},
        {"scale_envelope", clip.scale_envelope}};
    for (const auto& [key, envelope] : envelopes) {
      j.key(key);
      index_or_null(j, envelope, c.clip_envelopes);
    }
    j.key("electro");
    // Any non-zero value prints as true.
    j.boolean(clip.electro != 0);
    j.close('}');
  }
  j.close(']');
  j.close('}');
  return j.out;
}

}  // namespace zarvo::tools
