// Textures from the archive's images, the object texture table and empty cube maps. Load time.
#include "content/texture.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "content/image_prefetch.h"
#include "content/lwo_reader.h"
#include "content/mipmap.h"
#include "core/error.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "core/load_times.h"

namespace zarvo::content {

namespace {

// A path that fills the whole array has no terminating zero, so the length is capped at the array
// size instead of trusting one to be there.
std::string bounded(const char (&text)[kTexturePathSize]) {
  return std::string(text, strnlen(text, kTexturePathSize));
}

}  // namespace

// Pairs the format the driver stores with the format the decoded bytes are in. A 24-bit picture
// that is not a JPEG, with texture_format 1, gives GL_RGB5 stored from GL_BGR_EXT bytes.
UploadFormat texture_upload_format(int32_t bits, ImageKind kind, int32_t texture_format) {
  // Guards the indexing of both kInternal tables below, and is applied to 8-bit pictures too,
  // although they ignore the setting.
  if (texture_format < 0 || texture_format > 2) {
    throw core::DemoError("",
                          "texture format " + std::to_string(texture_format) + " is not 0, 1 or 2");
  }
  // Only JPEG pixels are passed on as red first; the other kinds are uploaded as blue first. A
  // wrong choice here swaps red and blue on screen.
  const bool rgb_order = kind == IMAGE_JPEG;
  switch (bits) {
    case 8:
      return {GL_LUMINANCE8, GL_LUMINANCE};
    case 24: {
      constexpr GLenum kInternal[] = {GL_RGB, GL_RGB5, GL_COMPRESSED_RGB_ARB};
      return {kInternal[texture_format], GLenum(rgb_order ? GL_RGB : GL_BGR_EXT)};
    }
    case 32: {
      constexpr GLenum kInternal[] = {GL_RGBA, GL_RGBA4, GL_COMPRESSED_RGBA_ARB};
      return {kInternal[texture_format], GLenum(rgb_order ? GL_RGBA : GL_BGRA_EXT)};
    }
    default:
      throw core::DemoError("",
                            "no texture format for " + std::to_string(bits) + " bits per pixel");
  }
}

std::string texture_frame_path(const TextureEntry& entry, int32_t index) {
  const std::string prefix = bounded(entry.prefix);
  // Zero digits means a single picture: the prefix is then the whole path, and index and suffix
  // play no part.
  if (entry.digits == 0) return prefix;
  if (entry.digits < 0 || entry.digits > kMaxSequenceDigits) {
    throw core::DemoError(prefix, "image sequence with " + std::to_string(entry.digits) +
                                      " digits is not supported (1 to 3)");
  }
  char number[16];
  // The precision pads with zeros: 3 digits and index 7 give "007". It is a minimum width, so a
  // larger index is written in full and not cut.
  std::snprintf(number, sizeof number, "%.*d", int(entry.digits), int(index));
  return prefix + number + bounded(entry.suffix);
}

// Lists the paths texture_load will ask for, in the same order, so that they can be decoded ahead.
// For an entry texture_load would refuse, the list is empty rather than an exception, which leaves
// the error to the load itself. Keep the frame count here in step with the one there.
std::vector<std::string> texture_frame_paths(const TextureEntry& entry) {
  // Widened before subtracting, because the difference of two 32-bit values can overflow 32 bits.
  const int64_t span = int64_t(entry.end) - entry.start;
  if (span > kMaxTextureFrames || entry.digits < 0 || entry.digits > kMaxSequenceDigits) return {};
  std::vector<std::string> paths;
  for (int32_t i = 0; i < int32_t(std::max<int64_t>(1, span)); ++i) {
    paths.push_back(texture_frame_path(entry, i));
  }
  return paths;
}

void texture_load(TextureEntry& entry, const TextureSettings& settings, ImagePrefetch* ahead) {
  const int64_t span = int64_t(entry.end) - entry.start;
  if (span > kMaxTextureFrames) {
    throw core::DemoError(bounded(entry.prefix), "image sequence of " + std::to_string(span) +
                                                     " frames is longer than " +
                                                     std::to_string(kMaxTextureFrames));
  }
  // An empty or reversed range still loads one picture: start 10 and end 14 give 4 frames, start
  // 10 and end 10 give 1.
  const int32_t frames = int32_t(std::max<int64_t>(1, span));
  // Declared at function level because `ahead` may point into it until the last frame has been
  // taken.
  std::optional<ImagePrefetch> sequence;
  // A caller's prefetch takes precedence. Without one, only a real sequence starts its own, as a
  // single picture has nothing to overlap with.
  if (ahead == nullptr && frames > 1) ahead = &sequence.emplace(texture_frame_paths(entry));
  entry.textures.assign(size_t(frames), 0);
  // Decoded rows are packed; the start-up state says the same, this keeps loads independent of it.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int32_t i = 0; i < frames; ++i) {
    const std::string path = texture_frame_path(entry, i);
    data::VirtualFile file = data::vfile_open(path.c_str(), "rb");
    ImageKind kind;
    // Stays empty when the picture could not be decoded; the upload below is then skipped, but the
    // frame still gets a texture name.
    std::optional<PixelBuffer> pixels;
    {
      // Of a decode made ahead, what is left: the wait for it.
      const core::LoadSpanTimer timer("image_decode");
      std::optional<PrefetchedImage> decoded;
      if (ahead != nullptr) decoded = ahead->take(path);
      // Nothing taken from the prefetch means the frame is decoded here instead. The size and
      // depth must be in `entry` on either path, since the upload reads them from there; after a
      // sequence they are those of the last decoded frame.
      if (decoded) {
        kind = decoded->kind;
        entry.width = decoded->width;
        entry.height = decoded->height;
        entry.bits = decoded->bits;
        pixels = std::move(decoded->pixels);
      } else {
        kind = image_kind(file);
        pixels = image_decode(entry, file, kind);
      }
    }
    data::vfile_rewind(file);

    entry.textures[size_t(i)] = core::gl_names::texture();
    glBindTexture(GL_TEXTURE_2D, entry.textures[size_t(i)]);
    if (pixels) {
      const UploadFormat format = texture_upload_format(entry.bits, kind, settings.texture_format);
      const core::LoadSpanTimer timer("texture_upload");  // with the mip levels
      texture_image_with_mipmaps(GLint(format.internal_format), format.source_format, entry.width,
                                 entry.height, entry.bits / 8, pixels->data());
    }
    // Set once the levels exist, so that the driver does not build them again; a later change of
    // the picture still regenerates them. A failed frame (reported) stays without an image.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
  }
}

