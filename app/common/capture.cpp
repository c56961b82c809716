// PNG and WAV writers.
#include "capture.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host.h"
#include "colourmap.h"

AppColourMapFn AppPictureColourMap(int nBpp) {
  if (nBpp >= 3) return ColourMap888;
  if (nBpp == 2) return ColourMap565;
  return ColourMapGrey;
}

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

void PutLe(u8* p, u32 v, int n) {
  for (int k = 0; k < n; k++) p[k] = static_cast<u8>(v >> (8 * k));
}

struct PngSink {
  std::vector<u8>* pBytes;
  bool bFailed;
};

void PngAppend(png_structp png, png_bytep p, size_t n) {
  auto* s = static_cast<PngSink*>(png_get_io_ptr(png));
  try {
    s->pBytes->insert(s->pBytes->end(), p, p + n);
  } catch (...) {  // nothing may be thrown through libpng
    s->bFailed = true;
  }
}
void PngFlush(png_structp) {}

// 8-bit RGB lines to a PNG in memory. Lines without filters and zlib's
// default level: our pictures are flat colours with sharp edges, where the
// filters only make the file larger and the encoding slower.
bool PngEncode(const std::vector<u8>& Rgb, int nWidth, int nHeight, std::vector<u8>* pFile) {
  PngSink Sink{pFile, false};
  std::vector<png_const_bytep> Rows(static_cast<size_t>(nHeight));
  for (int y = 0; y < nHeight; y++) Rows[static_cast<size_t>(y)] = Rgb.data() + static_cast<size_t>(y) * 3 * nWidth;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports its errors by a jump back here; every C++ object is made above.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &Sink, PngAppend, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(nWidth), static_cast<png_uint_32>(nHeight), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
  png_set_rows(png, info, const_cast<png_bytepp>(Rows.data()));
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return !Sink.bFailed;
}

}  // namespace

int AppPngWrite(const char* szPath, const u8* pPicture, int nWidth, int nHeight, int nPitch, int nBpp) {
  if (nWidth <= 0 || nHeight <= 0 || nBpp < 1 || nBpp > 4) {
    errno = EINVAL;
    return 1;
  }
  const size_t nLine = 3 * static_cast<size_t>(nWidth);
  std::vector<u8> Rgb(nLine * static_cast<size_t>(nHeight));
  for (int y = 0; y < nHeight; y++) {
    const u8* s = pPicture + static_cast<size_t>(y) * static_cast<size_t>(nPitch);
    u8* d = Rgb.data() + static_cast<size_t>(y) * nLine;
    for (int x = 0; x < nWidth; x++) AppPixelToRgb(s + x * nBpp, nBpp, d + 3 * x);
  }
  // Encoded in memory, so that the file itself is written like every other
  // file of the front end.
  std::vector<u8> File;
  if (!PngEncode(Rgb, nWidth, nHeight, &File)) {
    errno = ENOMEM;
    return 1;
  }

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
  // A stream cannot have its sizes written at the end: they say "unknown", as
  // the players of piped WAV expect.
  if (pFile_->Stream()) {
    PutLe(Header + 4, 0xFFFFFFFFu, 4);
    PutLe(Header + 40, 0xFFFFFFFFu, 4);
  }
  PutLe(Header + 16, 16, 4);  // format chunk length
  PutLe(Header + 20, 1, 2);   // PCM
  PutLe(Header + 22, 2, 2);   // stereo
  PutLe(Header + 24, static_cast<u32>(nRate), 4);
  PutLe(Header + 28, static_cast<u32>(nRate) * 4, 4);
  PutLe(Header + 32, 4, 2);   // bytes per frame
  PutLe(Header + 34, 16, 2);  // bits per sample
  std::memcpy(Header + 36, "data", 4);
  nBytes_ = 0;
  bFailed_ = std::fwrite(Header, 1, sizeof Header, h) != sizeof Header;
  nError_ = bFailed_ ? errno : 0;
  return bFailed_ ? 1 : 0;
}

int AppWavWriter::Append(const s16* pSamples, int nPairs) {
  if (!pFile_ || nPairs <= 0) return pFile_ ? 0 : 1;
  std::vector<u8> Bytes(static_cast<size_t>(nPairs) * 4);
  for (size_t k = 0; k < static_cast<size_t>(nPairs) * 2; k++) PutLe(&Bytes[2 * k], static_cast<u16>(pSamples[k]), 2);
  if (std::fwrite(Bytes.data(), 1, Bytes.size(), pFile_->File()) != Bytes.size() && !bFailed_) {
    bFailed_ = true;
    nError_ = errno;
  }
  nBytes_ += Bytes.size();
  return bFailed_ ? 1 : 0;
}

int AppWavWriter::Close() {
  if (!pFile_) {
    errno = EBADF;
    return 1;
  }
  FILE* h = pFile_->File();
  bool bOk = !bFailed_;
  if (bFailed_) errno = nError_;
  else if (nBytes_ + 36 > 0xFFFFFFFFu) bOk = false, errno = EFBIG;
  if (bOk && !pFile_->Stream()) {
    u8 Len[4];
    PutLe(Len, static_cast<u32>(nBytes_ + 36), 4);
    bOk = std::fseek(h, 4, SEEK_SET) == 0 && std::fwrite(Len, 1, 4, h) == 4;
    PutLe(Len, static_cast<u32>(nBytes_), 4);
    bOk = bOk && std::fseek(h, 40, SEEK_SET) == 0 && std::fwrite(Len, 1, 4, h) == 4;
  }
  const int nRet = bOk ? pFile_->Commit() : 1;
  pFile_.reset();  // an uncommitted file is removed (errno kept)
  return nRet;
}
