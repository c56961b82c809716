// Bindings of the game's inputs: default rules, presets, the per-frame step,
// sliders and the per-game file lines.
#include "input.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/config.h"
#include "dinp.h"

// Binds the inputs a driver describes to physical sources and writes the resulting bytes into the
// game. InputBindingsCreate sizes the table from a description callback, the rules and presets
// fill bindings by matching tags, and InputFileLine and InputFileWrite carry them from and to
// text. InputPoll starts the device frame and sets bInputRead, which the switch, axis and slider
// steps consult. Slider positions move in InputSliders, while InputPoll just reports them, so a
// movement reaches the game at the next poll.
InputBinding* pInputBinding = nullptr;
u32 nInputCount = 0;
bool bInputRead = false;
bool (*InputFocusCheck)() = nullptr;

const char* const szInputPresetName[INPUT_PRESET_COUNT] = {
    "Keyboard",   "Joystick 1",          "Joystick 2",       "Joystick 3",
    "HotRod J1",  "HotRod J2",           "---------------",  "ANALOG:",
    "J1 Absolute", "J1 Centering Slider", "J1 Normal Slider", "Kbd Centering Slider",
    "Kbd Normal Slider", "Pads",
};

namespace {

std::unique_ptr<InputBinding[]> BindingStore;  // what pInputBinding points into
InputInfoFn pDescInfo = nullptr;
// Remembers that the table could not be allocated, so that InputFileWrite fails and the existing
// per-game file is kept instead of being replaced by one without input lines.
bool bCreateFailed = false;
char szSourceText[96];

constexpr int KEYBOARD = -1;  // device of the digital rule
constexpr int MODE_ABSOLUTE = 0, MODE_CENTRING = 1, MODE_NORMAL = 2;
// With the centring pair a held key still reaches the end of the range: the pull takes a tenth of
// the distance, at most about 3251, and the step adds 0xE00, which is 3584.
constexpr s16 SPEED_NORMAL = 0x700, SPEED_CENTRING = 0xE00, CENTER_CENTRING = 10;
// The high byte of a position is what the game sees, so these limits give bytes 0x01 to 0xFF with
// 0x80 at the centre.
constexpr s32 POS_CENTRE = 0x8000, POS_MIN = 0x0100, POS_MAX = 0xFF00;

// Numbers of the file and of tags: C strtol rules with base 0, read at 64 bits so
// that a value written from a wider field (a negative speed is eight hex digits)
// reads back the same on every platform; callers truncate to the field.
s64 ReadNumber(const char*& p) {
  char* pEnd = nullptr;
  s64 v = std::strtoll(p, &pEnd, 0);
  // Without digits strtoll leaves pEnd at the start, so the text position does not move and the
  // value is 0. It skips leading blanks itself, which lets successive calls read a list such as "0
  // 1".
  p = pEnd;
  return v;
}

bool StartsWith(const char* s, const char* szPrefix) {
  return std::strncmp(s, szPrefix, std::strlen(szPrefix)) == 0;
}


bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The rest of the tag after "p1 " ... "p4 ", or null when the tag is another player's.
const char* PlayerName(const char* szTag, int nPlayer) {
  // Players count from 0 here and from 1 in tags: player 1 looks for "p2 ".
  if (nPlayer < 0 || nPlayer > 3) return nullptr;
  const char szPrefix[4] = {'p', static_cast<char>('1' + nPlayer), ' ', 0};
  return std::strncmp(szTag, szPrefix, 3) == 0 ? szTag + 3 : nullptr;
}

// The axis letter of a name "x-axis", or 0 when the name is not a letter and "-axis".
char AxisLetter(const char* szName) {
  // The letter test comes first, so an empty name is rejected before the character after it is
  // looked at.
  return IsLetter(szName[0]) && std::strcmp(szName + 1, "-axis") == 0 ? szName[0] : 0;
}

void SetSwitch(InputBinding* b, int nCode) {
  b->nSource = SRC_SWITCH;
  b->nSwitch = static_cast<u16>(nCode);
}

u16 JoyCode(int j, int c) { return static_cast<u16>(0x4000 | j << 8 | (c & 0xFF)); }

struct DigitalName {
  const char* szName;
  u8 nKey;
  u8 nJoyControl;
};
constexpr DigitalName kDigital[] = {
    {"up", 0xC8, 0x01},     {"down", 0xD0, 0x02},   {"left", 0xCB, 0x03},   {"right", 0xCD, 0x04},
    {"fire 1", 0x2C, 0x10}, {"fire 2", 0x2D, 0x11}, {"fire 3", 0x2E, 0x12}, {"fire 4", 0x1E, 0x13},
    {"fire 5", 0x1F, 0x14}, {"fire 6", 0x20, 0x15},
};

// A tag of another player or an unknown name leaves the binding as it was, which lets several
// rules run over the same binding in turn.
void RuleDigital(InputBinding* b, const char* szTag, int nPlayer, int nDevice) {
  const char* szName = PlayerName(szTag, nPlayer);
  if (!szName) return;
  if (nDevice != KEYBOARD && StartsWith(szName, "fire ")) {
    // A joystick has a button for any number: "fire N" is button N (0 is button 1 too).
    const char* p = szName + 5;
    s64 n = ReadNumber(p);
    if (n == 0) n = 1;
    // "fire 3" becomes control 0x12, the third button.
    SetSwitch(b, JoyCode(nDevice, static_cast<int>(0x10 + n - 1)));
    return;
  }
  for (const DigitalName& d : kDigital) {
    if (std::strcmp(szName, d.szName) != 0) continue;
    SetSwitch(b, nDevice == KEYBOARD ? d.nKey : JoyCode(nDevice, d.nJoyControl));
    return;
  }
}

void SetSlider(InputBinding* b, u8 nSource, int nMode) {
  b->nSource = nSource;
  b->nSpeed = nMode == MODE_NORMAL ? SPEED_NORMAL : SPEED_CENTRING;
  b->nCenter = nMode == MODE_NORMAL ? 0 : CENTER_CENTRING;
}

struct KeyAxis {
  char cLetter;
  u8 nDec, nInc;
};
constexpr KeyAxis kKeyAxes[] = {{'x', 0xCB, 0xCD}, {'y', 0xC8, 0xD0}, {'z', 0x2F, 0x21}};

void RuleKeySlider(InputBinding* b, const char* szTag, int nPlayer, int nMode) {
  const char* szName = PlayerName(szTag, nPlayer);
  if (!szName) return;
  char c = AxisLetter(szName);
  for (const KeyAxis& k : kKeyAxes) {
    if (c != k.cLetter) continue;
    b->nSliderDec = k.nDec;
    b->nSliderInc = k.nInc;
    SetSlider(b, SRC_SLIDER, nMode);  // the position is left where it is
    return;
  }
}

// Any letter followed by "-axis" is bound, but only x, y and z choose an axis; another letter
// keeps the nAxis already there. Nothing is changed unless the name matches.
void RuleJoyAxis(InputBinding* b, const char* szTag, int nPlayer, int nJoy, int nMode) {
  const char* szName = PlayerName(szTag, nPlayer);
  if (!szName) return;
  char c = AxisLetter(szName);
  if (!c) return;
  b->nJoy = static_cast<u8>(nJoy);
  if (c >= 'x' && c <= 'z') b->nAxis = static_cast<u8>(c - 'x');
  b->nPosition = POS_CENTRE;
  if (nMode == MODE_NORMAL || nMode == MODE_CENTRING)
    SetSlider(b, SRC_JOYSLIDER, nMode);
  else
    b->nSource = SRC_JOYAXIS;
}

// Two fixed layouts of an arcade-style keyboard control panel.
struct HotRodName {
  const char* szName;
  u8 nKey[2];
};
constexpr HotRodName kHotRod[] = {
    {"up", {0x48, 0x13}},     {"down", {0x50, 0x21}},   {"left", {0x4B, 0x20}},
    {"right", {0x4D, 0x22}},  {"fire 1", {0x2A, 0x11}}, {"fire 2", {0x2C, 0x12}},
    {"fire 3", {0x2D, 0x1A}}, {"fire 4", {0x1D, 0x1E}}, {"fire 5", {0x38, 0x1F}},
    {"fire 6", {0x39, 0x10}}, {"start", {0x02, 0x03}},  {"coin", {0x04, 0x05}},
};

void RuleHotRod(InputBinding* b, const char* szTag, int nPlayer, int nLayout) {
  const char* szName = PlayerName(szTag, nPlayer);
  if (!szName || nLayout < 0 || nLayout > 1) return;
  for (const HotRodName& h : kHotRod) {
    if (std::strcmp(szName, h.szName) == 0) {
      SetSwitch(b, h.nKey[nLayout]);
      return;
    }
  }
}

struct SystemTag {
  const char* szTag;
  u8 nKey;
};
constexpr SystemTag kSystem[] = {
    {"diag", 0x3C},    {"reset", 0x3D},   {"p1 start", 0x02}, {"p2 start", 0x03},
    {"p3 start", 0x04}, {"p4 start", 0x05}, {"p1 coin", 0x06},  {"p2 coin", 0x07},
    {"p3 coin", 0x08},  {"p4 coin", 0x09},  {"service", 0x0A},
};

void RuleSystem(InputBinding* b, const char* szTag) {
  if (std::strcmp(szTag, "dip") == 0) {
    // The driver's own default setting, as the byte holds it now.
    b->nSource = SRC_CONSTANT;
    b->nConstant = b->pGameByte ? *b->pGameByte : 0;
    return;
  }
  for (const SystemTag& s : kSystem) {
    if (std::strcmp(szTag, s.szTag) == 0) {
      SetSwitch(b, s.nKey);
      return;
    }
  }
}

// Runs all the rules on one binding. They match different tags, so none overwrites another's
// result. The player and joystick arguments count from 0: the keyboard serves player 0, and
// joysticks 0 to 2 serve the digital inputs of players 1 to 3.
void AutoAssign(InputBinding* b, const char* szTag) {
  RuleKeySlider(b, szTag, 0, MODE_CENTRING);
  RuleJoyAxis(b, szTag, 1, 1, MODE_CENTRING);
  RuleDigital(b, szTag, 0, KEYBOARD);
  RuleDigital(b, szTag, 1, 0);
  RuleDigital(b, szTag, 2, 1);
  RuleDigital(b, szTag, 3, 2);
  RuleSystem(b, szTag);
}

// The presets of the input dialog's device list, in its order.
enum class PresetFirst : u8 { None, HotRod, JoyAxis, KeySlider, Pads };
constexpr int NO_DIGITAL = -2;
struct Preset {
  PresetFirst first;
  int nArg;      // HotRod layout, or the axis rule's mode
  int nDigital;  // then the digital rule with this device, or NO_DIGITAL
};
constexpr Preset kPresets[INPUT_PRESET_COUNT] = {
    {PresetFirst::None, 0, KEYBOARD},
    {PresetFirst::None, 0, 0},
    {PresetFirst::None, 0, 1},
    {PresetFirst::None, 0, 2},
    {PresetFirst::HotRod, 0, NO_DIGITAL},
    {PresetFirst::HotRod, 1, NO_DIGITAL},
    {PresetFirst::None, 0, NO_DIGITAL},
    {PresetFirst::None, 0, NO_DIGITAL},
    {PresetFirst::JoyAxis, MODE_ABSOLUTE, 0},
    {PresetFirst::JoyAxis, MODE_CENTRING, 0},
    {PresetFirst::JoyAxis, MODE_NORMAL, 0},
    {PresetFirst::KeySlider, MODE_CENTRING, KEYBOARD},
    {PresetFirst::KeySlider, MODE_NORMAL, KEYBOARD},
    {PresetFirst::Pads, 0, NO_DIGITAL},
};

// "Pads": every player on the pad of the same number (player 1 on the first),
// players 2-4 with Start and Coin on their pad's Start and Back; player 1
// keeps them on the keyboard, as every player keeps Service and the rest.
constexpr int PAD_BACK = 0x18, PAD_START = 0x19;  // a game controller's buttons 9 and 10
void RulePads(InputBinding* b, const char* szTag) {
  for (int nPlayer = 0; nPlayer < 4; nPlayer++) {
    RuleDigital(b, szTag, nPlayer, nPlayer);
    const char* szName = PlayerName(szTag, nPlayer);
    if (!szName || nPlayer == 0) continue;
    if (std::strcmp(szName, "start") == 0) SetSwitch(b, JoyCode(nPlayer, PAD_START));
    if (std::strcmp(szName, "coin") == 0) SetSwitch(b, JoyCode(nPlayer, PAD_BACK));
  }
}

// Gives an empty string instead of null, so the rules can compare the tag without a test of their
// own.
const char* TagOf(u32 i) {
  MorvInputDesc d{};
  if (InputDescInfo(&d, i) || !d.szTag) return "";
  return d.szTag;
}

// An analog input never gets 0 from a switch: released is 0x01 and pressed 0xFF, the same ends
// that AxisByte and the slider limits give.
u8 SwitchByte(const InputBinding& b) {
  bool s = bInputRead && DinpCodeState(b.nSwitch);
  if (b.nKind == INPUT_ANALOG) return s ? 0xFF : 0x01;
  return s ? 1 : 0;
}

u8 AxisByte(const InputBinding& b) {
  int a = bInputRead ? DinpJoyAxis(b.nJoy, b.nAxis) : 0;
  return static_cast<u8>(std::clamp(a / 512 + 0x80, 1, 255));
}

void StepSlider(InputBinding& b) {
  int d = 0;
  if (b.nSource == SRC_SLIDER) {
    if (bInputRead && DinpCodeState(b.nSliderDec)) d -= 256;
    if (bInputRead && DinpCodeState(b.nSliderInc)) d += 256;
  } else if (bInputRead) {
    d = DinpJoyAxis(b.nJoy, b.nAxis) / 256;
  }
  s32 nStep = b.nSpeed * d / 256;
  if (b.nCenter != 0) b.nPosition = (b.nPosition - POS_CENTRE) * (b.nCenter - 1) / b.nCenter + POS_CENTRE;
  b.nPosition = std::clamp<s32>(b.nPosition + nStep, POS_MIN, POS_MAX);
}

}  // namespace

