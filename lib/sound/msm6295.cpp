// The MSM6295: phrase table, the four ADPCM voices, the mix and the resampler.
#include "sound/msm6295.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Phase units added per output sample. One chip sample is used up per gRate units, so at 48000 a
// new mix falls due after seven outputs (7 * 7576 = 53032), leaving a phase of 5032.
constexpr int kChipRate = 7576;
constexpr int kAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Copied whole into Saved, so its field order and sizes are part of the state layout.
struct Voice {
  u32 position;  // nibble number; even takes the high nibble of its byte
  u32 end;
  s32 signal;
  s32 step;      // 0..48 when used
  s32 volume;
  s32 output;
};

int gDiff[49 * 16];
bool gDiffBuilt = false;
int gVolume[16];

Voice gVoice[4];
// The low four bits mark playing voices; the high four stay set.
u32 gStatus = 0xF0;
u32 gPending = 0;
s32 gCurrent = 0, gPrevious = 0;
s32 gPhase = 0;
int gRate = 0;
const u8* gRom = nullptr;
u32 gRomLen = 0;

void BuildTables() {
  if (!gDiffBuilt) {
    for (int s = 0; s < 49; s++) {
      int base = static_cast<int>(16.0 * std::pow(1.1, s));
      for (int n = 0; n < 16; n++) {
        int m = ((n & 7) * 2 + 1) * base;
        // Bit 3 is the sign and the low three bits the size: at step 0 (base 16), nibble 7 gives
        // 15 * 16 / 16 = 15 and nibble 15 gives -15.
        gDiff[s * 16 + n] = (n & 8 ? -m : m) / 16;
      }
    }
    gDiffBuilt = true;
  }
  for (int i = 0; i < 16; i++) gVolume[i] = static_cast<int>(80.0 * std::pow(0.70794576, i));
}

void StepVoice(int ch) {
  Voice& v = gVoice[ch];
  // Also how a stop command takes effect: it sets end to 0, and the next mix silences the output
  // here.
  if (v.position >= v.end) {
    v.signal = v.output = 0;
    gStatus &= ~(1u << ch);
    return;
  }
  u32 byte = v.position >> 1;
  if (byte >= gRomLen) {
    v.position = 0;  // a phrase that runs off the ROM reads on from its start
    return;
  }
  u32 nibble = (v.position & 1) ? gRom[byte] & 15 : gRom[byte] >> 4;
  v.position++;
  // The step is limited before use, not after adjusting, so between samples it may rest at -1 or
  // as high as 56.
  if (v.step < 0) v.step = 0;
  if (v.step > 48) v.step = 48;
  // The leak pulls the signal toward zero; the sum saturates like the chip's output
  // stage rather than wrapping round.
  s32 s = v.signal * 63 / 64 + gDiff[v.step * 16 + nibble];
  v.signal = s < -32768 ? -32768 : (s > 32767 ? 32767 : s);
  v.step += kAdjust[nibble & 7];
  v.output = v.volume * v.signal;
}

s32 Mix() {
  for (int ch = 0; ch < 4; ch++) StepVoice(ch);
  // Four voices at volume 80 and full signal total about 10.5 million, well within 32 bits, so
  // only the quartered sum needs limiting.
  s32 sum = (gVoice[0].output + gVoice[1].output + gVoice[2].output + gVoice[3].output) >> 2;
  return sum < -0x7FF0 ? -0x7FF0 : (sum > 0x7FF0 ? 0x7FF0 : sum);
}

u32 Be24(u32 at) { return gRom[at] << 16 | gRom[at + 1] << 8 | gRom[at + 2]; }

void Start(u32 phrase, u32 select) {
  int ch = -1;
  for (int b = 0; b < 4; b++)
    if (select & (0x10u << b)) {
      ch = b;
      break;
    }
  // Each table entry takes 8 bytes, of which the first six hold the start and end byte addresses,
  // doubled below into nibble numbers. The lowest voice bit set wins.
  u32 at = phrase * 8;
  if (ch < 0 || !gRom || at + 6 > gRomLen) return;
  Voice& v = gVoice[ch];
  v.position = 2 * Be24(at);
  v.end = 2 * Be24(at + 3);
  v.signal = v.step = v.output = 0;
  v.volume = gVolume[select & 15];
  gStatus |= 1u << ch;
}

