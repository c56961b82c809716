// The core options on the frontend's options interface.
#include "options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Builds a loaded game's options as RetroOption records, hands them to the frontend, and writes
// the chosen values back into the running game. RetroOptionsMake reads the active driver's inputs
// and DIP switches, so its list holds pointers to the game's own bytes. RetroOptionsDeclare turns
// that list into the frontend's structures, and RetroOptionsApply later looks each key up again
// and stores the result. The same list has to serve both calls, since it also remembers which DIP
// values were already written.
struct SoundChoice {
  const char* szValue;
  const char* szLabel;
};
// nMorvSoundChoice: bit 0 lets effect codes through, bit 1 music codes.
constexpr SoundChoice kSoundChoices[] = {
    {"3", "Effects and music"}, {"1", "Effects only"}, {"2", "Music only"}, {"0", "Neither"}};

// The frontend takes the list as non-const but only reads it.
retro_core_option_v2_category kCategories[] = {
    {"game", "Game", "The game variant and the game's own settings."},
    {"sound", "Sound", "Sample rate and the sound codes that reach the sound board."},
    {"dip_a", "Dip A", "The board's DIP switch bank A (SW(A):1 to 8)."},
    {"dip_b", "Dip B", "The board's DIP switch bank B (SW(B):1 to 8)."},
    {"dip_c", "Dip C", "The board's DIP switch bank C (SW(C):1 to 8)."},
    {nullptr, nullptr, nullptr},
};

// Lower-cases letters and digits and turns each run of other characters into one underscore, with
// none at either end: "Coin A" gives "coin_a". The unsigned cast matters because isalnum is
// undefined for negative char values.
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

// The middle part comes from whichever driver is active at the call, so nMorvDrvActive must
// already be the game's own.
std::string GameKey(const char* szName) { return std::string("quarnel_") + MorvDrvText(0) + "_" + Slug(szName); }

// Lets RetroOptionsMake leave the DIP bytes to AddDipSwitches; otherwise a bank listed among the
// inputs would also appear as one whole-byte number.
bool IsDipByte(const u8* p) {
  for (u32 b = 0; MorvDipByte(b); b++)
    if (MorvDipByte(b) == p) return true;
  return false;
}

RetroOption Option(std::string sKey, std::string sDesc, std::string sInfo, const char* szCategory,
                   std::string sDefault = {}) {
  RetroOption o;
  o.sKey = std::move(sKey);
  o.sDesc = std::move(sDesc);
  o.sInfo = std::move(sInfo);
  o.sCategory = szCategory;
  o.sDefault = std::move(sDefault);
  return o;
}

// A number setting or an on/off flag of the input list.
void AddSetting(std::vector<RetroOption>& v, const MorvInputDesc& d) {
  const std::string sLabel = d.szLabel ? d.szLabel : "Setting";
  const u8 nNow = *d.pByte;
  RetroOption o = Option(GameKey(sLabel.c_str()), sLabel, "A setting of the game.", "game", std::to_string(nNow));
  o.pSetting = d.pByte;
  if (nNow <= 1) {
    o.Values = {{"0", "Off"}, {"1", "On"}};
  } else {
    // A number such as the sf2ce family's CPU speed in MHz, which the board caps at 32.
    for (int n = 1; n <= 32; n++) o.Values.push_back({std::to_string(n), std::to_string(n)});
    // A current value above the range, say 40, gets an entry of its own so that the default is
    // among the values offered.
    if (nNow > 32) o.Values.push_back({std::to_string(nNow), std::to_string(nNow)});
  }
  v.push_back(std::move(o));
}