int InputDescInfo(MorvInputDesc* pDesc, u32 i) {
  if (!pDescInfo || i >= nInputCount) return 1;
  return pDescInfo(pDesc, i);
}

int InputBindingsCreate(InputInfoFn pInfo) {
  InputBindingsFree();
  if (!pInfo) return 1;
  u32 n = 0;
  while (n < 4096 && pInfo(nullptr, n) == 0) n++;
  if (n == 4096) n = 0;  // a list without an end
  if (n) {
    BindingStore = ZeroedArray<InputBinding>(n);
    pInputBinding = BindingStore.get();
    if (!pInputBinding) {
      bCreateFailed = true;
      return 1;
    }
  }
  nInputCount = n;
  pDescInfo = pInfo;
  InputBindingsClear(true);
  return 0;
}

int InputBindingsFree() {
  pInputBinding = nullptr;
  BindingStore.reset();
  nInputCount = 0;
  pDescInfo = nullptr;
  bCreateFailed = false;
  return 0;
}

// Without bAll, bindings of kind INPUT_SETTING keep their values; the others are reset and linked
// to their game byte again.
int InputBindingsClear(bool bAll) {
  if (!pInputBinding) return 1;
  for (u32 i = 0; i < nInputCount; i++) {
    MorvInputDesc d{};
    InputDescInfo(&d, i);
    if (!bAll && d.nKind == INPUT_SETTING) continue;
    InputBinding& b = pInputBinding[i];
    b = InputBinding{};
    b.pGameByte = d.pByte;
    b.nKind = static_cast<u8>(d.nKind);
  }
  return 0;
}

