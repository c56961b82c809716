// The CPS picture from any machine state, as a loaded state file can leave
// it: the input is the register file (256 bytes), then a board byte (picture
// depth and which game's board values), then RAM contents repeated over the
// whole 0x900000-0x92FFFF block. Two frames' captures and pictures are drawn
// into a picture with no slack around it, so any stray write shows.
#include <cstddef>
#include <cstring>
#include <vector>

#include "cps/cps.h"

namespace {

u32 Colour(int r, int g, int b, int i) { return static_cast<u32>(r << 16 | g << 8 | b) ^ static_cast<u32>(i); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* pData, size_t nSize) {
  if (nSize < 0x101) return 0;
  const int board = pData[0x100];
  nCpsGfxLen = (board & 0x40) ? 0x600000 : 0x200000;
  if (CpsInit()) return 0;
  for (int i = 0; i < 0x10000; ++i) CpsGfx[(i * 97) % nCpsGfxLen] = static_cast<u8>(i * 13);
  nCpsGfxScroll = (board & 0x40) ? 0x400000 : 0;
  if (board & 0x80) {  // the sf2 board's layer register and enables
    nCpsLcReg = 0x54;
    CpsLayEn[0] = 8;
    CpsLayEn[1] = 0x10;
    CpsLayEn[2] = 2;
  }
  std::vector<u8> ram(CPS_RAM_BLOCK_LEN);
  CpsRamPoint(ram.data());
  const size_t body = nSize - 0x101;
  for (size_t i = 0; body && i < 0x30000; ++i) CpsRam90[i] = pData[0x101 + i % body];
  std::memcpy(CpsReg, pData, 0x100);
  std::memcpy(CpsSaveReg, pData, 0x100);
  std::memcpy(CpsSavePal, CpsRam90, 0x1000);
  MorvColourMap = Colour;

  const int bpp = 1 + (board & 3);
  std::vector<u8> picture(static_cast<size_t>(384) * 224 * bpp);
  pMorvPicture = picture.data();
  nMorvPicturePitch = 384 * bpp;
  nMorvPictureBpp = bpp;
  nMorvLayerMask = static_cast<u8>(0xF0 | (board >> 2));
  if (CpsPalInit() == 0 && CpsObjInit() == 0) {
    for (int f = 0; f < 2; ++f) {
      CpsObjGet();
      CpsDraw();
    }
  }
  CpsObjExit();
  CpsPalExit();
  CpsRamPoint(nullptr);
  pMorvPicture = nullptr;
  CpsExit();
  nCpsGfxLen = 0;
  nCpsGfxScroll = 0;
  nMorvLayerMask = 0xFF;
  return 0;
}