// One option per switch, its settings' names as values. Switches of one name
// ("Unused") get the bank and first switch in their keys: quarnel_ffight_unused_a8.
void AddDipSwitches(std::vector<RetroOption>& v) {
  std::map<std::string, int> Uses;
  MorvDipSwitch s{};
  // Counting needs its own pass, because the first switch of a name must already know that another
  // follows. It counts slugs, not names, as it is the slugs that would collide in the keys.
  for (u32 i = 0; MorvDrvDipInfo(&s, i) == 0; i++) Uses[Slug(s.szName)]++;
  for (u32 i = 0; MorvDrvDipInfo(&s, i) == 0; i++) {
    u8* p = MorvDipByte(s.nBank);
    // kCategories has DIP entries for banks 0 to 2 only, and a switch without a byte has nothing
    // to write to.
    if (!p || s.nBank > 2) continue;
    const char cBank = static_cast<char>('a' + s.nBank);
    // Finds the lowest set bit, counted from 1: mask 0x30 stops at 5. The search ends at 8 at the
    // latest.
    int nFirst = 1;
    while (nFirst < 8 && !((s.nMask >> (nFirst - 1)) & 1)) nFirst++;
    std::string sKey = GameKey(s.szName);
    if (Uses[Slug(s.szName)] > 1) {
      sKey += '_';
      sKey += cBank;
      sKey += std::to_string(nFirst);
    }
    char szDesc[96], szInfo[160], szCategory[8];
    // RetroOptionsDeclare searches for this " (Dip " suffix to cut it off again, so the two must
    // change together.
    std::snprintf(szDesc, sizeof szDesc, "%s (Dip %c)", s.szName, std::toupper(cBank));
    std::snprintf(szInfo, sizeof szInfo, "Switches %s.", s.szLocation);
    std::snprintf(szCategory, sizeof szCategory, "dip_%c", cBank);
    RetroOption o = Option(sKey, szDesc, szInfo, szCategory);
    o.pSetting = p;
    o.nMask = s.nMask;
    std::string sFactory;
    // Values and Bits grow in step; RetroOptionsApply pairs them by index.
    for (u32 k = 0; k < s.nSettings; k++) {
      o.Values.push_back({s.pSetting[k].szName, s.pSetting[k].szName});
      o.Bits.push_back(s.pSetting[k].nBits);
      if (s.pSetting[k].bDefault) sFactory = s.pSetting[k].szName;
    }
    // The default is what the byte holds now; the factory setting is only mentioned in the info
    // text.
    const int nNow = MorvDipSettingOf(s, *p);
    if (nNow >= 0) {
      o.sDefault = s.pSetting[nNow].szName;
    } else {
      // Bits that no setting names (switches that share bits with another) stay as they are.
      char sz[32];
      // With mask 0x0c and byte 0xf4 this gives "bits 0x04".
      std::snprintf(sz, sizeof sz, "bits 0x%.2x", *p & s.nMask);
      o.Values.insert(o.Values.begin(), {sz, sz});
      o.Bits.insert(o.Bits.begin(), static_cast<u8>(*p & s.nMask));
      o.sDefault = sz;
    }
    o.sInfo += " Factory setting: ";
    o.sInfo += sFactory;
    o.sInfo += '.';
    v.push_back(std::move(o));
  }
}

// What the frontend keeps pointers into must outlive the declaration.
struct Declared {
  std::vector<retro_core_option_v2_definition> Defs;
  std::vector<std::string> Descs;  // "Coin A" within its category
  std::vector<retro_variable> Vars;
  std::vector<std::string> VarTexts;
};
std::unique_ptr<Declared> pDeclared;

}  // namespace

std::vector<RetroOption> RetroOptionsMake(const std::vector<u32>& Variants, u32 nGame) {
  std::vector<RetroOption> v;
  RetroOption game =
      Option(RETRO_OPT_GAME, "Game variant", "Which of the games that use this zip runs (on the next load).", "game");
  // MorvDrvText reads the active driver, so each variant is made active in turn. The old one must
  // be back before the settings and switches below are read.
  const u32 nOld = nMorvDrvActive;
  for (u32 i : Variants) {
    nMorvDrvActive = i;
    game.Values.push_back({MorvDrvText(0), MorvDrvText(1)});
    if (i == nGame) game.sDefault = MorvDrvText(0);
  }
  nMorvDrvActive = nOld;
  v.push_back(std::move(game));
  RetroOption rate =
      Option(RETRO_OPT_RATE, "Sample rate", "The sound's sample rate (on the next load).", "sound", "44100");
  rate.Values = {{"44100", "44,100 Hz"}, {"48000", "48,000 Hz"}};
  v.push_back(std::move(rate));
  RetroOption sound =
      Option(RETRO_OPT_SOUND, "Sound codes", "Which of the game's sound codes reach the sound board.", "sound", "3");
  for (const SoundChoice& c : kSoundChoices) sound.Values.push_back({c.szValue, c.szLabel});
  v.push_back(std::move(sound));
  MorvInputDesc d{};
  for (u32 i = 0; MorvDrvInputInfo(&d, i) == 0; i++)
    if (d.nKind == INPUT_SETTING && d.pByte && !IsDipByte(d.pByte)) AddSetting(v, d);
  AddDipSwitches(v);
  return v;
}

