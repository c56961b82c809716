// png_read.h - PNG files as the tests read them: through libpng, which checks
// every chunk's CRC and undoes every filter, so a test sees what any viewer
// would see, not what our writer happens to emit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

struct Picture {
  int nWidth = 0, nHeight = 0;
  std::uint32_t nFileFormat = 0;   // the file's own libpng format (PNG_FORMAT_*)
  std::vector<std::uint8_t> Rgb;   // 8-bit r, g, b per pixel, lines without padding
};

// Reads the whole file as 8-bit RGB; false (and *psError set) for anything
// libpng refuses or a picture larger than 4096 x 4096.
bool Read(const std::string& sPath, Picture* pOut, std::string* psError = nullptr);

}  // namespace testpng
