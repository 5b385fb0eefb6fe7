// The clip script's reader. Load time.
#include "data/clip_script.h"

#include <cstring>
#include <string>

#include "data/archive.h"
#include "data/script_words.h"

namespace zarvo::data {
namespace {

// Runs the clip commands in one pass over the script's words and fills the texture, envelope and
// clip tables of the context. clip_script_read empties the tables, read_commands picks a handler
// for each command, and the handler takes its arguments from the same word reader. A clip looks up
// its pictures and envelopes among those loaded so far, so a "load" must stand before the "play"
// that uses it. Clips keep pointers into these tables, which must therefore stay in place while
// clips are in use.
bool is(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// Matches names byte for byte, as vfile_open does. That call throws for an unknown path, so asking
// here first lets a missing script pass quietly.
bool in_archive(const char* path) {
  for (int i = 0; i < archive_entry_count(); ++i) {
    if (std::strcmp(archive_entry(i).name, path) == 0) return true;
  }
  return false;
}

// The next word of a command, or an error naming the command the script ended in.
const char* argument(ScriptWords& script, const char* command) {
  const char* w = script.next_word();
  if (w == nullptr) script.fail(std::string("the script ends inside \"") + command + "\"");
  return w;
}

// `count` is also the index of the next free slot, so callers check before touching it: with a
// capacity of 4, a count of 3 still fits and 4 fails.
void check_room(ScriptWords& script, int32_t count, int capacity, const char* what,
                const char* command) {
  if (count >= capacity) {
    script.fail("more than " + std::to_string(capacity) + " " + what + " (\"" + command + "\")");
  }
}

// Copies `alias` into a name field of `size` bytes, or fails when it does not fit.
void copy_alias(ScriptWords& script, char* field, size_t size, const char* alias,
                const char* command) {
  const size_t length = std::strlen(alias);
  // Equal length fails too, because the terminator needs a byte: a 16-byte field takes 15
  // characters.
  if (length >= size) {
    script.fail(std::string("the alias \"") + alias + "\" is longer than " +
                std::to_string(size - 1) + " characters (\"" + command + "\")");
  }
  std::memcpy(field, alias, length + 1);
}

void load_texture(ScriptWords& script, core::DemoContext& ctx) {
  constexpr const char* kCommand = "load texture";
  check_room(script, ctx.clip_texture_count, core::kMaxClipTextures, "clip textures", kCommand);
  content::TextureEntry& entry = ctx.clip_textures[ctx.clip_texture_count];
  entry = content::TextureEntry{};  // one still image: start 0, end 1, no digits
  const char* path = argument(script, kCommand);
  // `prefix` serves twice: it carries the path to the hook, then holds the alias that find_texture
  // compares.
  copy_alias(script, entry.prefix, sizeof entry.prefix, path, kCommand);
  if (ctx.hooks.load_clip_texture) ctx.hooks.load_clip_texture(entry);
  copy_alias(script, entry.prefix, sizeof entry.prefix, argument(script, kCommand), kCommand);
  // Raised last, so a command that fails midway leaves its slot uncounted.
  ++ctx.clip_texture_count;
}

void load_envelope(ScriptWords& script, core::DemoContext& ctx) {
  constexpr const char* kCommand = "load envelope";
  check_room(script, ctx.clip_envelope_count, core::kMaxClipEnvelopes, "clip envelopes", kCommand);
  const int32_t index = ctx.clip_envelope_count;
  const std::string path = argument(script, kCommand);
  ctx.clip_envelopes[index] = content::Envelope{};
  if (ctx.hooks.load_clip_envelope)
    ctx.hooks.load_clip_envelope(ctx.clip_envelopes[index], path.c_str());
  copy_alias(script, ctx.clip_envelope_names[index], core::kClipEnvelopeNameSize,
             argument(script, kCommand), kCommand);
  ++ctx.clip_envelope_count;
}

// The last texture loaded under `alias`, or none.
const content::TextureEntry* find_texture(const core::DemoContext& ctx, const char* alias) {
  const content::TextureEntry* found = nullptr;
  // Runs on after a match, so a later texture replaces an earlier one: with the aliases a, b, a,
  // looking up "a" gives slot 2.
  for (int i = 0; i < ctx.clip_texture_count; ++i) {
    if (std::strncmp(ctx.clip_textures[i].prefix, alias, content::kTexturePathSize) == 0) {
      found = &ctx.clip_textures[i];
    }
  }
  return found;
}

// "null" or an alias no envelope has: none; otherwise the last envelope loaded under it.
const content::Envelope* find_envelope(const core::DemoContext& ctx, const char* alias) {
  const content::Envelope* found = nullptr;
  // Tested before the search, so an envelope loaded under the alias "null" cannot be reached.
  if (is(alias, "null")) return found;
  for (int i = 0; i < ctx.clip_envelope_count; ++i) {
    if (std::strncmp(ctx.clip_envelope_names[i], alias, core::kClipEnvelopeNameSize) == 0) {
      found = &ctx.clip_envelopes[i];
    }
  }
  return found;
}

uint32_t clip_time(ScriptWords& script, const char* command) {
  const int32_t t = script.time(command);
  // The cast below would turn -1 into 4294967295, so a negative time has to stop here.
  if (t < 0) {
    script.fail("a clip time lies before 0:00:000 (\"" + std::string(command) + "\")");
  }
  return static_cast<uint32_t>(t);
}

void play_clip(ScriptWords& script, core::DemoContext& ctx) {
  constexpr const char* kCommand = "play clip";
  check_room(script, ctx.clip_count, core::kMaxClips, "clips", kCommand);
  // Built aside and appended after the last argument, so a failing command leaves the clip table
  // as it was.
  core::Clip clip;
  // An alias that no texture has gives a null pointer here, not an error.
  clip.texture = find_texture(ctx, argument(script, kCommand));
  const char* mask = argument(script, kCommand);
  if (!is(mask, "null")) clip.mask_texture = find_texture(ctx, mask);
  argument(script, kCommand);  // a word of free choice before each time
  clip.start_ms = clip_time(script, kCommand);
  argument(script, kCommand);
  clip.end_ms = clip_time(script, kCommand);
  for (float& v : clip.rect) v = script.real(kCommand);
  for (float& v : clip.uv) v = script.real(kCommand);
  // The order of this list is the order of the four aliases in the script.
  const content::Envelope** envelopes[] = {&clip.offset_x_envelope, &clip.offset_y_envelope,
                                           &clip.alpha_envelope, &clip.scale_envelope};
  for (const content::Envelope** e : envelopes) *e = find_envelope(ctx, argument(script, kCommand));
  // Any style but "electro" is an ordinary clip.
  clip.electro = is(argument(script, kCommand), "electro") ? 1 : 0;
  ctx.clips[ctx.clip_count++] = clip;
}

void read_commands(const char* path, core::DemoContext& ctx) {
  ScriptWords script(path);
  const char* w = script.next_word();
  if (w == nullptr) return;  // an empty script: no clips
  while (!is(w, "begin")) w = script.word("begin");
  // Unknown words are skipped one at a time. The word after "load" or "play" is consumed whatever
  // it is, so an "end" there does not close the section.
  for (w = script.word("end"); !is(w, "end"); w = script.word("end")) {
    if (is(w, "load")) {
      const char* what = script.word("end");
      if (is(what, "texture")) {
        load_texture(script, ctx);
      } else if (is(what, "envelope")) {
        load_envelope(script, ctx);
      }
    } else if (is(w, "play")) {
      if (is(script.word("end"), "clip")) play_clip(script, ctx);
    }
  }
  script.rewind();
}

}  // namespace

void clip_script_read(const char* path, core::DemoContext& ctx) {
  ctx.clip_texture_count = 0;
  ctx.clip_count = 0;
  ctx.clip_envelope_count = 0;
  // Old clips may point at slots about to be refilled. The texture and envelope slots need no
  // reset here, since loading resets each one as it takes it.
  for (core::Clip& c : ctx.clips) c = core::Clip{};
  for (auto& name : ctx.clip_envelope_names) name[0] = '\0';
  if (in_archive(path)) read_commands(path, ctx);
  if (ctx.hooks.build_clip_resources) ctx.hooks.build_clip_resources(ctx);
}

}  // namespace zarvo::data
