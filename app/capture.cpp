// PNG and WAV writers.
#include "capture.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "host.h"
#include "video/colourmap.h"

// Turns pictures into PNG files and sound into WAV files. AppPngWrite converts the pixels through
// AppPixelToRgb, compresses them and assembles the whole file in memory before opening the target.
// AppWavWriter instead streams: Open writes a header with empty sizes, Append adds samples and
// counts bytes, and Close fills in the sizes. In both, the file is put in place by the final
// Commit.
AppColourMapFn AppPictureColourMap(int nBpp) {
  if (nBpp >= 3) return ColourMap888;
  if (nBpp == 2) return ColourMap565;
  return ColourMapGrey;
}

// Copying the top bits into the free low ones spreads 5 or 6 bits over the full range: a red of 31
// becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
void AppPixelToRgb(const u8* p, int nBpp, u8* pRgb) {
  u32 v = 0;
  for (int k = 0; k < nBpp; k++) v |= static_cast<u32>(p[k]) << (8 * k);
  if (nBpp >= 3) {
    pRgb[0] = static_cast<u8>(v >> 16);
    pRgb[1] = static_cast<u8>(v >> 8);
    pRgb[2] = static_cast<u8>(v);
  } else if (nBpp == 2) {
    const u32 r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    pRgb[0] = static_cast<u8>((r << 3) | (r >> 2));  // widen so that white stays white
    pRgb[1] = static_cast<u8>((g << 2) | (g >> 4));
    pRgb[2] = static_cast<u8>((b << 3) | (b >> 2));
  } else {
    pRgb[0] = pRgb[1] = pRgb[2] = static_cast<u8>(v);
  }
}

namespace {

// PNG stores its numbers with the high byte first, unlike the WAV fields written by PutLe.
void PutBe32(std::vector<u8>& v, u32 n) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<u8>(n >> s));
}

void Chunk(std::vector<u8>& File, const char* szType, const std::vector<u8>& Data) {
  PutBe32(File, static_cast<u32>(Data.size()));
  // Marks the start of the type name, because the checksum covers type and data but not the length
  // before them.
  const size_t nStart = File.size();
  File.insert(File.end(), szType, szType + 4);
  File.insert(File.end(), Data.begin(), Data.end());
  PutBe32(File, static_cast<u32>(crc32(0, File.data() + nStart, static_cast<uInt>(File.size() - nStart))));
}

void PutLe(u8* p, u32 v, int n) {
  for (int k = 0; k < n; k++) p[k] = static_cast<u8>(v >> (8 * k));
}

}  // namespace

int AppPngWrite(const char* szPath, const u8* pPicture, int nWidth, int nHeight, int nPitch, int nBpp) {
  if (nWidth <= 0 || nHeight <= 0 || nBpp < 1 || nBpp > 4) return 1;
  // Filter byte 0 (none) before every line of RGB.
  const size_t nLine = 1 + 3 * static_cast<size_t>(nWidth);
  std::vector<u8> Raw(nLine * static_cast<size_t>(nHeight), 0);
  for (int y = 0; y < nHeight; y++) {
    // Lines are found by nPitch, which may be larger than the visible pixels; the padding is not
    // copied.
    const u8* s = pPicture + static_cast<size_t>(y) * static_cast<size_t>(nPitch);
    u8* d = Raw.data() + static_cast<size_t>(y) * nLine + 1;
    for (int x = 0; x < nWidth; x++) AppPixelToRgb(s + x * nBpp, nBpp, d + 3 * x);
  }
  // nZ goes in as the room available and comes back as the size used, hence the resize after
  // compress2.
  uLongf nZ = compressBound(static_cast<uLong>(Raw.size()));
  std::vector<u8> Z(nZ);
  if (compress2(Z.data(), &nZ, Raw.data(), static_cast<uLong>(Raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) return 1;
  Z.resize(nZ);

  std::vector<u8> File = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<u8> Ihdr;
  PutBe32(Ihdr, static_cast<u32>(nWidth));
  PutBe32(Ihdr, static_cast<u32>(nHeight));
  Ihdr.insert(Ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, filter 0, no interlace
  Chunk(File, "IHDR", Ihdr);
  Chunk(File, "IDAT", Z);
  Chunk(File, "IEND", {});

  AppFileWriter w(szPath, true);
  if (!w.File() || std::fwrite(File.data(), 1, File.size(), w.File()) != File.size()) return 1;
  return w.Commit();
}

AppWavWriter::~AppWavWriter() = default;

int AppWavWriter::Open(const char* szPath, int nRate) {
  pFile_ = std::make_unique<AppFileWriter>(szPath, true);
  FILE* h = pFile_->File();
  if (!h) {
    pFile_.reset();
    return 1;
  }
  u8 Header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutLe(Header + 16, 16, 4);  // format chunk length
  PutLe(Header + 20, 1, 2);   // PCM
  PutLe(Header + 22, 2, 2);   // stereo
  PutLe(Header + 24, static_cast<u32>(nRate), 4);
  // Bytes per second, at 4 bytes per stereo pair: 22050 Hz gives 88200.
  PutLe(Header + 28, static_cast<u32>(nRate) * 4, 4);
  PutLe(Header + 32, 4, 2);   // bytes per frame
  PutLe(Header + 34, 16, 2);  // bits per sample
  std::memcpy(Header + 36, "data", 4);
  nBytes_ = 0;
  // Once set, the flag stays until the next Open, so one short write makes Close refuse the whole
  // file.
  bFailed_ = std::fwrite(Header, 1, sizeof Header, h) != sizeof Header;
  return bFailed_ ? 1 : 0;
}

int AppWavWriter::Append(const s16* pSamples, int nPairs) {
  // An empty block is a success on an open file; without one the call fails.
  if (!pFile_ || nPairs <= 0) return pFile_ ? 0 : 1;
  std::vector<u8> Bytes(static_cast<size_t>(nPairs) * 4);
  // The cast to u16 keeps the bit pattern of negative samples: -2 is 0xFFFE and is stored as FE,
  // FF.
  for (size_t k = 0; k < static_cast<size_t>(nPairs) * 2; k++) PutLe(&Bytes[2 * k], static_cast<u16>(pSamples[k]), 2);
  if (std::fwrite(Bytes.data(), 1, Bytes.size(), pFile_->File()) != Bytes.size()) bFailed_ = true;
  nBytes_ += Bytes.size();
  return bFailed_ ? 1 : 0;
}

int AppWavWriter::Close() {
  if (!pFile_) return 1;
  FILE* h = pFile_->File();
  u8 Len[4];
  // The size fields hold 32 bits, so a longer recording is refused instead of wrapping. The 36 is
  // the 44-byte header less its first 8 bytes: 1472 bytes of samples put 1508 at offset 4 and 1472
  // at offset 40.
  bool bOk = !bFailed_ && nBytes_ + 36 <= 0xFFFFFFFFu;
  PutLe(Len, static_cast<u32>(nBytes_ + 36), 4);
  bOk = bOk && std::fseek(h, 4, SEEK_SET) == 0 && std::fwrite(Len, 1, 4, h) == 4;
  PutLe(Len, static_cast<u32>(nBytes_), 4);
  bOk = bOk && std::fseek(h, 40, SEEK_SET) == 0 && std::fwrite(Len, 1, 4, h) == 4;
  const int nRet = bOk ? pFile_->Commit() : 1;
  pFile_.reset();  // an uncommitted file is removed
  return nRet;
}
