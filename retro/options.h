// options.h - the core's options: the game variant among the games that share
// the zip, the sample rate, the sound-code filter, and every setting of the
// game's input list (a DIP switch byte as its eight switches).
//
// Declared through the frontend's options interface version 2 where it has
// it, else as plain variables. The variant and the sample rate take effect
// when the game is loaded; the filter and the settings at once.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "libretro.h"
#include "morv.h"

struct RetroOption {
  std::string sKey, sDesc, sInfo;
  std::vector<std::pair<std::string, std::string>> Values;  // value, label
  std::string sDefault;
  u8* pSetting = nullptr;  // a setting's byte, or null
  int nBit = -1;           // the switch of a DIP byte, or -1 for the whole byte
};

constexpr const char* RETRO_OPT_GAME = "quarnel_game";
constexpr const char* RETRO_OPT_RATE = "quarnel_sample_rate";
constexpr const char* RETRO_OPT_SOUND = "quarnel_sound_codes";

// The options for a loaded zip whose games are Variants, with nGame the
// default; settings come from the active driver, with their current bytes as
// defaults (so the driver has been started).
std::vector<RetroOption> RetroOptionsMake(const std::vector<u32>& Variants, u32 nGame);
bool RetroOptionsDeclare(retro_environment_t Env, const std::vector<RetroOption>& Options);
// The frontend's value of a key, or null.
const char* RetroOptionValue(retro_environment_t Env, const char* szKey);
// Writes the settings' bytes and the sound-code choice from the frontend's values.
void RetroOptionsApply(retro_environment_t Env, const std::vector<RetroOption>& Options);
