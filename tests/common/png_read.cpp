/*
 * Decodes a PNG file to packed 8-bit RGB with libpng's simplified API; on failure the picture
 * comes back empty, with the reason in the optional error string.
 */
#include "png_read.h"

#include <png.h>

#include <cstdio>

namespace testpng {

bool Read(const std::string& sPath, Picture* pOut, std::string* psError) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  *pOut = Picture{};
  auto Fail = [&] {
    if (psError) *psError = Image.message;
    png_image_free(&Image);
    *pOut = Picture{};
    return false;
  };
  if (!png_image_begin_read_from_file(&Image, sPath.c_str())) return Fail();
  // Bounds the pixel buffer to 4096 * 4096 * 3 bytes, 48 MiB.
  if (Image.width == 0 || Image.height == 0 || Image.width > 4096 || Image.height > 4096) {
    std::snprintf(Image.message, sizeof Image.message, "picture of %ux%u", Image.width, Image.height);
    return Fail();
  }
  // Saved before RGB replaces it; PNG_IMAGE_SIZE then counts three bytes a pixel, so 2x2 takes 12.
  pOut->nFileFormat = Image.format;
  Image.format = PNG_FORMAT_RGB;
  pOut->Rgb.resize(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, pOut->Rgb.data(), 0, nullptr)) return Fail();
  pOut->nWidth = static_cast<int>(Image.width);
  pOut->nHeight = static_cast<int>(Image.height);
  return true;
}

}  // namespace testpng
