// The desktop program's frame step with run-ahead 0, 1 and 2 (the demo
// cartridge's ffight, drawn and with sound, on the test double of the
// platform, so only the emulation and the machine's snapshots are timed).
//   runahead_bench [FRAMES]   (default 3000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app.h"
#include "audio/dsound.h"
#include "common/config.h"
#include "common/host.h"
#include "fake_platform.h"
#include "scrn.h"

int main(int argc, char** argv) {
  const int nFrames = argc > 1 ? std::atoi(argv[1]) : 3000;
  if (nFrames <= 0) return 1;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quarnel-runahead" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "cfg");
  std::filesystem::current_path(dir);
  FakeReset();
  AppConfigDefaults();
  AppInstallHost();
  MorvStartup();
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", QUARNEL_ROMS);
  if (ScrnInit() || DSoundInit()) return 1;
  nMorvSampleRate = nDSoundSamRate;
  nMorvSamplesPerFrame = nDSoundSegLen;
  DSoundPlay();
  if (AppStartGame(1)) {
    std::fprintf(stderr, "cannot start the demo cartridge from %s\n", QUARNEL_ROMS);
    return 1;
  }
  for (int n = 0; n < 300; n++) AppRunFrame(true, false, true);  // past the start
  double dPlain = 0;
  for (int nAhead = 0; nAhead <= 2; nAhead++) {
    nAppRunAhead = nAhead;
    const auto t = std::chrono::steady_clock::now();
    for (int n = 0; n < nFrames; n++) AppRunFrame(true, false, true);
    const double us = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count() * 1e6 / nFrames;
    if (nAhead == 0) dPlain = us;
    std::printf("run-ahead %d: %.1f us per drawn frame (%.2f x run-ahead 0, %.1f %% of a 16.7 ms frame)\n", nAhead,
                us, us / dPlain, us / 166.67);
  }
  AppStopGame();
  MorvShutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