// Fills only undefined bindings, so choices already made stay. This has to run before the first
// InputPoll: that writes 0 for an undefined source, and the "dip" rule takes its constant from the
// game byte.
int InputBindingsDefault() {
  for (u32 i = 0; i < nInputCount; i++)
    if (pInputBinding[i].nSource == SRC_UNDEFINED) AutoAssign(&pInputBinding[i], TagOf(i));
  return 0;
}

int InputPresetApply(int nPlayer, int nPreset) {
  if (nPreset < 0 || nPreset >= INPUT_PRESET_COUNT) return 0;
  const Preset& p = kPresets[nPreset];
  for (u32 i = 0; i < nInputCount; i++) {
    InputBinding* b = &pInputBinding[i];
    const char* szTag = TagOf(i);
    switch (p.first) {
      case PresetFirst::HotRod: RuleHotRod(b, szTag, nPlayer, p.nArg); break;
      case PresetFirst::JoyAxis: RuleJoyAxis(b, szTag, nPlayer, 0, p.nArg); break;
      case PresetFirst::KeySlider: RuleKeySlider(b, szTag, nPlayer, p.nArg); break;
      case PresetFirst::Pads: RulePads(b, szTag); break;
      case PresetFirst::None: break;
    }
    if (p.nDigital != NO_DIGITAL) RuleDigital(b, szTag, nPlayer, p.nDigital);
  }
  return 0;
}

