// The audio output on the platform's looping sound buffer.
#include "audio/dsound.h"

#include <cstring>

#include "common/config.h"
#include "platform/platform.h"

int nDSoundFps = 600;
int nDSoundSegLen = 0;
int nDSoundBufferBytes = 0;
s16* pDSoundNextSound = nullptr;
int nDSoundLastSeg = 0;
bool bDSoundOkay = false;
bool bDSoundPlaying = false;
int (*DSoundFrameCallback)(bool bDraw) = DSoundSilence;
static std::unique_ptr<s16[]> NextSoundStore;  // what pDSoundNextSound points into
static bool bDSoundBuffer = false;  // the platform's buffer exists

int DSoundSegCount() { return nDSoundSegCount == 1 ? 2 : nDSoundSegCount; }

int DSoundSilence(bool) {
  if (!pDSoundNextSound) return 1;
  std::memset(pDSoundNextSound, 0, size_t(nDSoundSegLen) * 4);
  return 0;
}

int DSoundExit() {
  BassFilterExit();
  bDSoundOkay = false;
  bDSoundPlaying = false;
  pDSoundNextSound = nullptr;
  NextSoundStore.reset();
  if (bDSoundBuffer) PlatAudioClose();
  bDSoundBuffer = false;
  return 0;
}

int DSoundInit() {
  DSoundExit();
  if (nDSoundSamRate <= 0 || nDSoundFps <= 0) return 1;
  s64 nSegLen = (s64(nDSoundFps) / 2 + s64(nDSoundSamRate) * 10) / nDSoundFps;
  s64 nBytes = nSegLen * DSoundSegCount() * 4;
  // A buffer of 0 bytes cannot be made; neither can one of absurd size.
  if (nSegLen <= 0 || nBytes <= 0 || nBytes > (64 << 20)) return 1;
  nDSoundSegLen = int(nSegLen);
  nDSoundBufferBytes = int(nBytes);
  if (PlatAudioOpen(nDSoundSamRate, nDSoundBufferBytes)) {
    DSoundExit();
    return 1;
  }
  bDSoundBuffer = true;
  NextSoundStore = ZeroedArray<s16>(2 * size_t(nDSoundSegLen));
  pDSoundNextSound = NextSoundStore.get();
  if (!pDSoundNextSound) {
    DSoundExit();
    return 1;
  }
  bDSoundOkay = true;
  BassFilterInit();
  return 0;
}

int DSoundClear() {
  if (!bDSoundBuffer || PlatAudioClearBuffer()) return 1;
  if (pDSoundNextSound) std::memset(pDSoundNextSound, 0, size_t(nDSoundSegLen) * 4);
  return 0;
}

int DSoundPlay() {
  if (!bDSoundOkay) return 1;
  DSoundClear();
  if (PlatAudioPlay()) return 1;
  bDSoundPlaying = true;
  return 0;
}

int DSoundStop() {
  bDSoundPlaying = false;
  if (!bDSoundOkay) return 1;
  PlatAudioStop();
  return 0;
}

int DSoundPump() {
  if (!bDSoundBuffer || nDSoundSegLen <= 0) return 1;
  const int nCount = DSoundSegCount();
  const u32 nSegBytes = u32(nDSoundSegLen) * 4;
  u32 s = PlatAudioPosition() / nSegBytes;
  if (s > u32(nCount - 1)) s = u32(nCount - 1);
  if (nDSoundLastSeg < 0 || nDSoundLastSeg >= nCount) nDSoundLastSeg = 0;
  if (s == u32(nDSoundLastSeg)) {
    PlatSleep(2);
    return 0;
  }
  u32 w = u32(nDSoundLastSeg);
  u32 n = (w + 1) % u32(nCount);
  for (;;) {
    // The segment just left gets the samples rendered by the previous callback.
    if (pDSoundNextSound) PlatAudioWrite(w * nSegBytes, pDSoundNextSound, nSegBytes);
    DSoundFrameCallback(n == s);
    if (bAppBassFilter) BassFilterApply(pDSoundNextSound, nDSoundSegLen);
    w = n;
    nDSoundLastSeg = int(n);
    n = (n + 1) % u32(nCount);
    if (w == s) break;
  }
  return 0;
}
