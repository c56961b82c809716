/*
 * Reads zip members and plain files into byte vectors, and unpacks graphics ROMs into one pen per
 * byte, so that a pixel lookup is plain row arithmetic.
 */
#include "cart_files.h"

#include <unzip.h>

#include <fstream>
#include <iterator>

namespace cart {

std::map<std::string, Bytes> ReadZip(const std::string& path) {
  std::map<std::string, Bytes> out;
  unzFile z = unzOpen(path.c_str());
  if (!z) return out;
  for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
    unz_file_info info;
    char name[256];
    // A member that fails here or below ends the loop, and those already stored are still
    // returned.
    if (unzGetCurrentFileInfo(z, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    Bytes data(info.uncompressed_size);
    if (unzOpenCurrentFile(z) != UNZ_OK) break;
    int got = data.empty() ? 0 : unzReadCurrentFile(z, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(z);
    if (got != static_cast<int>(data.size())) break;
    out[name] = std::move(data);
  }
  unzClose(z);
  return out;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Bank::Bank(const Bytes* const* roms, int count) {
  // A wrong count or unequal ROM sizes leave pens_ empty, which Empty() reports.
  if (count != 4 && count != 8) return;
  for (int k = 1; k < count; k++)
    if (roms[k]->size() != roms[0]->size()) return;
  const std::size_t rows = roms[0]->size() / (count == 4 ? 2 : 1);
  pens_.assign(rows * 16, 0);
  for (std::size_t j = 0; j < rows; j++)
    for (int half = 0; half < 2; half++) {
      std::uint8_t planes[4];
      for (int b = 0; b < 4; b++)
        planes[b] = count == 4 ? (*roms[2 * half + b / 2])[2 * j + (b & 1)] : (*roms[4 * half + b])[j];
      for (int p = 0; p < 8; p++) {
        int pen = 0;
        // Plane b supplies bit b: plane bytes 0x80, 0, 0x80, 0 give pixel 0 pen 5.
        for (int b = 0; b < 4; b++) pen |= ((planes[b] >> (7 - p)) & 1) << b;
        pens_[j * 16 + half * 8 + p] = static_cast<std::uint8_t>(pen);
      }
    }
}

int Bank::Pen(std::uint32_t offset, int size, int x, int y) const {
  // Rows are 8 bytes apart, 16 bytes for 32-pixel tiles (two 8-byte rows).
  std::uint32_t row = offset / 8 + (size == 32 ? 2 * y + x / 16 : y);
  // For offset 512, size 32, x 20, y 3, the row is 64 + 6 + 1 = 71 and the pixel 4.
  return row < Rows() ? RowPen(row, x % 16) : -1;
}

}  // namespace cart
