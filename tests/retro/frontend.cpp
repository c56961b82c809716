// The test frontend: dlopen, the callbacks and the CRCs.
#include "frontend.h"

#include <dlfcn.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

RetroFrontend* pCurrent = nullptr;  // callbacks carry no context: one frontend at a time

// F is deduced from the api member passed in, so the cast gives that entry point's own signature.
// A missing symbol leaves f null and returns false.
template <typename F>
bool Resolve(void* h, const char* szName, F*& f) {
  f = reinterpret_cast<F*>(dlsym(h, szName));
  return f != nullptr;
}

}  // namespace

RetroFrontend::RetroFrontend(const char* szCore) {
  hCore_ = dlopen(szCore, RTLD_NOW | RTLD_LOCAL);
  // A failed open leaves bOk_ false and puts the loader's reason in Log, where the test fixture
  // picks it up for its failure message.
  if (!hCore_) {
    Log.push_back(dlerror());
    return;
  }
  bool b = true;
// Resolve stands before "&& b" so that every name is still looked up after one has failed, while b
// stays false from the first miss on.
#define QUARNEL_RESOLVE(name) b = Resolve(hCore_, "retro_" #name, api.name) && b
  QUARNEL_RESOLVE(init);
  QUARNEL_RESOLVE(deinit);
  QUARNEL_RESOLVE(api_version);
  QUARNEL_RESOLVE(get_system_info);
  QUARNEL_RESOLVE(get_system_av_info);
  QUARNEL_RESOLVE(set_environment);
  QUARNEL_RESOLVE(set_video_refresh);
  QUARNEL_RESOLVE(set_audio_sample);
  QUARNEL_RESOLVE(set_audio_sample_batch);
  QUARNEL_RESOLVE(set_input_poll);
  QUARNEL_RESOLVE(set_input_state);
  QUARNEL_RESOLVE(reset);
  QUARNEL_RESOLVE(run);
  QUARNEL_RESOLVE(serialize_size);
  QUARNEL_RESOLVE(serialize);
  QUARNEL_RESOLVE(unserialize);
  QUARNEL_RESOLVE(load_game);
  QUARNEL_RESOLVE(unload_game);
  QUARNEL_RESOLVE(get_memory_data);
  QUARNEL_RESOLVE(get_memory_size);
  QUARNEL_RESOLVE(cheat_reset);
  QUARNEL_RESOLVE(cheat_set);
#undef QUARNEL_RESOLVE
  // api_version is called only when all symbols resolved. Returning here keeps bOk_ false, so the
  // destructor closes the library without calling deinit.
  if (!b || api.api_version() != RETRO_API_VERSION) return;
  // This must be set before set_environment and init, because the core may call back from inside
  // them and the callbacks dereference pCurrent.
  pCurrent = this;
  api.set_environment(Environment);
  api.set_video_refresh(Video);
  api.set_audio_sample([](std::int16_t, std::int16_t) {});
  api.set_audio_sample_batch(AudioBatch);
  api.set_input_poll(InputPoll);
  api.set_input_state(InputState);
  api.init();
  bOk_ = true;
}

// The order matters: the game is unloaded before deinit, and both run before dlclose, which can
// unmap the code they live in. pCurrent is cleared only if no later frontend has taken it over.
RetroFrontend::~RetroFrontend() {
  if (bOk_) {
    Unload();
    api.deinit();
  }
  if (hCore_) dlclose(hCore_);
  if (pCurrent == this) pCurrent = nullptr;
}

bool RetroFrontend::Load(const std::string& sPath) {
  Unload();
  // Only the path is passed, with no data and size 0, so the core has to read the file itself.
  retro_game_info info{sPath.c_str(), nullptr, 0, nullptr};
  bLoaded_ = api.load_game(&info);
  if (bLoaded_) api.get_system_av_info(&AvInfo);
  return bLoaded_;
}

// bLoaded_ makes a repeated call harmless, which Load and the destructor rely on when no game is
// loaded.
void RetroFrontend::Unload() {
  if (bLoaded_) api.unload_game();
  bLoaded_ = false;
}

