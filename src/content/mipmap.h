// Mip levels built on the processor: the driver's own generation takes a multiple of the time
// for the same pictures, most of the load time before the first frame. Load time.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace zarvo::content {

// The next smaller level of a `width` x `height` image of `channels` bytes per pixel (rows
// packed): max(1, width / 2) x max(1, height / 2), each texel sampled bilinearly at its centre
// mapped into the larger level, as the driver's generation by drawing does, and in its fixed
// point (weights in 256ths, across then down, each step rounded). Where a side halves exactly
// that is the mean of 2 x 2 texels (of 2 along a side of 1); an odd side weighs its neighbours by
// their distance. Nothing for an empty image.
std::vector<uint8_t> mip_level_down(const uint8_t* pixels, int32_t width, int32_t height,
                                    int32_t channels);

// Uploads `pixels` (`channels` bytes per pixel, rows packed) as level 0 of the bound
// GL_TEXTURE_2D and every smaller level down to 1 x 1, with `internal_format` and
// `source_format`. The texture's own mipmap generation stays as it was; it must be off while this
// runs, or the driver builds the levels once more.
void texture_image_with_mipmaps(GLint internal_format, GLenum source_format, int32_t width,
                                int32_t height, int32_t channels, const uint8_t* pixels);

}  // namespace zarvo::content
