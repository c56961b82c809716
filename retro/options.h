// options.h - the core's options: the game variant among the games that share
// the zip, the sample rate, the sound-code filter, the game's DIP switches by
// name (one option per switch, in a category per bank) and its other settings.
//
// The keys of a game's own options carry its short name
// (quarnel_ffight_coin_a), so that the frontend's one options file keeps each
// game's settings apart; the general options are shared. Declared through the
// frontend's options interface version 2 where it has it, else as plain
// variables. The variant and the sample rate take effect when the game is
// loaded; the filter and the settings at once.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "libretro.h"
#include "morv.h"

struct RetroOption {
  std::string sKey, sDesc, sInfo;
  std::string sCategory;  // a key of the categories below
  std::vector<std::pair<std::string, std::string>> Values;  // value, label
  std::string sDefault;
  u8* pSetting = nullptr;  // a setting's byte, or null
  u8 nMask = 0;            // a DIP switch's bits of the byte; 0: the whole byte is a number
  std::vector<u8> Bits;    // a DIP switch: the byte's bits for each value
  std::string sApplied;    // the value last written to the byte
};

constexpr const char* RETRO_OPT_GAME = "quarnel_game";
constexpr const char* RETRO_OPT_RATE = "quarnel_sample_rate";
constexpr const char* RETRO_OPT_SOUND = "quarnel_sound_codes";

// The options for a loaded zip whose games are Variants, with nGame the
// default; the game's own options come from the active driver, with its
// current bytes as defaults (so the driver has been started).
std::vector<RetroOption> RetroOptionsMake(const std::vector<u32>& Variants, u32 nGame);
bool RetroOptionsDeclare(retro_environment_t Env, const std::vector<RetroOption>& Options);
// The frontend's value of a key, or null.
const char* RetroOptionValue(retro_environment_t Env, const char* szKey);
// Writes the settings' bytes and the sound-code choice from the frontend's
// values. A DIP switch is written only when its value changed since the last
// time, so that of two switches that share bits the one last changed holds.
void RetroOptionsApply(retro_environment_t Env, std::vector<RetroOption>& Options);
