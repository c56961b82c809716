// The test cartridge's zips against the game table: every ROM the driver
// lists is there with its name, length and CRC, the 68000 program comes back
// together when the pieces are put where the game's loader puts them, and the
// graphics ROMs decode (by the bit-plane order of the board's loader) to the
// pixels the graphics description drew.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cart.h"
#include "cart_files.h"
#include "cps/cps.h"
#include "morv.h"

namespace {

using cart::Bytes;

bool SelectDriver(const char* name) {
  for (u32 i = 0; i < MORV_DRIVER_COUNT; i++)
    if (std::strcmp(pMorvDriver[i]->szShortName, name) == 0) {
      nMorvDrvActive = i;
      return true;
    }
  return false;
}

// ROM i of the active driver in a zip, found by its name in the game's list.
const Bytes* Rom(const std::map<std::string, Bytes>& zip, u32 i) {
  const char* name = nullptr;
  if (MorvDrvRomName(&name, i, 0) || !name) return nullptr;
  auto it = zip.find(name);
  return it == zip.end() ? nullptr : &it->second;
}

struct Game {
  const char* shortName;
  const char* zip;
  const char* layout;
};
const Game kGames[] = {{"ffight", "ffight.zip", "ffight"},
                       {"sf2ce", "sf2ce.zip", "sf2ce"},
                       {"sf2", "sf2.zip", "sf2"},
                       {"ghouls", "ghouls.zip", "ghouls"},
                       {"megaman", "megaman.zip", "megaman"}};
void PrintTo(const Game& g, std::ostream* os) { *os << g.shortName; }

class CartZip : public ::testing::TestWithParam<Game> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SelectDriver(GetParam().shortName));
    zip = cart::ReadZip(std::string(QUARNEL_ROMS) + GetParam().zip);
    ASSERT_FALSE(zip.empty()) << GetParam().zip;
  }
  std::map<std::string, Bytes> zip;
};

TEST_P(CartZip, HoldsEveryListedRomWithItsLengthAndCrc) {
  std::size_t listed = 0;
  MorvRomDesc d{};
  for (u32 i = 0; MorvDrvRomInfo(&d, i) == 0; i++) {
    if (d.nKind == 0) continue;
    listed++;
    const Bytes* rom = Rom(zip, i);
    ASSERT_NE(rom, nullptr) << "ROM " << i;
    EXPECT_EQ(rom->size(), d.nLength) << "ROM " << i;
    EXPECT_EQ(crc32(0, rom->data(), static_cast<uInt>(rom->size())), d.nCrc32) << "ROM " << i;
  }
  EXPECT_EQ(zip.size(), listed);
}

// Where each program ROM goes in the board's host-order program block (the
// 68000 byte at a is host byte a XOR 1): offset and gap, as the loaders read them.
// A swapped piece holds the 68000's own byte order; its words are swapped after loading.
struct Piece {
  u32 rom, host, gap;
  bool swap = false;
};
std::vector<Piece> ProgramPieces(const std::string& game) {
  if (game == "ffight")
    return {{0, 1, 2}, {1, 0, 2}, {2, 0x40001, 2}, {3, 0x40000, 2}, {4, 0x80000, 1}};
  if (game == "ghouls")
    return {{0, 1, 2}, {1, 0, 2}, {2, 0x40001, 2}, {3, 0x40000, 2}, {4, 0x80000, 1, true}};
  if (game == "sf2ce" || game == "megaman") return {{0, 0, 1}, {1, 0x80000, 1}, {2, 0x100000, 1}};
  std::vector<Piece> sf2;
  for (u32 i = 0; i < 8; i++) sf2.push_back({i, (i / 2) * 0x40000 + ((i & 1) ^ 1), 2});
  return sf2;
}

TEST_P(CartZip, ProgramPiecesRebuildTheProgram) {
  Bytes host(0x180000, 0);
  for (const Piece& p : ProgramPieces(GetParam().shortName)) {
    const Bytes* rom = Rom(zip, p.rom);
    ASSERT_NE(rom, nullptr) << "ROM " << p.rom;
    for (std::size_t k = 0; k < rom->size(); k++) host.at(p.host + k * p.gap) = (*rom)[k ^ (p.swap ? 1 : 0)];
  }
  Bytes prog = cart::ReadFile(std::string(QUARNEL_CART) + "cart-" + GetParam().layout + ".bin");
  ASSERT_GT(prog.size(), 0x400u);
  for (std::size_t a = 0; a < prog.size(); a++)
    ASSERT_EQ(host[a ^ 1], prog[a]) << "68000 address " << a;
  // The reset vector's stack pointer, as the 68000 reads it.
  EXPECT_EQ((host[1] << 24) | (host[0] << 16) | (host[3] << 8) | host[2], CART_STACK);
}

