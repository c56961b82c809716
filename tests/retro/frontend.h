// frontend.h - a libretro frontend of our own for tests and benchmarks: loads
// a core with dlopen and drives it a frame at a time, keeping the frame's
// picture and sound CRCs as quarnel-run --hash prints them.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "libretro.h"

struct RetroFrameHash {
  std::uint32_t nPicture, nSound;
  bool operator==(const RetroFrameHash&) const = default;
};

class RetroFrontend {
 public:
  // Opens the core and calls retro_init; Ok() tells whether it worked.
  explicit RetroFrontend(const char* szCore);
  ~RetroFrontend();  // retro_deinit and dlclose
  RetroFrontend(const RetroFrontend&) = delete;
  RetroFrontend& operator=(const RetroFrontend&) = delete;
  bool Ok() const { return bOk_; }

  bool Load(const std::string& sPath);
  void Unload();
  // One frame with the RetroPad buttons held (bit RETRO_DEVICE_ID_JOYPAD_* per port).
  RetroFrameHash Run(const unsigned (&Buttons)[4] = {});
  std::vector<std::uint8_t> Serialize();
  bool Unserialize(const std::vector<std::uint8_t>& State);

  // What the frontend answers and what the core told it.
  std::map<std::string, std::string> OptionValues;  // GET_VARIABLE: these, else the declared default
  bool bVideo = true;                               // GET_AUDIO_VIDEO_ENABLE bit 0
  bool bKeep = true;  // keep the picture and sound and their CRCs (off: only count frames)
  unsigned nOptionsVersion = 2;                     // GET_CORE_OPTIONS_VERSION
  bool bMessageExt = true;                          // SET_MESSAGE_EXT understood
  std::vector<std::string> Log, Messages;
  std::vector<retro_input_descriptor> Descriptors;  // labels copied into DescriptorLabels
  std::vector<std::string> DescriptorLabels;
  std::map<std::string, std::string> OptionDefaults;
  std::map<std::string, std::vector<std::string>> OptionChoices;
  std::map<std::string, std::string> OptionCategory, OptionDesc, OptionInfo;  // version 2: by key
  std::vector<std::string> Categories;                                        // their keys
  std::vector<retro_memory_descriptor> MemoryMap;
  bool bAchievements = false;
  std::vector<std::vector<std::string>> PortDevices;  // SET_CONTROLLER_INFO: each port's device names
  const void* pLastPicture = nullptr;                 // as the core handed it
  size_t nLastPitch = 0;
  retro_system_av_info AvInfo{};
  unsigned nWidth = 0, nHeight = 0;
  int nFramesDrawn = 0;  // frames whose picture the core sent (not a dupe)
  std::vector<std::uint32_t> Picture;
  std::vector<std::int16_t> Sound;  // the last frame's

  // The core's entry points.
  struct Api {
    void (*init)();
    void (*deinit)();
    unsigned (*api_version)();
    void (*get_system_info)(retro_system_info*);
    void (*get_system_av_info)(retro_system_av_info*);
    void (*set_environment)(retro_environment_t);
    void (*set_video_refresh)(retro_video_refresh_t);
    void (*set_audio_sample)(retro_audio_sample_t);
    void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
    void (*set_input_poll)(retro_input_poll_t);
    void (*set_input_state)(retro_input_state_t);
    void (*reset)();
    void (*run)();
    size_t (*serialize_size)();
    bool (*serialize)(void*, size_t);
    bool (*unserialize)(const void*, size_t);
    bool (*load_game)(const retro_game_info*);
    void (*unload_game)();
    void* (*get_memory_data)(unsigned);
    size_t (*get_memory_size)(unsigned);
    void (*cheat_reset)();
    void (*cheat_set)(unsigned, bool, const char*);
  } api{};

 private:
  static bool Environment(unsigned nCmd, void* pData);
  static void Video(const void* pData, unsigned nWidth, unsigned nHeight, size_t nPitch);
  static size_t AudioBatch(const std::int16_t* pData, size_t nFrames);
  static void InputPoll() {}
  static std::int16_t InputState(unsigned nPort, unsigned nDevice, unsigned nIndex, unsigned nId);
  static void LogPrintf(retro_log_level nLevel, const char* szFormat, ...);

  void* hCore_ = nullptr;
  bool bOk_ = false, bLoaded_ = false;
  unsigned Buttons_[4] = {};
  std::uint32_t nPictureCrc_ = 0;
  std::vector<std::string> VariableTexts_;
};