struct Saved {
  Voice voice[4];
  u32 status, pending;
  s32 current, previous, phase;
  u32 pad;
};
static_assert(sizeof(Saved) == MSM6295_STATE_LEN);

}  // namespace

int MSM6295StateSave(void* pDest) {
  Saved s{};
  std::memcpy(s.voice, gVoice, sizeof s.voice);
  s.status = gStatus;
  s.pending = gPending;
  s.current = gCurrent;
  s.previous = gPrevious;
  s.phase = gPhase;
  std::memcpy(pDest, &s, sizeof s);
  return 0;
}

int MSM6295StateLoad(const void* pSrc) {
  Saved s;
  std::memcpy(&s, pSrc, sizeof s);
  for (int ch = 0; ch < 4; ch++) {
    Voice v = s.voice[ch];
    v.signal = std::clamp<s32>(v.signal, -32768, 32767);
    v.step = std::clamp<s32>(v.step, -8, 56);  // one adjustment past either end at most
    // The bound comes from the table built by MSM6295Init, and the phase limit below from its
    // rate, so Init must run before a load.
    v.volume = std::clamp<s32>(v.volume, 0, gVolume[0]);
    v.output = v.volume * v.signal;  // as every step leaves it
    gVoice[ch] = v;
  }
  gStatus = (s.status & 0x0F) | 0xF0;
  gPending = s.pending & 0xFF;
  gCurrent = std::clamp<s32>(s.current, -0x7FF0, 0x7FF0);
  gPrevious = std::clamp<s32>(s.previous, -0x7FF0, 0x7FF0);
  // Render leaves the phase at most one increment above gRate - 1; the limit also bounds its
  // catch-up loop.
  gPhase = std::clamp<s32>(s.phase, 0, gRate > 0 ? gRate + kChipRate - 1 : 0);
  return 0;
}

int MSM6295Difference(int nStep, int nNibble) {
  return nStep >= 0 && nStep < 49 && nNibble >= 0 && nNibble < 16 ? gDiff[nStep * 16 + nNibble] : 0;
}
int MSM6295Volume(int nIndex) { return nIndex >= 0 && nIndex < 16 ? gVolume[nIndex] : 0; }

int MSM6295Init(int nRate, const u8* pRom, int nRomLen) {
  BuildTables();
  gRate = nRate;
  gRom = pRom;
  // A null ROM gets length 0, so the range checks keep it from being read.
  gRomLen = pRom && nRomLen > 0 ? static_cast<u32>(nRomLen) : 0;
  MSM6295Reset();
  return 0;
}

void MSM6295Reset() {
  for (Voice& v : gVoice) v = Voice{};
  gStatus = 0xF0;
  gPending = 0;
  gCurrent = gPrevious = 0;
  gPhase = 0;
}

int MSM6295ReadStatus() { return static_cast<int>(gStatus); }

// A start takes two bytes: 0x85 then 0x21 plays phrase 5 on voice 1 at volume index 1 (56). The
// pending byte keeps bit 7, so phrase 0 still counts as pending. With nothing pending, bits 3 to 6
// stop voices 0 to 3.
void MSM6295Command(u8 nByte) {
  if (gPending) {
    Start(gPending & 0x7F, nByte);
    gPending = 0;
  } else if (nByte & 0x80) {
    gPending = nByte;
  } else {
    for (int ch = 0; ch < 4; ch++)
      if (nByte & (0x08u << ch)) {
        gVoice[ch].end = 0;
        gStatus &= ~(1u << ch);
      }
  }
}

int MSM6295Render(s16* pBuf, int nLength) {
  if (gRate <= 0) return 1;
  for (int i = 0; i < nLength; i++) {
    if (gPhase >= gRate) {
      gPrevious = gCurrent;
      while (gPhase >= gRate) {
        gCurrent = Mix();
        gPhase -= gRate;
      }
    }
    // The phase is below gRate here, so the result lies between the two mixes and fits 16 bits.
    // The products need 64 bits at high rates, such as 32752 * 95999.
    s64 out = (static_cast<s64>(gCurrent) * gPhase + static_cast<s64>(gPrevious) * (gRate - gPhase)) / gRate;
    pBuf[i] = static_cast<s16>(out);
    gPhase += kChipRate;
  }
  return 0;
}
