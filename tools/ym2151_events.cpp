/*
 * Turns a text list of chip writes into checked events, renders those events to interleaved stereo
 * samples, and loads WAV samples into the same layout. The reader enforces the limits and sample
 * order that the renderer relies on to walk the list once. Both readers report failure by
 * returning false with a message that starts with the path.
 */
#include "ym2151_events.h"

#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "sound/ym2151.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File Open(const std::string& sPath) { return File(std::fopen(sPath.c_str(), "rb"), std::fclose); }

}  // namespace

bool YmReadEvents(const std::string& sPath, YmEventList& list, std::string& sError) {
  File f = Open(sPath);
  if (!f) return sError = sPath + ": " + std::strerror(errno), false;
  list = {};
  char line[256];
  int nLine = 0;
  while (std::fgets(line, sizeof line, f.get())) {
    nLine++;
    const std::string where = sPath + ":" + std::to_string(nLine) + ": ";
    if (nLine == 1) {
      if (std::sscanf(line, "N %d", &list.nSamples) != 1 || list.nSamples < 0 || list.nSamples > kYmMaxSamples)
        return sError = where + "expected \"N <samples>\"", false;
      continue;
    }
    YmEvent e;
    char extra;
    // The trailing %c skips whitespace first, so a newline leaves the count at 3 while any further
    // text makes it 4 and the line is refused.
    if (std::sscanf(line, "%d %x %x %c", &e.nSample, &e.nReg, &e.nValue, &extra) != 3 || e.nSample < 0 ||
        e.nReg < 0 || e.nReg > 0xFF || e.nValue < 0 || e.nValue > 0xFF)
      return sError = where + "expected \"<sample> <register hex> <value hex>\"", false;
    // Equal samples are allowed; such writes keep their file order.
    if (!list.writes.empty() && e.nSample < list.writes.back().nSample)
      return sError = where + "writes out of order", false;
    list.writes.push_back(e);
  }
  if (nLine == 0) return sError = sPath + ": empty", false;
  return true;
}

std::vector<std::int16_t> YmRenderEvents(const YmEventList& list, int nRate) {
  // Rounds down, in 64 bits because the product can exceed an int: chip sample 100 at 44100 Hz
  // gives 4410000 / 55930 = 78.
  const auto at = [nRate](int nChipSample) { return int(std::int64_t(nChipSample) * nRate / kYmRefRate); };
  const int n = at(list.nSamples);
  std::vector<std::int16_t> l(n), r(n), out(2 * size_t(n));
  // A failed start still returns the full length, all zeros.
  if (YM2151Init(1, kYmRefClock, nRate)) return out;
  int done = 0;
  size_t w = 0;
  while (done < n) {
    // Applies every write due by now, so the next one left lies past done and each pass renders at
    // least one sample. Writes landing at n or later are not applied.
    for (; w < list.writes.size() && at(list.writes[w].nSample) <= done; w++)
      YM2151WriteReg(0, list.writes[w].nReg, list.writes[w].nValue);
    const int next = w < list.writes.size() ? std::min(n, at(list.writes[w].nSample)) : n;
    YM2151UpdateOne(0, l.data() + done, r.data() + done, next - done);
    done = next;
  }
  YM2151Shutdown();
  for (int i = 0; i < n; i++) {
    out[2 * size_t(i)] = l[i];
    out[2 * size_t(i) + 1] = r[i];
  }
  return out;
}

bool YmReadWav(const std::string& sPath, std::vector<std::int16_t>& samples, std::string& sError) {
  File f = Open(sPath);
  if (!f) return sError = sPath + ": " + std::strerror(errno), false;
  auto u32At = [](const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | unsigned(p[3]) << 24; };
  unsigned char head[12];
  if (std::fread(head, 1, 12, f.get()) != 12 || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
    return sError = sPath + ": not a WAV file", false;
  bool bFormat = false;
  unsigned char chunk[8];
  while (std::fread(chunk, 1, 8, f.get()) == 8) {
    const unsigned nSize = u32At(chunk + 4);
    if (!std::memcmp(chunk, "fmt ", 4)) {
      unsigned char fmt[16];
      if (nSize < 16 || std::fread(fmt, 1, 16, f.get()) != 16) break;
      if (fmt[0] != 1 || fmt[2] != 2 || fmt[14] != 16) return sError = sPath + ": not 16-bit stereo PCM", false;
      bFormat = true;
      // Skips any format extension plus the pad byte that keeps RIFF chunks even: size 18 skips 2.
      std::fseek(f.get(), long(nSize - 16 + (nSize & 1)), SEEK_CUR);
    } else if (!std::memcmp(chunk, "data", 4)) {
      if (!bFormat) break;
      samples.resize(nSize / 2);
      if (std::fread(samples.data(), 2, samples.size(), f.get()) != samples.size()) break;
      for (auto& s : samples) {  // little-endian on disk
        const auto* b = reinterpret_cast<const unsigned char*>(&s);
        s = std::int16_t(b[0] | b[1] << 8);
      }
      return true;
    } else {
      std::fseek(f.get(), long(nSize + (nSize & 1)), SEEK_CUR);
    }
  }
  return sError = sPath + ": no 16-bit stereo data", false;
}
