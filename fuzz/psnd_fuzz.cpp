// The sound board and its two chips on anything a Z80 program, a sample ROM or a
// state file can hand them: any register writes, voice commands and bank
// numbers, phrase tables pointing anywhere, any saved board areas, renders of
// any span at several output rates. Nothing may read or write outside memory.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cps/cps.h"
#include "cps/psnd.h"
#include "sound/msm6295.h"

namespace {

const uint8_t* pIn = nullptr;
size_t nInLeft = 0;

uint8_t Next() {
  if (!nInLeft) return 0;
  nInLeft--;
  return *pIn++;
}

// A state load: every area filled from the input.
int LoadArea(const MorvStateArea* a) {
  auto* p = static_cast<uint8_t*>(a->pBase);
  for (u32 i = 0; i < a->nSize; i++) p[i] = Next();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pIn = data;
  nInLeft = size;
  static std::vector<u8> zrom(0x10000);
  const int rates[4] = {8000, 22050, 44100, 96000};
  nMorvSampleRate = rates[Next() & 3];
  nMorvSamplesPerFrame = (300 + nMorvSampleRate * 10) / 600;
  std::vector<s16> out(2 * static_cast<size_t>(nMorvSamplesPerFrame) + 2);
  pMorvSampleOut = out.data();
  // The sample ROM: a length from the input, then its bytes.
  std::vector<u8> ad(static_cast<size_t>(Next()) << 4 | Next());
  for (u8& b : ad) b = Next();
  CpsZRom = zrom.data();
  nCpsZRomLen = 0x8000 + ((Next() & 1) << 15);
  CpsAd = ad.data();
  nCpsAdLen = static_cast<int>(ad.size());
  nCpsZ80IrqPeriod = 122;
  if (PsndInit()) return 0;
  PsndChipsInit();
  MorvAreaCallback = LoadArea;
  while (nInLeft) {
    const u8 op = Next(), v = Next();
    switch (op & 7) {
      case 0: PsndWriteByte(0xF000, v); break;
      case 1: PsndWriteByte(0xF001, v); break;
      case 2: PsndWriteByte(0xF002, v); break;
      case 3: PsndWriteByte(0xF004, v); break;
      case 4: PsndRender(v * 4, v * 4 + (op >> 3) * 8); break;
      case 5: PsndScan(SCAN_WRITE | SCAN_VOLATILE); break;
      case 6: PsndReadByte(static_cast<u16>(0xF000 | (v & 0x0F))); break;
      case 7: nMorvSamplesPerFrame = 1 + v * 4; out.assign(2 * static_cast<size_t>(nMorvSamplesPerFrame), 0);
              pMorvSampleOut = out.data(); break;
    }
  }
  PsndChipsExit();
  MSM6295Reset();
  PsndExit();
  pMorvSampleOut = nullptr;
  CpsZRom = CpsAd = nullptr;
  nCpsZRomLen = nCpsAdLen = 0;
  return 0;
}