// Keys, texts and values are passed as pointers into the caller's strings, so Options must stay in
// place while the frontend uses them.
bool RetroOptionsDeclare(retro_environment_t Env, const std::vector<RetroOption>& Options) {
  auto p = std::make_unique<Declared>();
  unsigned nVersion = 0;
  if (!Env(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &nVersion)) nVersion = 0;
  bool bOk = false;
  if (nVersion >= 2) {
    // Growing the vector would move short strings, whose characters lie inside the string object,
    // and leave earlier desc_categorized pointers dangling.
    p->Descs.reserve(Options.size());
    for (const RetroOption& o : Options) {
      retro_core_option_v2_definition def{};
      def.key = o.sKey.c_str();
      def.desc = o.sDesc.c_str();
      // Within its category a switch needs no bank in its name.
      const size_t nAt = o.nMask ? o.sDesc.rfind(" (Dip ") : std::string::npos;
      p->Descs.push_back(nAt == std::string::npos ? o.sDesc : o.sDesc.substr(0, nAt));
      def.desc_categorized = p->Descs.back().c_str();
      def.info = o.sInfo.c_str();
      def.category_key = o.sCategory.empty() ? nullptr : o.sCategory.c_str();
      // Stops one short of the array's size so that a zeroed entry remains to end the list.
      for (size_t k = 0; k < o.Values.size() && k + 1 < RETRO_NUM_CORE_OPTION_VALUES_MAX; k++)
        def.values[k] = {o.Values[k].first.c_str(), o.Values[k].second.c_str()};
      def.default_value = o.sDefault.c_str();
      p->Defs.push_back(def);
    }
    p->Defs.push_back(retro_core_option_v2_definition{});
    retro_core_options_v2 opts{kCategories, p->Defs.data()};
    bOk = Env(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &opts);
  }
  if (!bOk) {
    // Plain variables: "Description; default|other|...".
    for (const RetroOption& o : Options) {
      // The first value listed is the default, hence it leads and is skipped below: "Sample rate;
      // 44100|48000".
      std::string s = o.sDesc + "; " + o.sDefault;
      for (const auto& val : o.Values)
        if (val.first != o.sDefault) s += "|" + val.first;
      p->VarTexts.push_back(std::move(s));
    }
    // Pointers are taken only once VarTexts is complete, as adding to it could move the texts.
    for (size_t k = 0; k < Options.size(); k++) p->Vars.push_back({Options[k].sKey.c_str(), p->VarTexts[k].c_str()});
    p->Vars.push_back({nullptr, nullptr});
    bOk = Env(RETRO_ENVIRONMENT_SET_VARIABLES, p->Vars.data());
  }
  // The previous declaration's strings are freed only now, after the frontend has been given the
  // new ones.
  pDeclared = std::move(p);
  return bOk;
}

const char* RetroOptionValue(retro_environment_t Env, const char* szKey) {
  retro_variable var{szKey, nullptr};
  return Env(RETRO_ENVIRONMENT_GET_VARIABLE, &var) && var.value ? var.value : nullptr;
}

void RetroOptionsApply(retro_environment_t Env, std::vector<RetroOption>& Options) {
  for (RetroOption& o : Options) {
    const char* sz = RetroOptionValue(Env, o.sKey.c_str());
    if (!sz) continue;
    if (o.sKey == RETRO_OPT_SOUND) {
      for (const SoundChoice& c : kSoundChoices)
        if (std::strcmp(sz, c.szValue) == 0) nMorvSoundChoice = c.szValue[0] - '0';
      continue;
    }
    // The game variant and sample rate have no byte and are left alone here.
    if (!o.pSetting) continue;
    if (o.nMask) {
      if (o.sApplied == sz) continue;
      // Only the switch's own bits change: byte 0xff with mask 0x30 and bits 0x10 becomes 0xdf. A
      // value not on offer changes nothing and is not remembered in sApplied.
      for (size_t k = 0; k < o.Values.size() && k < o.Bits.size(); k++)
        if (o.Values[k].first == sz) {
          *o.pSetting = static_cast<u8>((*o.pSetting & ~o.nMask) | o.Bits[k]);
          o.sApplied = sz;
        }
      continue;
    }
    // Only a value it offers: a frontend's options file may hold anything.
    for (const auto& Value : o.Values)
      if (Value.first == sz) *o.pSetting = static_cast<u8>(std::strtol(sz, nullptr, 10));
  }
}
