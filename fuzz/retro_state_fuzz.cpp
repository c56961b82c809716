// The libretro core's retro_unserialize on states from strangers (netplay
// peers, state files): a real state of the test cartridge (ffight, 30
// frames), patched with any bytes, loaded, then a few frames run. No state
// may make the core read or write outside its memory or stop returning. The
// core's sources are linked in, not loaded as the shared object.
#include <libretro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"

namespace {

std::vector<uint8_t> Good, Patched;

bool Env(unsigned nCmd, void* pData) {
  switch (nCmd) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: return true;
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE: *static_cast<int*>(pData) = 3; return true;
    default: return false;
  }
}
void Video(const void*, unsigned, unsigned, size_t) {}
size_t Audio(const int16_t*, size_t nFrames) { return nFrames; }
void Poll() {}
int16_t Input(unsigned, unsigned, unsigned, unsigned) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  retro_set_environment(Env);
  retro_set_video_refresh(Video);
  retro_set_audio_sample_batch(Audio);
  retro_set_input_poll(Poll);
  retro_set_input_state(Input);
  retro_init();
  retro_game_info Game{};
  Game.path = QUARNEL_ROMS "ffight.zip";
  if (!retro_load_game(&Game)) {
    std::fprintf(stderr, "the cartridge's ffight.zip did not load\n");
    std::abort();
  }
  for (int k = 0; k < 30; k++) retro_run();
  Good.resize(retro_serialize_size());
  if (Good.empty() || !retro_serialize(Good.data(), Good.size())) std::abort();
  return 0;
}

// The input is a list of patches (FuzzPatch).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
  FuzzPatch(Good, p, n, &Patched);
  retro_unserialize(Patched.data(), Patched.size());
  for (int k = 0; k < 3; k++) retro_run();
  return 0;
}
