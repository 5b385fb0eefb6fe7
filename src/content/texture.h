// Textures made from the archive's images: still images and numbered sequences, the shared
// object texture table, and the empty cube maps the environment effects render into. Load time.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/image.h"

namespace zarvo::content {

struct LwoClip;
class ImagePrefetch;

constexpr int kTexturePathSize = 128;  // prefix and suffix: 127 characters and the zero
constexpr int kMaxObjectTextures = 128;
constexpr int kMaxSequenceDigits = 3;
constexpr int kMaxTextureFrames = 65536;  // clips number their frames with 16 bits

// One still image or numbered image sequence and its OpenGL textures.
struct TextureEntry {
  int32_t start = 0;     // first frame number
  int32_t end = 1;       // end frame number; end - start frames (0 and 1 for a still image)
  int32_t reserved = 0;  // copied from the clip, not used here
  int32_t digits = 0;    // 0 for a still image; 1 to 3: digits of the frame number in the path
  int32_t width = 0;     // pixels, set by the decoder of the last frame read
  int32_t height = 0;
  int32_t bits = 0;              // bits per pixel of the decoded buffer: 8, 24 or 32
  std::vector<GLuint> textures;  // one name per frame; deleted (not erased) by the release schedule
  float frame_rate = 0;          // copied from the clip
  char prefix[kTexturePathSize] = {};  // path of a still image, or the path before the number
  char suffix[kTexturePathSize] = {};  // path after the number
};

// The settings of the setup dialog that texture creation reads.
struct TextureSettings {
  int32_t texture_format = 0;  // 0 full colour, 1 sixteen-bit, 2 compressed
  int32_t anisotropy = 0;      // 0 = off, otherwise the maximum anisotropy to set
};

// The textures of object layers, shared by every object that names one image. Entries are
// appended in load order and never reordered.
struct TextureTable {
  TextureEntry entries[kMaxObjectTextures];
  int32_t count = 0;
};

// The name and face size of a cube-map texture.
struct CubeMap {
  GLuint texture = 0;
  int32_t size = 0;  // texels per face edge
};

// How one decoded buffer is handed to glTexImage2D.
struct UploadFormat {
  GLenum internal_format;
  GLenum source_format;
};
// By `bits` (8, 24 or 32), the decoder's kind (JPEG delivers RGB order, the others BGR) and the
// `texture_format` setting. Throws core::DemoError for other bit counts.
UploadFormat texture_upload_format(int32_t bits, ImageKind kind, int32_t texture_format);

// Archive path of frame `index` (counting from 0, whatever `start` is). Throws core::DemoError
// naming the prefix for more than kMaxSequenceDigits digits.
std::string texture_frame_path(const TextureEntry& entry, int32_t index);

// Creates the entry's textures, one per frame, from `start`, `end`, `digits`, `prefix` and
// `suffix`, with the OpenGL context current. A frame whose decoder reported a failure gets a
// texture name with no image. An entry whose end does not exceed its start still gets one
// frame, so that its first texture always exists. Throws core::DemoError for a missing file, one
// no decoder can read, or more than kMaxTextureFrames frames. Frames decoded ahead in `ahead` are
// taken from it; without it, the frames of a sequence are decoded ahead together.
void texture_load(TextureEntry& entry, const TextureSettings& settings,
                  ImagePrefetch* ahead = nullptr);

// The archive paths of every frame of `entry`, for decoding ahead; none when the entry is one
// texture_load refuses (it says why itself).
std::vector<std::string> texture_frame_paths(const TextureEntry& entry);

// An entry for `clip`'s pictures, not loaded: its frames, digits, prefix, suffix and the words
// copied from the clip.
TextureEntry texture_entry_of_clip(const LwoClip& clip);

// Index of the first entry of `table` whose prefix is `prefix`, or -1.
int32_t texture_table_find(const TextureTable& table, const char* prefix);

// Index of the table entry for `clip`: the first entry with the same prefix, or a new entry
// filled from the clip and loaded. Throws core::DemoError when all kMaxObjectTextures are taken.
int32_t texture_table_add_clip(TextureTable& table, const LwoClip& clip,
                               const TextureSettings& settings, ImagePrefetch* ahead = nullptr);

// A clip picture: loads the still image at `entry.prefix` (texture_load), then clamps it to its
// edges with trilinear filtering (the mipmaps texture_load made), and the anisotropy when set.
void clip_texture_load(TextureEntry& entry, const TextureSettings& settings);

// A `width` x `height` x `depth` luminance volume (GL_LUMINANCE8) from `bytes`, x fastest,
// repeated on all three axes with linear filters and the anisotropy when set. Nothing stays bound.
GLuint volume_texture_create(const uint8_t* bytes, int32_t width, int32_t height, int32_t depth,
                             int32_t anisotropy);

// An empty RGBA cube map of `size` x `size` faces, clamped and linearly filtered.
void cubemap_create(CubeMap& cube, int32_t size, int32_t anisotropy);

// Returns texture units 0 to `units` - 1 to the state the renderer expects between objects
// (identity texture matrix, no texturing or coordinate generation, modulate); unit 0 stays
// selected.
void texture_units_reset(int32_t units);

}  // namespace zarvo::content