// The buttons are copied first because the core asks for them through InputState during api.run().
// In that same call Video and AudioBatch leave the picture CRC and the samples that are returned
// here. After a dupe the CRC is still the last picture's; with bKeep off both values are 0.
RetroFrameHash RetroFrontend::Run(const unsigned (&Buttons)[4]) {
  std::memcpy(Buttons_, Buttons, sizeof Buttons_);
  api.run();
  if (!bKeep) return {};
  // The CRC covers the samples' bytes in host order: 735 stereo frames are 1470 values, or 2940
  // bytes.
  const uLong nSound = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(Sound.data()),
                             static_cast<uInt>(Sound.size() * sizeof(std::int16_t)));
  return {nPictureCrc_, static_cast<std::uint32_t>(nSound)};
}

// An empty vector means failure: either the core reported size 0 or it refused to write the state.
std::vector<std::uint8_t> RetroFrontend::Serialize() {
  std::vector<std::uint8_t> v(api.serialize_size());
  if (v.empty() || !api.serialize(v.data(), v.size())) v.clear();
  return v;
}

bool RetroFrontend::Unserialize(const std::vector<std::uint8_t>& State) {
  return api.unserialize(State.data(), State.size());
}

bool RetroFrontend::Environment(unsigned nCmd, void* pData) {
  RetroFrontend& f = *pCurrent;
  switch (nCmd) {
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(pData)->log = LogPrintf;
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      // Video copies and hashes four bytes per pixel, so no other format can be accepted.
      return *static_cast<const retro_pixel_format*>(pData) == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_SET_MESSAGE:
      f.Messages.push_back(static_cast<const retro_message*>(pData)->msg);
      return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE_EXT:
      // Refusing the call stands for a frontend that knows only SET_MESSAGE, so a core can fall
      // back to that.
      if (!f.bMessageExt) return false;
      f.Messages.push_back(static_cast<const retro_message_ext*>(pData)->msg);
      return true;
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS: {
      const auto* m = static_cast<const retro_memory_map*>(pData);
      f.MemoryMap.assign(m->descriptors, m->descriptors + m->num_descriptors);
      return true;
    }
    case RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS:
      f.bAchievements = *static_cast<const bool*>(pData);
      return true;
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
      f.PortDevices.clear();
      // The port list ends at an entry with null types, while each port's devices are counted by
      // num_types.
      for (const auto* c = static_cast<const retro_controller_info*>(pData); c->types; c++) {
        f.PortDevices.emplace_back();
        for (unsigned k = 0; k < c->num_types; k++) f.PortDevices.back().push_back(c->types[k].desc);
      }
      return true;
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
      *static_cast<unsigned*>(pData) = f.nOptionsVersion;
      return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
      // With nOptionsVersion below 2 the core has to offer its options another way, such as
      // SET_VARIABLES.
      if (f.nOptionsVersion < 2) return false;
      const auto* o = static_cast<const retro_core_options_v2*>(pData);
      f.OptionDefaults.clear();
      f.OptionChoices.clear();
      f.OptionCategory.clear();
      f.OptionDesc.clear();
      f.OptionInfo.clear();
      f.Categories.clear();
      // The categories pointer may be null, hence the test on c; definitions is walked without
      // such a test and ends at a null key.
      for (const retro_core_option_v2_category* c = o->categories; c && c->key; c++) f.Categories.push_back(c->key);
      for (const retro_core_option_v2_definition* d = o->definitions; d->key; d++) {
        f.OptionDefaults[d->key] = d->default_value ? d->default_value : "";
        f.OptionCategory[d->key] = d->category_key ? d->category_key : "";
        f.OptionDesc[d->key] = d->desc_categorized ? d->desc_categorized : d->desc;
        f.OptionInfo[d->key] = d->info ? d->info : "";
        for (const retro_core_option_value* v = d->values; v->value; v++) f.OptionChoices[d->key].push_back(v->value);
      }
      return true;
    }
    case RETRO_ENVIRONMENT_SET_VARIABLES: {
      // "Description; default|other|..."
      f.OptionDefaults.clear();
      f.OptionChoices.clear();
      for (const auto* v = static_cast<const retro_variable*>(pData); v->key; v++) {
        // "Rate; 44100|48000" gives the choices 44100 and 48000, with 44100 as the default. Text
        // without "; " gives a single empty choice.
        const char* p = std::strstr(v->value, "; ");
        std::string s = p ? p + 2 : "";
        std::vector<std::string>& c = f.OptionChoices[v->key];
        // Each piece is pushed before the test for a further bar, so c holds at least one entry
        // and c.front() below is valid.
        for (size_t at = 0;;) {
          const size_t bar = s.find('|', at);
          c.push_back(s.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
          if (bar == std::string::npos) break;
          at = bar + 1;
        }
        f.OptionDefaults[v->key] = c.front();
      }
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* v = static_cast<retro_variable*>(pData);
      auto it = f.OptionValues.find(v->key);
      if (it == f.OptionValues.end()) it = f.OptionDefaults.find(v->key);
      if (it == f.OptionDefaults.end()) return false;
      // The core receives a pointer into the frontend's own map, good only until that entry is
      // changed or removed.
      v->value = it->second.c_str();
      return true;
    }
    // No change is ever reported, so editing OptionValues while a game runs is not announced to
    // the core.
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(pData) = false;
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: {
      f.Descriptors.clear();
      f.DescriptorLabels.clear();
      for (const auto* d = static_cast<const retro_input_descriptor*>(pData); d->description; d++) {
        f.Descriptors.push_back(*d);
        f.DescriptorLabels.push_back(d->description);
      }
      for (size_t k = 0; k < f.Descriptors.size(); k++) f.Descriptors[k].description = nullptr;  // use the copies
      return true;
    }
    // Bit 1, the sound, stays set: the answer is 3 with bVideo on and 2 with it off.
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE:
      *static_cast<int*>(pData) = (f.bVideo ? 1 : 0) | 2;
      return true;
    // Returning true is the whole answer; it promises that InputState handles the mask id.
    case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS:
      return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
      *static_cast<bool*>(pData) = true;
      return true;
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
      return true;
    default:
      return false;
  }
}

