// ym2151-render EVENTS OUT.wav [RATE]: renders a YM2151 event list
// (ym2151_events.h) through the project's chip, as a 16-bit stereo WAV at the
// chip's own rate (55,930 Hz) or at RATE.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/capture.h"
#include "common/host.h"
#include "ym2151_events.h"

int main(int argc, char** argv) {
  const int nRate = argc == 4 ? std::atoi(argv[3]) : kYmRefRate;
  if ((argc != 3 && argc != 4) || nRate < 8000 || nRate > 192000) {
    std::fprintf(stderr, "usage: ym2151-render EVENTS OUT.wav [RATE 8000-192000]\n");
    return 2;
  }
  YmEventList list;
  std::string sError;
  if (!YmReadEvents(argv[1], list, sError)) {
    std::fprintf(stderr, "error: %s\n", sError.c_str());
    return 1;
  }
  const std::vector<s16> samples = YmRenderEvents(list, nRate);
  AppWavWriter wav;
  if (wav.Open(argv[2], nRate) || wav.Append(samples.data(), int(samples.size() / 2)) || wav.Close()) {
    std::fprintf(stderr, "error: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
