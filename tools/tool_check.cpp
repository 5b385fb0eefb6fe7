// `zarvo-tool check ARCHIVE`: everything the demo script names, read by the player's own readers
// without a window, and every problem found reported in one run.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "content/envelope.h"
#include "content/image.h"
#include "content/lwo_reader.h"
#include "content/mesh_builder.h"
#include "content/mesh_geometry.h"
#include "content/scene_loader.h"
#include "content/texture.h"
#include "core/demo_context.h"
#include "core/error.h"
#include "data/archive.h"
#include "data/clip_script.h"
#include "data/demo_script.h"
#include "data/timeline.h"
#include "effects/binding_table.h"
#include "effects/scene_settings.h"
#include "tools/inspect.h"
#include "tools/json_writer.h"
#include "tools/tool_commands.h"

namespace zarvo::tools {
namespace {

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: zarvo-tool check ARCHIVE\n\n"
               "Reads the demo script of ARCHIVE and, with the player's readers and no window,\n"
               "every scene it loads with their objects, images and envelopes, the files of the\n"
               "effects its null items name, and the clip script's pictures and envelopes. Prints "
               "every problem (a missing file, a file a\n"
               "reader refuses with the reader's message, a null item whose name is nearly but\n"
               "not an effect's) and notes the other nulls that name no effect and the settings\n"
               "rows that no scene of the demo uses. The exit code is 1 when there was a\n"
               "problem, else 0.\n");
}