// Without the focus the bytes are still written, with switches released and axes centred, so a key
// held while the focus moves away does not stay pressed in the game. A null InputFocusCheck counts
// as having the focus.
int InputPoll() {
  bInputRead = false;
  if (!InputFocusCheck || InputFocusCheck()) {
    DinpNewFrame();
    bInputRead = true;
  }
  for (u32 i = 0; i < nInputCount; i++) {
    const InputBinding& b = pInputBinding[i];
    if (!b.pGameByte) continue;
    u8 v = 0;
    switch (b.nSource) {
      case SRC_CONSTANT: v = b.nConstant; break;
      case SRC_SWITCH: v = SwitchByte(b); break;
      case SRC_JOYAXIS: v = AxisByte(b); break;
      case SRC_SLIDER:
      case SRC_JOYSLIDER: v = static_cast<u8>(b.nPosition >> 8); break;
      default: break;
    }
    *b.pGameByte = v;
  }
  return 0;
}

// Takes one step per call, using the device state of the last InputPoll. Centring goes on without
// the focus, because StepSlider then has no movement to add but still applies the pull.
void InputSliders() {
  for (u32 i = 0; i < nInputCount; i++) {
    InputBinding& b = pInputBinding[i];
    if (b.nSource == SRC_SLIDER || b.nSource == SRC_JOYSLIDER) StepSlider(b);
  }
}

