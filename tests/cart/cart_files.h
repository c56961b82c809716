// cart_files.h - the test cartridge's files as the tests see them: zip
// members, the built program and the graphics bank, decoded straight from the
// ROM formats (not through the board's loaders).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cart {

using Bytes = std::vector<std::uint8_t>;

// Every member of a zip by name; empty when the zip cannot be read.
std::map<std::string, Bytes> ReadZip(const std::string& path);
Bytes ReadFile(const std::string& path);

// Every ROM file ends in four bytes that the cartridge never uses, chosen to
// give the file the game table's CRC. Of the bank decoded from the count ROMs
// of one loader call (each 8-byte row takes 8 / count bytes of every ROM),
// they are the last count / 2 rows.
constexpr std::size_t CrcRows(int count) { return static_cast<std::size_t>(count) / 2; }

// The graphics bank as its pens, decoded from the ROMs of one loader call.
// Four ROMs, the board's 16-bit loader: of 8-byte row j, the left word's
// pixel p has bit 0 in bit 7 - p of byte 2j of ROM 0, bit 1 of byte 2j + 1 of
// ROM 0, bits 2 and 3 likewise from ROM 1; the right word comes from ROMs 2
// and 3. Eight ROMs, the 8-bit loader: bit k of left-word pixel p in bit
// 7 - p of byte j of ROM k, the right word from ROMs 4 to 7.
class Bank {
 public:
  Bank() = default;
  Bank(const Bytes* const* roms, int count = 4);
  bool Empty() const { return pens_.empty(); }
  // Pen of pixel (x, y) of the tile of the given size (8, 16, 32) at a byte
  // offset; -1 past the bank.
  int Pen(std::uint32_t offset, int size, int x, int y) const;
  // Pen p (0-15) of the 8-byte row r.
  int RowPen(std::uint32_t r, int p) const { return pens_[r * 16 + p]; }
  std::size_t Rows() const { return pens_.size() / 16; }

 private:
  std::vector<std::uint8_t> pens_;
};

}  // namespace cart