// Milliseconds in the scripts' form, minutes:seconds:milliseconds.
std::string app_time(int32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

bool ends_with(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

class Checker {
 public:
  Checker() {
    content::image_set_failure_hook([this](const std::string& file, const std::string& message) {
      problem(file + ": " + message);
    });
    // Objects and their textures are numbered in load order, as the player's loaded-object and
    // texture tables number them, so that the release schedule can list them.
    hooks_.find_object = [this](const char* path) { return content::object_find(table_, path); };
    hooks_.share_object = [this](content::SceneItem& item, int32_t index) {
      content::object_share(table_, item, index);
    };
    hooks_.object_build = [this](content::Scene& scene, int32_t item) {
      return build(scene.items.at(size_t(item)));
    };
  }
  ~Checker() { content::image_set_failure_hook({}); }

  // Reads the script and everything it names into `ctx`; false when the script itself could not
  // be read to its end.
  bool run(core::DemoContext& ctx) {
    if (!attempt([&] { data::script_read_settings(data::kDemoScriptPath, ctx); })) return false;
    data::timeline_init(ctx);
    ctx.hooks.load_scene = [this](core::DemoContext&, content::Scene& scene, const char* path) {
      scene_file(scene, path);
    };
    ctx.hooks.object_table_count = [this] { return int32_t(table_.objects.size()); };
    ctx.hooks.texture_table_count = [this] { return textures_.count; };
    ctx.hooks.surface_layer_textures = [](const content::SurfaceMesh& mesh) {
      return std::span<const int32_t>(mesh.layer_textures, size_t(mesh.layer_count));
    };
    const bool read = attempt([&] { data::script_load_scenes(data::kDemoScriptPath, ctx); });
    plays(ctx);
    // The clip script's pictures and envelopes, by the clip reader's own commands.
    ctx.hooks.load_clip_texture = [this](content::TextureEntry& entry) { frames(entry); };
    ctx.hooks.load_clip_envelope = [this](content::Envelope& envelope, const char* path) {
      attempt([&] { content::envelope_load_file(envelope, path); });
    };
    attempt([&] { data::clip_script_read(data::kClipScriptPath, ctx); });
    for (int row = 0; row < effects::kSceneSettingsRows; ++row) {
      const char* key = effects::scene_settings_key(row);
      if (scenes_.count(key) == 0)
        notes_.push_back(std::string("settings row \"") + key +
                         "\" is used by no scene of the demo");
    }
    return read;
  }

  // Path of loaded object `index`, or "" outside the table.
  std::string object_path(int32_t index) const {
    return index >= 0 && size_t(index) < table_.objects.size() ? table_.objects[size_t(index)]->name
                                                               : std::string();
  }

  // What texture `index` shows: its still image, or its sequence with '#' for the digits.
  std::string texture_path(int32_t index) const {
    if (index < 0 || index >= textures_.count) return {};
    const content::TextureEntry& t = textures_.entries[index];
    if (t.end - t.start <= 1) return t.prefix;
    return std::string(t.prefix) + std::string(size_t(std::max<int32_t>(t.digits, 1)), '#') +
           t.suffix;
  }

  const std::vector<std::string>& problems() const { return problems_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  void problem(const std::string& text) { problems_.push_back(text); }

  // Runs one read; its failure is one problem, and the check goes on.
  template <typename Read>
  bool attempt(Read read) {
    try {
      read();
      return true;
    } catch (const core::DemoError& e) {
      problem(e.message());
      return false;
    }
  }

  // A play of a scene no load command provides, or through a camera its scene does not have,
  // shows nothing: the player passes over it without a word.
  void plays(const core::DemoContext& ctx) {
    const std::span<const uint8_t> text =
        data::vfile_contents(data::vfile_open(data::kDemoScriptPath, "rb"));
    std::vector<std::string> words;
    std::string word;
    for (const uint8_t c : text) {
      if (std::isspace(c) != 0) {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += char(c);
      }
    }
    if (!word.empty()) words.push_back(word);
    for (size_t i = 0; i + 3 < words.size(); ++i) {
      if (words[i] != "play" || words[i + 1] != "scene") continue;
      const std::string& name = words[i + 2];
      const std::string& camera = words[i + 3];
      const content::Scene* scene = nullptr;
      for (const content::Scene& s : ctx.scenes) {
        if (name == s.name) scene = &s;
      }
      if (scene == nullptr) {
        problem(std::string(data::kDemoScriptPath) + ": a play names the scene \"" + name +
                "\", which no load command provides");
        continue;
      }
      bool found = false;
      for (int c = 0; c < scene->camera_count && c < content::kMaxCameras; ++c) {
        found = found || camera == scene->cameras[c].name;
      }
      if (!found) {
        problem(std::string(data::kDemoScriptPath) + ": a play of scene \"" + name +
                "\" names the camera \"" + camera + "\", which its scene does not have");
      }
    }
  }

  void scene_file(content::Scene& scene, const char* path) {
    if (!scenes_.insert(path).second) return;
    attempt([&] { effects::scene_settings_apply(scene.render, path); });
    if (!attempt([&] {
          content::scene_load(scene, path, hooks_);
          content::scene_resolve_parents(scene);
        })) {
      return;
    }
    // A null that other items hang from is their pivot, not an effect.
    std::set<const void*> parents;
    for (const content::SceneItem& item : scene.items) {
      if (item.parent_kind == content::PARENT_ITEM) parents.insert(item.parent);
    }
    for (const content::SceneItem& item : scene.items) {
      if (!item.is_null || parents.count(&item) != 0) continue;
      const effects::BindingRow* row = effects::binding_row_find(item.name);
      if (row == nullptr) {
        unknown_effect(path, item.name);
        continue;
      }
      // One file, or three envelope files joined by line feeds.
      std::string names = row->file_name;
      for (size_t from = 0; from < names.size();) {
        const size_t end = std::min(names.find('\n', from), names.size());
        any_file(names.substr(from, end - from));
        from = end + 1;
      }
    }
  }

  // A null whose name is nearly an effect's (another case, a letter or two off) is a misspelt
  // effect, which would silently not run; any other name is a helper null, an empty slot.
  void unknown_effect(const char* scene_path, const char* name) {
    const char* nearest = nullptr;
    size_t best = 3;
    for (const effects::BindingRow& row : effects::binding_table()) {
      const size_t d = folded_distance(name, row.item_name);
      if (d < best) {
        best = d;
        nearest = row.item_name;
      }
    }
    const std::string what = std::string(scene_path) + ": the null item \"" + name +
                             "\" names no effect of the binding table";
    if (nearest != nullptr) {
      problem(what + "; did you mean \"" + nearest + "\"?");
    } else {
      notes_.push_back(what + " (an empty effect slot)");
    }
  }

  // Edits between two names, letters compared without case.
  static size_t folded_distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= b.size(); ++j) {
        const size_t above = row[j];
        const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                          std::tolower(static_cast<unsigned char>(b[j - 1]));
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
        diagonal = above;
      }
    }
    return row[b.size()];
  }

  void any_file(const std::string& path) {
    if (path.empty()) return;
    if (ends_with(path, ".lwo")) {
      object(path);
    } else if (ends_with(path, ".lws")) {
      content::Scene scene;
      scene_file(scene, path.c_str());
    } else if (ends_with(path, ".env")) {
      attempt([&] {
        content::Envelope envelope;
        content::envelope_load_file(envelope, path.c_str());
      });
    } else if (inspect_is_image_path(path)) {
      image(path);
    } else {
      // A file of the effect's own form (the typing effect's timing text): it must be there.
      attempt([&] { data::vfile_open(path.c_str(), "rb"); });
    }
  }

  void object(const std::string& path) {
    if (!objects_.insert(path).second) return;
    std::unique_ptr<content::LwoObject> object;
    if (attempt([&] { object = content::lwo_read(path.c_str()); })) clip_frames(*object);
  }

  // A scene's object, as the player's mesh building enters it into its tables but with no GL: a
  // surface record per surface that knows the texture-table entries of its layers.
  int32_t build(content::SceneItem& item) {
    const std::string path(item.name, strnlen(item.name, content::kItemNameSize));
    auto loaded = std::make_unique<content::LoadedObject>();
    loaded->name = path;
    std::unique_ptr<content::LwoObject> object;
    const bool fresh = objects_.insert(path).second;
    if (attempt([&] {
          object = content::lwo_read(path.c_str());
          content::object_geometry(*object, path);
        })) {
      if (fresh) clip_frames(*object);
      std::vector<int32_t> entries;
      for (int c = 0; c <= object->clip_last; ++c)
        entries.push_back(texture_entry(object->clips[c]));
      for (int32_t s = 0; s < object->surface_count; ++s) {
        const content::LwoSurface& surface = object->surfaces[s];
        auto mesh = std::make_unique<content::SurfaceMesh>();
        mesh->layer_count = std::min<int32_t>(surface.layer_count, content::kMaxLayers);
        for (int32_t j = 0; j < mesh->layer_count; ++j) {
          const int32_t image = surface.layers[j].image;
          mesh->layer_textures[j] =
              image >= 0 && size_t(image) < entries.size() ? entries[size_t(image)] : -1;
        }
        loaded->surfaces.push_back(std::move(mesh));
      }
      loaded->surface_count = int32_t(loaded->surfaces.size());
    }
    table_.objects.push_back(std::move(loaded));
    const int32_t index = int32_t(table_.objects.size()) - 1;
    content::object_share(table_, item, index);
    return index;
  }

  // The texture-table entry of `clip`, as the player's table shares them, with no picture
  // loaded; -1 once the table is full (the player stops there, and a problem says so).
  int32_t texture_entry(const content::LwoClip& clip) {
    const int32_t found = content::texture_table_find(textures_, clip.prefix);
    if (found >= 0) return found;
    if (textures_.count >= content::kMaxObjectTextures) {
      problem(std::string(clip.prefix) + ": more than " +
              std::to_string(content::kMaxObjectTextures) + " object textures");
      return -1;
    }
    textures_.entries[textures_.count] = content::texture_entry_of_clip(clip);
    return textures_.count++;
  }

  void clip_frames(const content::LwoObject& object) {
    for (int c = 0; c <= object.clip_last; ++c) {
      frames(content::texture_entry_of_clip(object.clips[c]));
    }
  }

  // Every picture of a still image or a numbered sequence.
  void frames(const content::TextureEntry& entry) {
    for (int32_t i = entry.start; i < entry.end; ++i) {
      std::string frame;
      if (!attempt([&] { frame = content::texture_frame_path(entry, i); })) break;
      image(frame);
    }
  }

  void image(const std::string& path) {
    if (!images_.insert(path).second) return;
    attempt([&] {
      data::VirtualFile file = data::vfile_open(path.c_str(), "rb");
      content::TextureEntry entry;
      const content::ImageKind kind = content::image_kind(file);
      content::image_decode(entry, file, kind);
      data::vfile_rewind(file);
    });
  }

  content::SceneHooks hooks_;
  std::set<std::string> scenes_, objects_, images_;
  content::ObjectTable table_;
  content::TextureTable textures_;
  std::vector<std::string> problems_, notes_;
};

}  // namespace

