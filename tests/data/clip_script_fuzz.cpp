// libFuzzer target: any bytes as the clip script, with its envelopes read by the real envelope
// reader from an archive that also holds one envelope file; textures load nothing.
#include <cstdint>
#include <cstring>
#include <string>

#include "content/envelope.h"
#include "core/error.h"
#include "data/archive.h"
#include "data/clip_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo::data;
  static const std::string kEnvelope =
      "{ Envelope\n  2\n  Key 0 0 0 0 0 0 0 0 0\n  Key 1 1 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
  archive_load_bytes(archive_pack({{kClipScriptPath, {data, data + size}},
                                   {"e.env", {kEnvelope.begin(), kEnvelope.end()}}},
                                  false),
                     "demo.dat");
  static zarvo::core::DemoContext ctx;
  ctx.hooks.load_clip_texture = [](zarvo::content::TextureEntry& entry) { entry.width = 1; };
  ctx.hooks.load_clip_envelope = [](zarvo::content::Envelope& envelope, const char* path) {
    zarvo::content::envelope_load_file(envelope, path);
  };
  try {
    clip_script_read(kClipScriptPath, ctx);
    // What the overlay pass reads of every clip must point into the tables.
    for (int i = 0; i < ctx.clip_count; ++i) {
      const zarvo::core::Clip& c = ctx.clips[i];
      if (c.texture != nullptr && c.texture->width != 1) __builtin_trap();
      if (c.alpha_envelope != nullptr &&
          (c.alpha_envelope < ctx.clip_envelopes ||
           c.alpha_envelope >= ctx.clip_envelopes + ctx.clip_envelope_count)) {
        __builtin_trap();
      }
    }
  } catch (const zarvo::core::DemoError&) {
  }
  archive_close();
  return 0;
}