// Graphics groups: the first ROM of each loader call, its ROM count (4: the
// 16-bit loader, 8: the 8-bit one) and how many bytes of the bank it holds
// (the rest of the group is erased).
struct Group {
  u32 first, count, used;
};
std::vector<Group> GraphicsGroups(const std::string& game) {
  constexpr u32 kBank = 0x200000;
  if (game == "ffight") return {{5, 4, kBank}};
  if (game == "sf2ce") return {{3, 4, kBank}, {7, 4, 0}, {11, 4, kBank}};
  if (game == "ghouls") return {{5, 4, kBank / 4}, {9, 8, 0}, {17, 8, kBank / 4}};
  if (game == "megaman") return {{4, 4, kBank}, {8, 4, 0}, {12, 4, 0}, {16, 4, 0}};
  return {{8, 4, kBank}, {12, 4, 0}, {16, 4, kBank}};
}

TEST_P(CartZip, GraphicsPlanesDecodeToTheDrawnBank) {
  const Bytes pix = cart::ReadFile(std::string(QUARNEL_CART) + "bank.pix");
  ASSERT_EQ(pix.size(), 0x200000u / 8 * 16);
  for (const Group& g : GraphicsGroups(GetParam().shortName)) {
    const Bytes* roms[8];
    for (u32 k = 0; k < g.count; k++) {
      roms[k] = Rom(zip, g.first + k);
      ASSERT_NE(roms[k], nullptr) << "ROM " << g.first + k;
    }
    cart::Bank bank(roms, static_cast<int>(g.count));
    ASSERT_FALSE(bank.Empty());
    const std::size_t used = g.used / 8 * 16;
    for (std::size_t i = 0; i < (bank.Rows() - cart::CrcRows(g.count)) * 16; i++)
      ASSERT_EQ(bank.RowPen(i / 16, i % 16), i < used ? pix.at(i) : 15) << "group " << g.first << " pixel " << i;
  }
}

// The board's own loader, fed the zip's graphics ROMs, fills the tile store
// with the pixels the description drew: pixel p of a word in bits
// 31 - 4p to 28 - 4p.
const std::map<std::string, Bytes>* pLoaderZip = nullptr;
int ZipLoader(u8* pDest, int* pnWrote, int i) {
  const Bytes* rom = Rom(*pLoaderZip, static_cast<u32>(i));
  if (!rom) return 1;
  std::copy(rom->begin(), rom->end(), pDest);
  if (pnWrote) *pnWrote = static_cast<int>(rom->size());
  return 0;
}

TEST(CartGraphics, BoardLoaderExpandsTheBankAsDrawn) {
  ASSERT_TRUE(SelectDriver("ffight"));
  const auto zip = cart::ReadZip(std::string(QUARNEL_ROMS) + "ffight.zip");
  const Bytes pix = cart::ReadFile(std::string(QUARNEL_CART) + "bank.pix");
  ASSERT_EQ(pix.size(), 0x200000u / 8 * 16);
  pLoaderZip = &zip;
  MorvRomLoader = ZipLoader;
  nCpsGfxLen = 0x200000;
  ASSERT_EQ(CpsInit(), 0);
  CpsLoadTiles(CpsGfx, 5);
  std::size_t wrong = 0, first = 0;
  for (std::size_t i = 0; i < pix.size() - cart::CrcRows(4) * 16; i++) {
    const std::size_t word = i / 8;
    u32 w;
    std::memcpy(&w, CpsGfx + 4 * word, 4);
    const int pen = (w >> (28 - 4 * (i % 8))) & 15;
    if (pen != pix[i] && !wrong++) first = i;
  }
  CpsExit();
  nCpsGfxLen = 0;
  MorvRomLoader = nullptr;
  EXPECT_EQ(wrong, 0u) << "first wrong pixel " << first;
}

INSTANTIATE_TEST_SUITE_P(Layouts, CartZip, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.shortName); });

}  // namespace