// The text is what InputSourceParse reads back, so the two must change together. It lives in one
// static buffer that the next call overwrites.
const char* InputSourceText(const InputBinding* b) {
  char* s = szSourceText;
  const size_t n = sizeof szSourceText;
  switch (b->nSource) {
    case SRC_UNDEFINED: std::snprintf(s, n, "undefined"); break;
    case SRC_CONSTANT: std::snprintf(s, n, "constant 0x%.2x", b->nConstant); break;
    case SRC_SWITCH: std::snprintf(s, n, "switch 0x%.2x", b->nSwitch); break;
    case SRC_JOYAXIS: std::snprintf(s, n, "joyaxis %d %d", b->nJoy, b->nAxis); break;
    // The speed is widened as a signed value: a negative one prints as eight hex digits.
    case SRC_SLIDER:
      std::snprintf(s, n, "slider 0x%.2x 0x%.2x speed 0x%x center %d", b->nSliderDec, b->nSliderInc,
                    static_cast<unsigned>(static_cast<int>(b->nSpeed)), b->nCenter);
      break;
    case SRC_JOYSLIDER:
      std::snprintf(s, n, "joyslider %d %d speed 0x%x center %d", b->nJoy, b->nAxis,
                    static_cast<unsigned>(static_cast<int>(b->nSpeed)), b->nCenter);
      break;
    default: std::snprintf(s, n, "unknown"); break;
  }
  return s;
}

// The text for display: a constant 0 is shown as "-" and a switch by its key or button name. The
// result may point into a static buffer, so use it before asking for another.
const char* InputSourceLabel(const InputBinding* b) {
  switch (b->nSource) {
    case SRC_UNDEFINED: return "";
    case SRC_CONSTANT:
      if (b->nConstant == 0) return "-";
      break;
    case SRC_SWITCH: return DinpCodeName(b->nSwitch);
    default: break;
  }
  return InputSourceText(b);
}

namespace {

// What each number of a source may be: the field's values (a speed also in
// the eight hex digits it is written with), a joystick and axis that exist.
struct Range {
  s64 nMin, nMax;
  bool Holds(s64 v) const { return v >= nMin && v <= nMax; }
};
constexpr Range kByte = {0, 0xFF}, kCode = {0, 0xFFFF}, kJoy = {0, DINP_MAX_JOY - 1}, kAxis = {0, 2},
                kSigned = {-0x8000, 0x7FFF}, kWidened = {0xFFFF8000, 0xFFFFFFFF};

// Reads a number into the field when the range holds it; false (field untouched) otherwise.
template <typename T>
bool ReadField(const char*& p, Range r, T* pField, bool bWidened = false) {
  const s64 v = ReadNumber(p);
  if (!r.Holds(v) && !(bWidened && kWidened.Holds(v))) return false;
  *pField = static_cast<T>(v);
  return true;
}

}  // namespace

