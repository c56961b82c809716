// The libretro core through the test frontend: frames per second beside
// quarnel-run --bench, and what a state save plus a load costs per frame (as
// run-ahead does every frame, and rewind at every step).
//   retro_bench [FRAMES]   (default 3000, the demo cartridge's ffight.zip)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int nFrames = argc > 1 ? std::atoi(argv[1]) : 3000;
  if (nFrames <= 0) return 1;
  RetroFrontend f{QUARNEL_CORE};
  if (!f.Ok() || !f.Load(std::string(QUARNEL_ROMS) + "ffight.zip")) {
    std::fprintf(stderr, "cannot load the core or ffight.zip\n");
    return 1;
  }
  f.bKeep = false;  // the frontend's own CRCs are not the core's cost
  for (int n = 0; n < 300; n++) f.Run();  // past the start

  Clock::time_point t = Clock::now();
  for (int n = 0; n < nFrames; n++) f.Run();
  const double dRun = Seconds(t);
  std::printf("core through the test frontend: frames: %d seconds: %.3f fps: %.1f\n", nFrames, dRun, nFrames / dRun);
  std::fflush(stdout);
  const std::string sCmd = std::string(QUARNEL_RUN) + " --rompath " + QUARNEL_ROMS + " --game ffight --frames " +
                           std::to_string(nFrames) + " --bench";
  std::printf("quarnel-run --bench: ");
  std::fflush(stdout);
  if (std::system(sCmd.c_str()) != 0) std::printf("(failed)\n");

  // A frame, then a save and a load, as run-ahead does; only the state calls are timed.
  std::vector<std::uint8_t> State(f.api.serialize_size());
  double dSave = 0, dLoad = 0, dFrames = 0;
  for (int n = 0; n < nFrames; n++) {
    t = Clock::now();
    f.Run();
    dFrames += Seconds(t);
    t = Clock::now();
    f.api.serialize(State.data(), State.size());
    dSave += Seconds(t);
    t = Clock::now();
    f.api.unserialize(State.data(), State.size());
    dLoad += Seconds(t);
  }
  // What no save and load can go below: the state's bytes copied out and back in.
  std::vector<std::uint8_t> Copy(State.size());
  double dCopy = 0;
  for (int n = 0; n < nFrames; n++) {
    f.Run();
    t = Clock::now();
    std::memcpy(Copy.data(), State.data(), State.size());
    std::memcpy(State.data(), Copy.data(), State.size());
    dCopy += Seconds(t);
  }
  const double us = 1e6 / nFrames;
  std::printf("state: %zu bytes; save %.2f us, load %.2f us, save+load %.2f us per frame = %.1f %% of a frame's "
              "emulation (%.1f us)\n",
              State.size(), dSave * us, dLoad * us, (dSave + dLoad) * us, 100 * (dSave + dLoad) / dFrames,
              dFrames * us);
  std::printf("two plain copies of the state's bytes between frames: %.2f us\n", dCopy * us);
  return 0;
}