void RetroFrontend::Video(const void* pData, unsigned nWidth, unsigned nHeight, size_t nPitch) {
  RetroFrontend& f = *pCurrent;
  if (!pData) return;  // a dupe: the last picture stands
  f.nFramesDrawn++;
  f.pLastPicture = pData;
  f.nLastPitch = nPitch;
  // Counting and the last pointer come before this test, so they work with bKeep off, without the
  // cost of copying and hashing.
  if (!f.bKeep) return;
  f.nWidth = nWidth;
  f.nHeight = nHeight;
  f.Picture.resize(static_cast<size_t>(nWidth) * nHeight);
  uLong c = crc32(0, nullptr, 0);
  // Rows are taken without their padding: at width 384 that is 1536 bytes each, whatever the
  // pitch. Chaining c from row to row makes the result equal to one CRC over the packed Picture.
  for (unsigned y = 0; y < nHeight; y++) {
    const auto* pRow = static_cast<const std::uint8_t*>(pData) + y * nPitch;
    std::memcpy(f.Picture.data() + static_cast<size_t>(y) * nWidth, pRow, nWidth * 4u);
    c = crc32(c, pRow, nWidth * 4u);
  }
  f.nPictureCrc_ = static_cast<std::uint32_t>(c);
}

// One frame is a left and right pair, hence 2 * nFrames values. assign replaces what was there, so
// Sound holds a whole frame's sound only if the core sends it in one batch.
size_t RetroFrontend::AudioBatch(const std::int16_t* pData, size_t nFrames) {
  if (pCurrent->bKeep) pCurrent->Sound.assign(pData, pData + 2 * nFrames);
  return nFrames;
}

// With a port's mask at 0x0108, ids 3 and 8 read 1, other ids below 16 read 0, and the mask id
// returns 0x0108 itself.
std::int16_t RetroFrontend::InputState(unsigned nPort, unsigned nDevice, unsigned, unsigned nId) {
  if (nPort >= 4 || nDevice != RETRO_DEVICE_JOYPAD) return 0;
  const unsigned m = pCurrent->Buttons_[nPort];
  if (nId == RETRO_DEVICE_ID_JOYPAD_MASK) return static_cast<std::int16_t>(m);
  return nId < 16 ? static_cast<std::int16_t>((m >> nId) & 1) : 0;
}

// Text beyond 4095 characters is cut off by vsnprintf, and the level is dropped.
void RetroFrontend::LogPrintf(retro_log_level, const char* szFormat, ...) {
  char sz[4096];
  va_list ap;
  va_start(ap, szFormat);
  std::vsnprintf(sz, sizeof sz, szFormat, ap);
  va_end(ap);
  pCurrent->Log.push_back(sz);
}
