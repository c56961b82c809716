// capture.h - pictures and sound to files: PNG (8-bit RGB, through libpng) and
// 16-bit stereo WAV (written here: a 44-byte header, then the samples as they
// come). Both write through AppFileWriter (host.h) like every other file of
// the front end.
#pragma once
#include <memory>

#include "morv.h"

class AppFileWriter;

// The colour map for a picture that is to be saved: 8-8-8 for 3 and 4 bytes
// per pixel, 5-6-5 for 2 and grey for 1 (colourmap.h).
using AppColourMapFn = u32 (*)(int, int, int, int);
AppColourMapFn AppPictureColourMap(int nBpp);
// Pixel value (low nBpp bytes, little-endian) back to 8-bit r, g, b.
void AppPixelToRgb(const u8* p, int nBpp, u8* pRgb);

// Writes a picture of nBpp bytes per pixel, lines nPitch bytes apart, as a PNG. 0 / 1.
int AppPngWrite(const char* szPath, const u8* pPicture, int nWidth, int nHeight, int nPitch, int nBpp);

// A WAV file of 16-bit stereo samples, appended frame by frame.
class AppWavWriter {
 public:
  AppWavWriter() = default;
  ~AppWavWriter();
  AppWavWriter(const AppWavWriter&) = delete;
  AppWavWriter& operator=(const AppWavWriter&) = delete;
  int Open(const char* szPath, int nRate);
  int Append(const s16* pSamples, int nPairs);
  // Writes the sizes and puts the file in place; 0 / 1. Written to a device or
  // FIFO, the sizes in the header say "unknown" (0xFFFFFFFF).
  int Close();

 private:
  std::unique_ptr<AppFileWriter> pFile_;
  u64 nBytes_ = 0;
  bool bFailed_ = false;
  int nError_ = 0;  // errno of the first failed write
};
