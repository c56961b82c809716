// The audio output on the platform's looping sound buffer.
#include "audio/dsound.h"

#include <cstring>

#include "common/config.h"
#include "platform/platform.h"

int nDSoundFps = 600;
int nDSoundSegLen = 0;
int nDSoundBufferBytes = 0;
s16* pDSoundNextSound = nullptr;
bool bDSoundOkay = false;
bool bDSoundPlaying = false;
bool bDSoundSilentDevice = false;
static std::unique_ptr<s16[]> NextSoundStore;  // what pDSoundNextSound points into
static bool bDSoundBuffer = false;  // the platform's buffer exists

// Where the device plays and where frames are written, in segments counted
// from DSoundPlay (so a lap of the ring is told from the next).
static u64 nPlaySeg = 0;   // the segment the play position is in
static u64 nWriteSeg = 0;  // the segment the next frame goes into
static int nLastRingSeg = 0;
// Whether the device keeps time: measured once, some seconds after DSoundPlay.
constexpr u32 kMeasureMs = 3000;
constexpr int kMeasureTolerance = 50;  // 1/50: off by 2 % or more is not real time
static bool bDeviceClock = false;      // the device has been found to keep time
static bool bMeasured = false;
static u32 tPlayStart = 0;
// Each frame's wait from its write to its first sample played, in segments
// (the writer's view of the sound lag), summed since DSoundPlay.
static double dLagSegs = 0;
static u64 nLagFrames = 0;

int DSoundSegCount() { return nDSoundSegCount == 1 ? 2 : nDSoundSegCount; }

int DSoundExit() {
  BassFilterExit();
  bDSoundOkay = false;
  bDSoundPlaying = false;
  bDSoundSilentDevice = false;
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
  bDSoundSilentDevice = PlatAudioSilent();
  bDeviceClock = PlatAudioKeepsTime();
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
  nLastRingSeg = 0;
  nPlaySeg = 0;
  // The first frame goes into the segment that segment 0 becomes on the next
  // lap: a whole buffer of lag, as the pump always gave.
  nWriteSeg = u64(DSoundSegCount());
  tPlayStart = PlatTime();
  bMeasured = false;
  dLagSegs = 0;
  nLagFrames = 0;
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

// Moves nPlaySeg on to the segment the play position is in now.
static void Track() {
  const int nCount = DSoundSegCount();
  int s = int(PlatAudioPosition() / (u32(nDSoundSegLen) * 4));
  if (s > nCount - 1) s = nCount - 1;
  if (nLastRingSeg < 0 || nLastRingSeg >= nCount) nLastRingSeg = 0;
  nPlaySeg += u64((s - nLastRingSeg + nCount) % nCount);
  nLastRingSeg = s;
  if (bMeasured || !bDeviceClock) return;
  const u32 nElapsed = PlatTime() - tPlayStart;
  if (nElapsed < kMeasureMs) return;
  bMeasured = true;
  const s64 nPlayedMs = s64(nPlaySeg) * nDSoundSegLen * 1000 / nDSoundSamRate;
  const s64 nOff = nPlayedMs - s64(nElapsed);
  if ((nOff < 0 ? -nOff : nOff) * kMeasureTolerance >= s64(nElapsed)) bDeviceClock = false;
}

bool DSoundKeepsTime() { return bDSoundOkay && bDeviceClock; }

int DSoundFramesDue() {
  if (!bDSoundBuffer || nDSoundSegLen <= 0) return 0;
  Track();
  // Free: every segment up to the one the play position has just left, a lap on.
  const u64 nLast = nPlaySeg + u64(DSoundSegCount()) - 1;
  return nLast >= nWriteSeg ? int(nLast - nWriteSeg + 1) : 0;
}

int DSoundFrameDone() {
  if (!bDSoundBuffer || !pDSoundNextSound || nDSoundSegLen <= 0) return 1;
  Track();
  const u64 nCount = u64(DSoundSegCount());
  if (bAppBassFilter) BassFilterApply(pDSoundNextSound, nDSoundSegLen);
  // Behind the play position (a device faster than the frames): the next
  // segment it reaches. A whole lap ahead (a slower one): no room.
  if (nWriteSeg <= nPlaySeg) nWriteSeg = nPlaySeg + 1;
  if (nWriteSeg >= nPlaySeg + nCount) return 1;
  const u32 nSegBytes = u32(nDSoundSegLen) * 4;
  PlatAudioWrite(u32(nWriteSeg % nCount) * nSegBytes, pDSoundNextSound, nSegBytes);
  const u32 nInSeg = PlatAudioPosition() % nSegBytes;  // how far the play position is into its segment
  dLagSegs += double(nWriteSeg - nPlaySeg) - double(nInSeg) / nSegBytes;
  nLagFrames++;
  nWriteSeg++;
  return 0;
}

double DSoundLagMs() {
  if (!nLagFrames || nDSoundSamRate <= 0) return 0;
  return dLagSegs / double(nLagFrames) * nDSoundSegLen * 1000.0 / nDSoundSamRate;
}

int DSoundSilence(int nFrames) {
  if (!pDSoundNextSound) return 1;
  for (int i = 0; i < nFrames; i++) {
    std::memset(pDSoundNextSound, 0, size_t(nDSoundSegLen) * 4);
    DSoundFrameDone();
  }
  return 0;
}