std::string inspect_demo_script_json() {
  Checker checker;
  core::DemoContext ctx;
  checker.run(ctx);
  JsonWriter j;
  j.open('{');
  j.key("file");
  j.text(data::kDemoScriptPath);
  auto time = [&j](const char* name, int32_t ms) {
    j.key(name);
    j.text(app_time(ms));
  };
  time("start", ctx.start_time);
  time("end", ctx.end_time);
  time("duration", ctx.duration);
  j.key("max_scenes");
  j.integer(ctx.max_scenes);
  j.key("timeline");
  j.open('[');
  for (const core::TimelineEntry* e = ctx.timeline_first; e != nullptr; e = e->next) {
    j.open('{');
    time("at", e->time);
    if (e->next != nullptr) time("until", e->next->time);
    j.key("scene");
    if (e->scene != nullptr) {
      j.text(e->scene->name);
    } else {
      j.null();
    }
    j.key("camera");
    if (e->camera != nullptr) {
      j.text(e->camera->name);
    } else {
      j.null();
    }
    time("scene_time", e->scene_time);
    j.close('}');
  }
  j.close(']');
  j.key("releases");
  j.open('[');
  for (const core::ReleaseEntry* r = ctx.release_first; r != nullptr; r = r->next) {
    j.open('{');
    time("at", r->time);
    j.key("objects");
    j.open('[');
    for (int32_t i = 0; i < r->object_count; ++i)
      j.text(checker.object_path(r->objects[size_t(i)]));
    j.close(']');
    j.key("textures");
    j.open('[');
    for (int32_t i = 0; i < r->texture_count; ++i)
      j.text(checker.texture_path(r->textures[size_t(i)]));
    j.close(']');
    j.close('}');
  }
  j.close(']');
  j.key("problems");
  j.open('[');
  for (const std::string& p : checker.problems()) j.text(p);
  j.close(']');
  j.close('}');
  return j.out;
}

int run_check(int argc, char** argv) {
  if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
    usage(stdout);
    return 0;
  }
  if (argc != 1) {
    usage(stderr);
    return 2;
  }
  try {
    data::archive_load(argv[0]);
  } catch (const core::DemoError& e) {
    std::fprintf(stderr, "zarvo-tool check: %s\n", e.message().c_str());
    return 1;
  }
  Checker checker;
  core::DemoContext ctx;
  checker.run(ctx);
  data::archive_close();
  for (const std::string& p : checker.problems()) std::printf("problem: %s\n", p.c_str());
  for (const std::string& n : checker.notes()) std::printf("note: %s\n", n.c_str());
  std::printf("%s: %zu problem%s\n", argv[0], checker.problems().size(),
              checker.problems().size() == 1 ? "" : "s");
  return checker.problems().empty() ? 0 : 1;
}

}  // namespace zarvo::tools