TextureEntry texture_entry_of_clip(const LwoClip& clip) {
  static_assert(kLwoNameSize == kTexturePathSize, "clip paths are copied whole");
  TextureEntry entry;
  std::memcpy(entry.prefix, clip.prefix, kTexturePathSize);
  std::memcpy(entry.suffix, clip.suffix, kTexturePathSize);
  entry.prefix[kTexturePathSize - 1] = 0;
  entry.suffix[kTexturePathSize - 1] = 0;
  entry.start = clip.start;
  entry.end = clip.end;
  entry.reserved = clip.reserved;
  entry.digits = clip.digits;
  entry.frame_rate = clip.frame_rate;
  return entry;
}

// Only the prefix is compared, byte for byte and case-sensitively. The suffix and frame range do
// not count, so clips with equal prefixes share one entry.
int32_t texture_table_find(const TextureTable& table, const char* prefix) {
  for (int32_t i = 0; i < table.count; ++i) {
    if (std::strncmp(table.entries[i].prefix, prefix, kTexturePathSize) == 0) return i;
  }
  return -1;
}

// Returns the table index of the clip's texture, loading it only on first use. The search comes
// before the limit check, so a full table still serves clips it already holds.
int32_t texture_table_add_clip(TextureTable& table, const LwoClip& clip,
                               const TextureSettings& settings, ImagePrefetch* ahead) {
  const int32_t found = texture_table_find(table, clip.prefix);
  if (found >= 0) return found;
  if (table.count >= kMaxObjectTextures) {
    throw core::DemoError(std::string(clip.prefix, strnlen(clip.prefix, kLwoNameSize)),
                          "more than " + std::to_string(kMaxObjectTextures) + " object textures");
  }
  TextureEntry& entry = table.entries[table.count];
  entry = texture_entry_of_clip(clip);
  ++table.count;
  texture_load(entry, settings, ahead);
  return table.count - 1;
}

void clip_texture_load(TextureEntry& entry, const TextureSettings& settings) {
  texture_load(entry, settings);
  // texture_load leaves its last frame bound, so the first is bound again before its parameters
  // are set. Index 0 exists because at least one frame is always made.
  glBindTexture(GL_TEXTURE_2D, entry.textures[0]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // This filter samples between mip levels and relies on the ones texture_load has uploaded.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (settings.anisotropy != 0) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    static_cast<float>(settings.anisotropy));
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Expects width x height x depth bytes, one per texel, without padding between rows.
GLuint volume_texture_create(const uint8_t* bytes, int32_t width, int32_t height, int32_t depth,
                             int32_t anisotropy) {
  const GLuint texture = core::gl_names::texture();
  glBindTexture(GL_TEXTURE_3D, texture);
  // With OpenGL's default alignment of 4, a row 30 texels wide would be read as 32 bytes and the
  // picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::glTexImage3DEXT(GL_TEXTURE_3D, 0, GL_LUMINANCE8, width, height, depth, 0, GL_LUMINANCE,
                      GL_UNSIGNED_BYTE, bytes);
  if (anisotropy != 0) {
    glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(anisotropy));
  }
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Only level 0 exists. OpenGL's default minifying filter wants mip levels, and the texture would
  // count as incomplete with it.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_3D, 0);
  return texture;
}

void cubemap_create(CubeMap& cube, int32_t size, int32_t anisotropy) {
  glEnable(GL_TEXTURE_CUBE_MAP);
  cube.texture = core::gl_names::texture();
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube.texture);
  constexpr GLenum kFaces[] = {
      GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
      GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
      GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
  };
  for (GLenum face : kFaces) {
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something is drawn or copied in. All six faces need the same square size and format for the
    // cube map to be complete.
    glTexImage2D(face, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  if (anisotropy != 0) {
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glDisable(GL_TEXTURE_CUBE_MAP);
  cube.size = size;
}

// Returns texture units 0 to units - 1 to a plain state: identity texture matrix, no texturing or
// coordinate generation, modulate mode. `units` must not exceed what the driver offers.
void texture_units_reset(int32_t units) {
  for (int32_t i = 0; i < units; ++i) {
    // Must come first in the loop, because the texture matrix, the enables and the environment
    // mode all belong to the active unit.
    gl::glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + i));
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Later matrix calls would otherwise change the texture matrix.
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_CUBE_MAP_ARB);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  if (units > 0) gl::glActiveTextureARB(GL_TEXTURE0_ARB);
}

}  // namespace zarvo::content