int InputSourceParse(InputBinding* b, const char* szText) {
  static constexpr const char* kKeywords[] = {"undefined", "constant", "switch", "joyaxis", "slider", "joyslider"};
  static constexpr u8 kSources[] = {SRC_UNDEFINED, SRC_CONSTANT, SRC_SWITCH, SRC_JOYAXIS, SRC_SLIDER, SRC_JOYSLIDER};
  const char* p = AppSkipBlanks(szText);
  int k = 0;
  while (k < 6 && !StartsWith(p, kKeywords[k])) k++;
  if (k == 6) return 1;
  p += std::strlen(kKeywords[k]);
  // A number out of its range makes the whole source undefined, so that it is
  // neither some other source nor written back changed.
  InputBinding t = *b;
  t.nSource = kSources[k];
  bool bOk = true;
  int nResult = 0;
  switch (t.nSource) {
    case SRC_CONSTANT: bOk = ReadField(p, kByte, &t.nConstant); break;
    case SRC_SWITCH: bOk = ReadField(p, kCode, &t.nSwitch); break;
    case SRC_JOYAXIS: bOk = ReadField(p, kJoy, &t.nJoy) && ReadField(p, kAxis, &t.nAxis); break;
    case SRC_SLIDER:
    case SRC_JOYSLIDER:
      bOk = t.nSource == SRC_SLIDER ? ReadField(p, kCode, &t.nSliderDec) && ReadField(p, kCode, &t.nSliderInc)
                                    : ReadField(p, kJoy, &t.nJoy) && ReadField(p, kAxis, &t.nAxis);
      t.nSpeed = SPEED_NORMAL;
      t.nCenter = 0;
      t.nPosition = POS_CENTRE;
      p = AppSkipBlanks(p);
      if (!bOk) break;
      nResult = 1;
      if (!StartsWith(p, "speed")) break;
      p += 5;
      bOk = ReadField(p, kSigned, &t.nSpeed, true);
      p = AppSkipBlanks(p);
      if (!bOk || !StartsWith(p, "center")) break;
      p += 6;
      bOk = ReadField(p, kSigned, &t.nCenter);
      nResult = 0;
      break;
    default: break;
  }
  if (!bOk) {
    b->nSource = SRC_UNDEFINED;
    return 2;
  }
  *b = t;
  return nResult;
}

int InputFileLine(const char* szText) {
  const char* p = AppSkipBlanks(szText);
  if (*p != '"') return 1;
  p++;
  char szLabel[128];
  size_t n = 0;
  while (n < sizeof szLabel - 1 && p[n] && p[n] != '"') {
    szLabel[n] = p[n];
    n++;
  }
  szLabel[n] = 0;
  p += n;
  if (*p == '"') p++;  // a label cut at 127 characters leaves its rest as the source text
  for (u32 i = 0; i < nInputCount; i++) {
    MorvInputDesc d{};
    if (InputDescInfo(&d, i) || !d.szLabel || strcasecmp(d.szLabel, szLabel) != 0) continue;
    if (InputSourceParse(&pInputBinding[i], p) == 2)
      std::fprintf(stderr, "quarnel: input \"%s\" %s: out of range, read as undefined\n", d.szLabel, AppSkipBlanks(p));
    return 0;
  }
  return 1;
}

int InputFileWrite(std::FILE* f) {
  if (bCreateFailed) return 1;
  for (u32 i = 0; i < nInputCount; i++) {
    MorvInputDesc d{};
    const char* szLabel = InputDescInfo(&d, i) || !d.szLabel ? "unknown" : d.szLabel;
    std::fprintf(f, "input \"%s\" ", szLabel);
    // The padding goes after the closing quote, so it lines up the sources without becoming part
    // of the label. Labels of 16 characters or more get none.
    for (int nPad = 16 - static_cast<int>(std::strlen(szLabel)); nPad > 0; nPad--) std::fputc(' ', f);
    std::fprintf(f, "%s\n", InputSourceText(&pInputBinding[i]));
  }
  return 0;
}
