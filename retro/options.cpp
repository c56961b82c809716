// The core options on the frontend's options interface.
#include "options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct SoundChoice {
  const char* szValue;
  const char* szLabel;
};
// nMorvSoundChoice: bit 0 lets effect codes through, bit 1 music codes.
constexpr SoundChoice kSoundChoices[] = {
    {"3", "Effects and music"}, {"1", "Effects only"}, {"2", "Music only"}, {"0", "Neither"}};

std::string Slug(const char* szLabel) {
  std::string s;
  for (const char* p = szLabel; *p; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) s += static_cast<char>(std::tolower(c));
    else if (!s.empty() && s.back() != '_') s += '_';
  }
  while (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

void AddSetting(std::vector<RetroOption>& v, const MorvInputDesc& d) {
  const std::string sLabel = d.szLabel ? d.szLabel : "Setting";
  const std::string sKey = std::string("quarnel_") + Slug(sLabel.c_str());
  const u8 nNow = *d.pByte;
  if (sLabel.rfind("Dip ", 0) == 0) {
    // A bank of eight switches; switch 1 is bit 0.
    for (int b = 0; b < 8; b++) {
      RetroOption o{.sKey = sKey + "_" + std::to_string(b + 1), .sDesc = sLabel + " switch " + std::to_string(b + 1),
                    .sInfo = "A DIP switch of the board; what each one does is the game's own.",
                    .Values = {{"off", "Off"}, {"on", "On"}}, .sDefault = (nNow >> b) & 1 ? "on" : "off",
                    .pSetting = d.pByte, .nBit = b};
      v.push_back(std::move(o));
    }
    return;
  }
  RetroOption o{.sKey = sKey, .sDesc = sLabel, .sInfo = "A setting of the game.", .Values = {},
                .sDefault = std::to_string(nNow), .pSetting = d.pByte, .nBit = -1};
  if (nNow <= 1) {
    o.Values = {{"0", "Off"}, {"1", "On"}};
  } else {
    // A number such as the sf2ce family's CPU speed in MHz, which the board caps at 32.
    for (int n = 1; n <= 32; n++) o.Values.push_back({std::to_string(n), std::to_string(n)});
    if (nNow > 32) o.Values.push_back({std::to_string(nNow), std::to_string(nNow)});
  }
  v.push_back(std::move(o));
}

// What the frontend keeps pointers into must outlive the declaration.
struct Declared {
  std::vector<retro_core_option_v2_definition> Defs;
  std::vector<retro_variable> Vars;
  std::vector<std::string> VarTexts;
};
std::unique_ptr<Declared> pDeclared;

}  // namespace

std::vector<RetroOption> RetroOptionsMake(const std::vector<u32>& Variants, u32 nGame) {
  std::vector<RetroOption> v;
  RetroOption game{.sKey = RETRO_OPT_GAME, .sDesc = "Game variant",
                   .sInfo = "Which of the games that use this zip runs (on the next load).", .Values = {},
                   .sDefault = "", .pSetting = nullptr, .nBit = -1};
  const u32 nOld = nMorvDrvActive;
  for (u32 i : Variants) {
    nMorvDrvActive = i;
    game.Values.push_back({MorvDrvText(0), MorvDrvText(1)});
    if (i == nGame) game.sDefault = MorvDrvText(0);
  }
  nMorvDrvActive = nOld;
  v.push_back(std::move(game));
  v.push_back({.sKey = RETRO_OPT_RATE, .sDesc = "Sample rate", .sInfo = "The sound's sample rate (on the next load).",
               .Values = {{"44100", "44,100 Hz"}, {"48000", "48,000 Hz"}}, .sDefault = "44100", .pSetting = nullptr,
               .nBit = -1});
  RetroOption sound{.sKey = RETRO_OPT_SOUND, .sDesc = "Sound codes",
                    .sInfo = "Which of the game's sound codes reach the sound board.", .Values = {}, .sDefault = "3",
                    .pSetting = nullptr, .nBit = -1};
  for (const SoundChoice& c : kSoundChoices) sound.Values.push_back({c.szValue, c.szLabel});
  v.push_back(std::move(sound));
  MorvInputDesc d{};
  for (u32 i = 0; MorvDrvInputInfo(&d, i) == 0; i++)
    if (d.nKind == INPUT_SETTING && d.pByte) AddSetting(v, d);
  return v;
}

bool RetroOptionsDeclare(retro_environment_t Env, const std::vector<RetroOption>& Options) {
  auto p = std::make_unique<Declared>();
  unsigned nVersion = 0;
  if (!Env(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &nVersion)) nVersion = 0;
  bool bOk = false;
  if (nVersion >= 2) {
    for (const RetroOption& o : Options) {
      retro_core_option_v2_definition def{};
      def.key = o.sKey.c_str();
      def.desc = o.sDesc.c_str();
      def.info = o.sInfo.c_str();
      for (size_t k = 0; k < o.Values.size() && k + 1 < RETRO_NUM_CORE_OPTION_VALUES_MAX; k++)
        def.values[k] = {o.Values[k].first.c_str(), o.Values[k].second.c_str()};
      def.default_value = o.sDefault.c_str();
      p->Defs.push_back(def);
    }
    p->Defs.push_back(retro_core_option_v2_definition{});
    static retro_core_option_v2_category kNoCategories[] = {{nullptr, nullptr, nullptr}};
    retro_core_options_v2 opts{kNoCategories, p->Defs.data()};
    bOk = Env(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &opts);
  }
  if (!bOk) {
    // Plain variables: "Description; default|other|...".
    for (const RetroOption& o : Options) {
      std::string s = o.sDesc + "; " + o.sDefault;
      for (const auto& val : o.Values)
        if (val.first != o.sDefault) s += "|" + val.first;
      p->VarTexts.push_back(std::move(s));
    }
    for (size_t k = 0; k < Options.size(); k++) p->Vars.push_back({Options[k].sKey.c_str(), p->VarTexts[k].c_str()});
    p->Vars.push_back({nullptr, nullptr});
    bOk = Env(RETRO_ENVIRONMENT_SET_VARIABLES, p->Vars.data());
  }
  pDeclared = std::move(p);
  return bOk;
}

const char* RetroOptionValue(retro_environment_t Env, const char* szKey) {
  retro_variable var{szKey, nullptr};
  return Env(RETRO_ENVIRONMENT_GET_VARIABLE, &var) && var.value ? var.value : nullptr;
}

void RetroOptionsApply(retro_environment_t Env, const std::vector<RetroOption>& Options) {
  for (const RetroOption& o : Options) {
    const char* sz = RetroOptionValue(Env, o.sKey.c_str());
    if (!sz) continue;
    if (o.sKey == RETRO_OPT_SOUND) {
      for (const SoundChoice& c : kSoundChoices)
        if (std::strcmp(sz, c.szValue) == 0) nMorvSoundChoice = c.szValue[0] - '0';
      continue;
    }
    if (!o.pSetting) continue;
    if (o.nBit >= 0) {
      const u8 m = static_cast<u8>(1u << o.nBit);
      *o.pSetting = std::strcmp(sz, "on") == 0 ? (*o.pSetting | m) : (*o.pSetting & ~m);
      continue;
    }
    char* pEnd = nullptr;
    const long n = std::strtol(sz, &pEnd, 10);
    if (pEnd != sz && !*pEnd && n >= 0 && n <= 255) *o.pSetting = static_cast<u8>(n);
  }
}
