/*
 * Decodes a PNG with libpng's simplified API into packed RGBA bytes and looks pixels up in them.
 */
#include "support/picture.h"

#include <png.h>

namespace zarvo::test {

std::array<int, 4> Picture::at(int x, int y) const {
  // Four bytes a pixel: in a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Picture read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

}  // namespace zarvo::test
