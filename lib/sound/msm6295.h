// msm6295.h - the OKI MSM6295 ADPCM voice chip.
//
// Four voices play 4-bit ADPCM phrases from a sample ROM whose first 1,024 bytes
// are a table of 128 phrases (start and end byte addresses, 24-bit big-endian).
// The voices are mixed into one mono stream at the chip's 7,576 Hz and resampled
// to the output rate by linear interpolation between the last two chip samples.
//
// Usage:
//   MSM6295Init(44100, rom, romLen);   // the ROM stays owned by the caller
//   MSM6295Command(0x81); MSM6295Command(0x20);   // phrase 1 on voice 1, volume 0
//   MSM6295Command(0x08);              // stop voice 0 (bits 3-6: voices 0-3)
//   MSM6295ReadStatus();               // bits 0-3: voices playing; bits 4-7 always set
//   MSM6295Render(buf, n);             // n mono samples at the output rate
//
// One chip, no bank switching: phrase addresses reach the whole ROM directly.
// The board's .qs state leaves the voices out; MSM6295StateSave/Load keep them
// with the mix and the resampler, so that a run goes on sample for sample.
#pragma once
#include "types.h"

// Resets the voices and takes the output rate and the sample ROM.
int MSM6295Init(int nRate, const u8* pRom, int nRomLen);
void MSM6295Reset();
int MSM6295ReadStatus();
void MSM6295Command(u8 nByte);
// 1 without writing anything when the output rate is not positive.
int MSM6295Render(s16* pBuf, int nLength);
// The voices, the mix and the resampler in MSM6295_STATE_LEN bytes (host byte
// order). A load takes any bytes: values out of the chip's ranges are held at
// their bounds. The output rate and the ROM are not part of it.
constexpr int MSM6295_STATE_LEN = 120;
int MSM6295StateSave(void* pDest);
int MSM6295StateLoad(const void* pSrc);

// The chip's tables, for reference: step s and nibble n give difference
// MSM6295Difference(s, n); volume index i gives multiplier MSM6295Volume(i).
int MSM6295Difference(int nStep, int nNibble);
int MSM6295Volume(int nIndex);
