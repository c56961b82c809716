// Bindings: default rules by tag, presets, the per-frame step, sliders and the
// per-game file lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_host.h"
#include "input.h"

namespace {

// A driver's input list, as the CPS drivers describe theirs.
u8 Bytes[32];
// The order matters: input i writes Bytes[i], so the tests can name a byte by its row, such as
// Bytes[17] for "P1 Paddle". The fourth field, the tag, selects the default and not the label: "P1
// Fire 1 (p4)" is bound as player 4's button. The row of null pointers stands for an input without
// a description; it still takes up an index.
const MorvInputDesc kInputs[] = {
    {"P1 Coin", INPUT_CONTROL, &Bytes[0], "p1 coin"},
    {"P1 Start", INPUT_CONTROL, &Bytes[1], "p1 start"},
    {"P1 Up", INPUT_CONTROL, &Bytes[2], "p1 up"},
    {"P1 Right", INPUT_CONTROL, &Bytes[3], "p1 right"},
    {"P1 Low Punch", INPUT_CONTROL, &Bytes[4], "p1 fire 1"},
    {"P1 High Kick", INPUT_CONTROL, &Bytes[5], "p1 fire 6"},
    {"P1 Fire 7", INPUT_CONTROL, &Bytes[6], "p1 fire 7"},
    {"P2 Up", INPUT_CONTROL, &Bytes[7], "p2 up"},
    {"P2 Fire 9", INPUT_CONTROL, &Bytes[8], "p2 fire 9"},
    {"P3 Fire 2", INPUT_CONTROL, &Bytes[9], "p3 fire 2"},
    {"P4 Left", INPUT_CONTROL, &Bytes[10], "p4 left"},
    {"P2 Coin", INPUT_CONTROL, &Bytes[11], "p2 coin"},
    {"P4 Start", INPUT_CONTROL, &Bytes[12], "p4 start"},
    {"Diagnostic", INPUT_CONTROL, &Bytes[13], "diag"},
    {"Reset", INPUT_CONTROL, &Bytes[14], "reset"},
    {"Service", INPUT_CONTROL, &Bytes[15], "service"},
    {"Dip A", INPUT_SETTING, &Bytes[16], "dip"},
    {"P1 Paddle", INPUT_ANALOG, &Bytes[17], "p1 x-axis"},
    {"P2 Wheel", INPUT_ANALOG, &Bytes[18], "p2 y-axis"},
    {"P1 Pedal Lever Arm", INPUT_ANALOG, &Bytes[19], "p1 z-axis"},
    {"Sixteen chars ok", INPUT_CONTROL, &Bytes[20], "P1 up"},  // tags are case-sensitive
    {nullptr, INPUT_CONTROL, nullptr, nullptr},
    {"P1 Fire 1 (p4)", INPUT_CONTROL, &Bytes[22], "p4 fire 1"},
    {"P3 w-axis", INPUT_ANALOG, &Bytes[23], "p1 w-axis"},
};
constexpr u32 kCount = sizeof kInputs / sizeof kInputs[0];

// Answers 0 for whatever index it is asked, so a caller that counts inputs until the first failure
// would never stop. The descriptor may be null, for a caller that only counts.
int EndlessInfo(MorvInputDesc* pDesc, u32) {
  if (pDesc) *pDesc = kInputs[0];
  return 0;
}

// Rows without a label are skipped, since a std::string cannot be built from a null pointer. An
// unknown label records a failure and returns 0, which keeps the caller inside the array.
u32 Index(const char* szLabel) {
  for (u32 i = 0; i < kCount; i++)
    if (kInputs[i].szLabel && std::string(kInputs[i].szLabel) == szLabel) return i;
  ADD_FAILURE() << szLabel;
  return 0;
}

// Fits only bindings created from kInputs, as the index comes from that table. Tests that create
// bindings from a list of their own index pInputBinding directly.
InputBinding& Bind(const char* szLabel) { return pInputBinding[Index(szLabel)]; }
std::string Text(const char* szLabel) { return InputSourceText(&Bind(szLabel)); }

// Each test starts with bindings created from kInputs but all undefined, with no default applied,
// so it decides itself which sources exist. The game bytes are global and would carry values over
// from the test before, hence the fill in SetUp.
struct Input : ::testing::Test {
  void SetUp() override {
    std::fill(std::begin(Bytes), std::end(Bytes), 0);
    // The default for an INPUT_SETTING is a constant taken from its game byte, which is why "Dip
    // A" later reads "constant 0x3f".
    Bytes[16] = 0x3F;  // the driver's default DIP setting
    FakeOpen(3);
    InputFocusCheck = nullptr;
    ASSERT_EQ(InputBindingsCreate(FakeInputs(kInputs)), 0);
  }
  void TearDown() override {
    InputBindingsFree();
    DinpExit();
  }
  // Returns the input lines as InputFileWrite would put them in a file. Comparing two such texts
  // compares the sources of all bindings at once.
  static std::string Written() {
    char* pBuf = nullptr;
    size_t nLen = 0;
    std::FILE* f = open_memstream(&pBuf, &nLen);
    InputFileWrite(f);
    // The stream sets pBuf and nLen for good only when it is flushed or closed, so the close comes
    // before they are used. The buffer then belongs to this function, which copies and frees it.
    std::fclose(f);
    std::string s(pBuf, nLen);
    std::free(pBuf);
    return s;
  }
  // One frame in the order the tests rely on: InputPoll writes the game bytes from the present
  // slider positions, then InputSliders moves them. A slider's byte therefore lags its position by
  // one frame.
  static void Frame() {
    InputPoll();
    InputSliders();
  }
};

TEST_F(Input, CreateCountsTheDriversInputs) {
  EXPECT_EQ(nInputCount, kCount);
  EXPECT_EQ(Bind("Dip A").pGameByte, &Bytes[16]);
  EXPECT_EQ(Bind("P1 Paddle").nKind, INPUT_ANALOG);
  for (u32 i = 0; i < kCount; i++) EXPECT_EQ(pInputBinding[i].nSource, SRC_UNDEFINED);
  // A list that never ends counts as no inputs at all.
  ASSERT_EQ(InputBindingsCreate(EndlessInfo), 0);
  EXPECT_EQ(nInputCount, 0u);
  EXPECT_EQ(InputBindingsClear(true), 1);  // no bindings: nothing to do
  InputBindingsFree();
  // Having nobody to ask is an error, unlike the endless list above, where creation succeeds with
  // no inputs.
  EXPECT_EQ(InputBindingsCreate(nullptr), 1);
}

TEST_F(Input, DefaultsByTag) {
  InputBindingsDefault();
  struct Case { const char* szLabel; const char* szText; };
  // Player 1 is on the keyboard; the direction and fire inputs of players 2 to 4 are on joysticks
  // 0 to 2, while the listed Coin and Start inputs stay on keys. A joystick code is 0x4000 + 0x100
  // * joystick + control: "P3 Fire 2" is joystick 1, control 0x11, so 0x4111. "Sixteen chars ok"
  // stays undefined because its tag has a capital P.
  const Case cases[] = {
      {"P1 Coin", "switch 0x06"},      {"P2 Coin", "switch 0x07"},    {"P1 Start", "switch 0x02"},
      {"P4 Start", "switch 0x05"},     {"P1 Up", "switch 0xc8"},      {"P1 Right", "switch 0xcd"},
      {"P1 Low Punch", "switch 0x2c"}, {"P1 High Kick", "switch 0x20"},
      {"P1 Fire 7", "undefined"},  // the keyboard knows six fire buttons only
      {"P2 Up", "switch 0x4001"},      {"P2 Fire 9", "switch 0x4018"}, {"P3 Fire 2", "switch 0x4111"},
      {"P4 Left", "switch 0x4203"},    {"P1 Fire 1 (p4)", "switch 0x4210"},
      {"Diagnostic", "switch 0x3c"},   {"Reset", "switch 0x3d"},      {"Service", "switch 0x0a"},
      {"Dip A", "constant 0x3f"},
      {"P1 Paddle", "slider 0xcb 0xcd speed 0xe00 center 10"},
      {"P1 Pedal Lever Arm", "slider 0x2f 0x21 speed 0xe00 center 10"},
      {"P2 Wheel", "joyslider 1 1 speed 0xe00 center 10"},
      {"Sixteen chars ok", "undefined"}, {"P3 w-axis", "undefined"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.szLabel), c.szText) << c.szLabel;
  EXPECT_EQ(Bind("P2 Wheel").nPosition, 0x8000);
  EXPECT_EQ(Bind("P1 Paddle").nPosition, 0);  // the key slider leaves its position alone
  // Only undefined inputs get a default.
  Bind("P1 Coin").nSource = SRC_CONSTANT;
  Bind("P1 Up").nSource = SRC_UNDEFINED;
  InputBindingsDefault();
  EXPECT_EQ(Text("P1 Coin"), "constant 0x00");
  EXPECT_EQ(Text("P1 Up"), "switch 0xc8");
}

TEST_F(Input, FireNumbersOfJoysticks) {
  // Button N is control 0x10 + N - 1; "fire 0" is button 1 too.
  static const MorvInputDesc kFire[] = {
      {"a", 0, &Bytes[0], "p2 fire 0"}, {"b", 0, &Bytes[1], "p2 fire 0x20"},
      {"c", 0, &Bytes[2], "p3 fire 010"}, {"d", 0, &Bytes[3], "p2 fire"},
  };
  ASSERT_EQ(InputBindingsCreate(FakeInputs(kFire)), 0);
  InputBindingsDefault();
  // The number in the tag follows C notation: 0x20 is 32, giving 0x10 + 31 = 0x2f, and 010 is
  // octal 8, giving 0x10 + 7 = 0x17 on player 3's joystick. A tag with no number matches no rule.
  const char* want[] = {"switch 0x4010", "switch 0x402f", "switch 0x4117", "undefined"};
  for (u32 i = 0; i < 4; i++) EXPECT_EQ(InputSourceText(&pInputBinding[i]), std::string(want[i])) << i;
}

TEST_F(Input, Presets) {
  struct Case { int nPlayer, nPreset; const char* szLabel; const char* szText; };
  // Players count from 0. Presets 1 to 3 choose joysticks 0 to 2, so fire 6 under preset 2 becomes
  // 0x4000 + 0x100 + 0x15 = 0x4115. The axis presets also set the digital inputs: 8 and 10 put
  // them on the first joystick, 12 on the keyboard.
  const Case cases[] = {
      {0, 0, "P1 Up", "switch 0xc8"},
      {1, 0, "P2 Up", "switch 0xc8"},  // any player may take the keyboard
      {0, 1, "P1 Up", "switch 0x4001"},
      {0, 2, "P1 High Kick", "switch 0x4115"},
      {0, 3, "P1 Fire 7", "switch 0x4216"},
      {0, 4, "P1 Up", "switch 0x48"},  {0, 4, "P1 Low Punch", "switch 0x2a"},
      {0, 4, "P1 Start", "switch 0x02"}, {0, 4, "P1 Coin", "switch 0x04"},
      {0, 5, "P1 Up", "switch 0x13"},  {0, 5, "P1 High Kick", "switch 0x10"},
      {0, 5, "P1 Start", "switch 0x03"}, {0, 5, "P1 Coin", "switch 0x05"},
      {3, 4, "P4 Left", "switch 0x4b"},
      {0, 8, "P1 Paddle", "joyaxis 0 0"}, {0, 8, "P1 Up", "switch 0x4001"},
      {0, 9, "P1 Paddle", "joyslider 0 0 speed 0xe00 center 10"},
      {0, 10, "P1 Pedal Lever Arm", "joyslider 0 2 speed 0x700 center 0"},
      {0, 10, "P1 Right", "switch 0x4004"},
      {0, 11, "P1 Paddle", "slider 0xcb 0xcd speed 0xe00 center 10"},
      {0, 12, "P1 Paddle", "slider 0xcb 0xcd speed 0x700 center 0"},
      {0, 12, "P1 Low Punch", "switch 0x2c"},
      {1, 9, "P2 Wheel", "joyslider 0 1 speed 0xe00 center 10"},
      // "Pads", whichever player is chosen: player N on pad N, players 2-4
      // with Start and Coin on their pad's Start and Back (buttons 10, 9).
      {0, 13, "P1 Up", "switch 0x4001"},  {2, 13, "P2 Up", "switch 0x4101"},
      {0, 13, "P3 Fire 2", "switch 0x4211"}, {0, 13, "P4 Left", "switch 0x4303"},
      {0, 13, "P2 Coin", "switch 0x4118"}, {0, 13, "P4 Start", "switch 0x4319"},
      {0, 13, "P1 Start", "undefined"},
  };
  for (const Case& c : cases) {
    // Clears settings too, so that the text can come only from the preset under test and not from
    // the row before it.
    InputBindingsClear(true);
    ASSERT_EQ(InputPresetApply(c.nPlayer, c.nPreset), 0);
    EXPECT_EQ(Text(c.szLabel), c.szText) << "player " << c.nPlayer << " preset " << c.nPreset;
  }
}

TEST_F(Input, PresetsTouchOnlyMatchingBindings) {
  InputBindingsDefault();
  const std::string before = Written();
  for (int nPreset : {6, 7, 14, -1}) InputPresetApply(0, nPreset);  // rows without rules
  InputPresetApply(4, 0);  // there is no fifth player
  EXPECT_EQ(Written(), before);
  // HotRod J1 for player 2 changes the two inputs of this game it has names for.
  InputPresetApply(1, 4);
  std::string want = before;
  // Swaps one expected line in the text. The assertion inside ends only the lambda, not the test,
  // but it marks the test as failed when the old line is absent.
  auto replace = [&](const std::string& a, const std::string& b) {
    size_t n = want.find(a);
    ASSERT_NE(n, std::string::npos) << a;
    want.replace(n, a.size(), b);
  };
  replace("\"P2 Up\"            switch 0x4001\n", "\"P2 Up\"            switch 0x48\n");
  replace("\"P2 Coin\"          switch 0x07\n", "\"P2 Coin\"          switch 0x04\n");
  EXPECT_EQ(Written(), want);
  // A preset overwrites a binding whatever its source.
  InputSourceParse(&Bind("P1 Up"), "constant 1");
  InputPresetApply(0, 1);
  EXPECT_EQ(Text("P1 Up"), "switch 0x4001");
  // "Pads" leaves player 1's Coin and Start and the machine's keys on the keyboard.
  InputPresetApply(0, 13);
  EXPECT_EQ(Text("P1 Coin"), "switch 0x06");
  EXPECT_EQ(Text("Service"), "switch 0x0a");
}

TEST_F(Input, DefaultsKeepSettings) {
  InputBindingsDefault();
  // Three different values tell the possible origins apart: 0x3F from the first default, 0x12 set
  // in the binding, 0x77 now in the game byte. Only 0x12 may come back.
  Bind("Dip A").nConstant = 0x12;
  Bind("P1 Coin").nSwitch = 0x2C;
  Bytes[16] = 0x77;
  // With false, inputs of kind INPUT_SETTING keep their source. "Dip A" is then not undefined, so
  // the following InputBindingsDefault passes it by. With true it is cleared like the rest.
  InputBindingsClear(false);
  EXPECT_EQ(Text("P1 Coin"), "undefined");
  EXPECT_EQ(Text("Dip A"), "constant 0x12");
  InputBindingsDefault();
  EXPECT_EQ(Text("P1 Coin"), "switch 0x06");
  EXPECT_EQ(Text("Dip A"), "constant 0x12");
  InputBindingsClear(true);
  EXPECT_EQ(Text("Dip A"), "undefined");
}

TEST_F(Input, FileLinesAndAlignment) {
  InputBindingsDefault();
  Bind("P1 Paddle").nSpeed = -0x700;
  const std::string s = Written();
  // After the closing quote and a blank, 16 - length spaces, then the source.
  const char* want[] = {
      "input \"P1 Coin\"          switch 0x06\n",
      "input \"P1 Low Punch\"     switch 0x2c\n",
      "input \"P1 Fire 7\"        undefined\n",
      "input \"Dip A\"            constant 0x3f\n",
      "input \"Sixteen chars ok\" undefined\n",
      "input \"P1 Pedal Lever Arm\" slider 0x2f 0x21 speed 0xe00 center 10\n",
      "input \"unknown\"          undefined\n",
      "input \"P1 Paddle\"        slider 0xcb 0xcd speed 0xfffff900 center 10\n",
  };
  for (const char* w : want) EXPECT_NE(s.find(w), std::string::npos) << w << "in\n" << s;
  EXPECT_EQ(s.rfind("input \"P1 Coin\"", 0), 0u);  // in the driver's order
  // One line for each input, the one without a label included.
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), static_cast<long>(kCount));
}

TEST_F(Input, WrittenFileReadsBack) {
  InputBindingsDefault();
  InputPresetApply(0, 10);
  Bind("P1 Paddle").nSpeed = -0x700;  // a negative speed survives a write and a read
  Bind("P1 Paddle").nCenter = -3;
  Bind("P2 Up").nSwitch = 0xFFFF;
  const std::string s = Written();
  InputBindingsClear(true);
  size_t nPos = 0;
  while (nPos < s.size()) {
    size_t nEnd = s.find('\n', nPos);
    std::string line = s.substr(nPos, nEnd - nPos);
    ASSERT_EQ(line.rfind("input", 0), 0u);
    // InputFileLine expects the text after the keyword, so the 5 characters of "input" are
    // skipped. Its result is not checked, because the "unknown" line matches no label and returns
    // 1.
    InputFileLine(line.c_str() + 5);
    nPos = nEnd + 1;
  }
  EXPECT_EQ(Written(), s);
  EXPECT_EQ(Bind("P1 Paddle").nSpeed, -0x700);
}

TEST_F(Input, FileLineLabels) {
  struct Case { const char* szLine; int nResult; const char* szLabel; const char* szText; };
  // The result tells only whether the label was found: 0 even when the source after it makes no
  // sense, 1 when no input has that label. No blank is needed between the closing quote and the
  // source.
  const Case cases[] = {
      {" \"p1 coin\" switch 0x2c", 0, "P1 Coin", "switch 0x2c"},  // labels ignore case
      {"\t\"P1 START\"switch 7", 0, "P1 Start", "switch 0x07"},
      {"P1 Coin\" switch 0x2c", 1, "P1 Coin", "undefined"},       // no opening quote
      {" \"P9 Coin\" switch 0x2c", 1, "P1 Coin", "undefined"},
      {" \"P1 Up switch 0x2c", 1, "P1 Up", "undefined"},          // the label runs to the end
      {" \"P1 Up\" bogus 1", 0, "P1 Up", "undefined"},            // unknown keyword: unchanged
      {" \"unknown\" switch 1", 1, "P1 Up", "undefined"},         // inputs without a label match nothing
      {"", 1, "P1 Up", "undefined"},
  };
  for (const Case& c : cases) {
    InputBindingsClear(true);
    EXPECT_EQ(InputFileLine(c.szLine), c.nResult) << c.szLine;
    EXPECT_EQ(Text(c.szLabel), c.szText) << c.szLine;
  }
}

TEST_F(Input, LongLabelIsCutAt127) {
  // Labels are compared over at most 127 characters; the rest is read as the source.
  static std::string sLabel(127, 'x');
  static const MorvInputDesc kLong[] = {{sLabel.c_str(), INPUT_CONTROL, &Bytes[0], ""}};
  ASSERT_EQ(InputBindingsCreate(FakeInputs(kLong)), 0);
  // The label in this line goes on past 127 characters with "switch 9". The first 127 match,
  // reading resumes right behind them, and so "switch 9" becomes the source; the quote and
  // "constant 1" after it are ignored.
  EXPECT_EQ(InputFileLine((" \"" + sLabel + "switch 9\" constant 1").c_str()), 0);
  EXPECT_EQ(std::string(InputSourceText(&pInputBinding[0])), "switch 0x09");
}

TEST_F(Input, SourceParse) {
  struct Case { const char* szText; int nResult; const char* szWant; };
  // Result 0 is a complete source, 2 a number out of range, which makes the binding undefined.
  // Result 1 covers two cases: an unknown keyword leaves the binding as it was, while a slider
  // without its speed or center is still set, with 0x700 and 0 filled in. A speed must fit 16
  // signed bits: 0xffff7fff is -0x8001, one too low. 257 is refused as a joystick, not cut to a
  // byte and taken for 1.
  const Case cases[] = {
      {"undefined", 0, "undefined"},
      {" \t constant 0xff", 0, "constant 0xff"},
      {"constant", 0, "constant 0x00"},           // a missing number reads 0
      {"constant zz", 0, "constant 0x00"},
      {"switch 010", 0, "switch 0x08"},           // octal
      {"switch 44", 0, "switch 0x2c"},
      {"switch 0xffff", 0, "switch 0xffff"},
      {"switch0x2c", 0, "switch 0x2c"},
      {"joyaxis 1 2", 0, "joyaxis 1 2"},
      {"joyaxis 63 0", 0, "joyaxis 63 0"},
      {"slider 0xcb 0xcd", 1, "slider 0xcb 0xcd speed 0x700 center 0"},
      {"slider 0xcb 0xcd speed 0xe00", 1, "slider 0xcb 0xcd speed 0xe00 center 0"},
      {"slider 0xcb 0xcd speed 0xe00 center 10", 0, "slider 0xcb 0xcd speed 0xe00 center 10"},
      {"slider 0xcb 0xcd speed 0xfffff900 center -1", 0, "slider 0xcb 0xcd speed 0xfffff900 center -1"},
      {"slider 0xcb 0xcd center 10", 1, "slider 0xcb 0xcd speed 0x700 center 0"},
      {"joyslider 1 2 speed 0x300 center 4", 0, "joyslider 1 2 speed 0x300 center 4"},
      {"joyslider 1 2", 1, "joyslider 1 2 speed 0x700 center 0"},
      // A number its field cannot hold (nor a joystick or axis that cannot be): undefined.
      {" \t constant 0x1ff", 2, "undefined"},
      {"constant -1", 2, "undefined"},
      {"switch -1", 2, "undefined"},
      {"switch 0x12345", 2, "undefined"},
      {"switch 0x99999999999", 2, "undefined"},
      {"switch 99999999999999999999", 2, "undefined"},  // beyond 64 bits
      {"joyaxis 99 99", 2, "undefined"},
      {"joyaxis 64 0", 2, "undefined"},
      {"joyaxis 1 3", 2, "undefined"},
      {"joyaxis 257", 2, "undefined"},
      {"slider 0xcb 0x10000 speed 0x700 center 0", 2, "undefined"},
      {"slider 0xcb 0xcd speed 0x8000 center 0", 2, "undefined"},
      {"slider 0xcb 0xcd speed 0xffff7fff center 0", 2, "undefined"},
      {"slider 0xcb 0xcd speed -5 center 0", 0, "slider 0xcb 0xcd speed 0xfffffffb center 0"},  // as written
      {"joyslider 1 1 speed 0x700 center 99999", 2, "undefined"},
      {"joyslider 1 9 speed 0x700 center 0", 2, "undefined"},
      {"Switch 0x2c", 1, "constant 0x05"},  // keywords are case-sensitive; binding unchanged
      {"", 1, "constant 0x05"},
      {"unknown", 1, "constant 0x05"},
  };
  for (const Case& c : cases) {
    InputBinding b{};
    // The binding starts with recognizable values: "constant 0x05" in the result proves that it
    // was left alone, and 0x1234 must give way once a slider is set.
    b.nSource = SRC_CONSTANT;
    b.nConstant = 5;
    b.nPosition = 0x1234;
    EXPECT_EQ(InputSourceParse(&b, c.szText), c.nResult) << c.szText;
    EXPECT_EQ(std::string(InputSourceText(&b)), c.szWant) << c.szText;
    if (b.nSource == SRC_SLIDER || b.nSource == SRC_JOYSLIDER) {
      // A new slider starts in the middle, 0x8000, even when part of its text was missing.
      EXPECT_EQ(b.nPosition, 0x8000) << c.szText;
    }
  }
  // Other fields are not touched.
  InputBinding b{};
  b.nSwitch = 0x2C;
  InputSourceParse(&b, "constant 3");
  EXPECT_EQ(b.nSwitch, 0x2C);
  InputBinding u{};
  // A value that matches no known source still gets a text. The parser refuses that word, so it
  // changes nothing when read back.
  u.nSource = 9;
  EXPECT_EQ(std::string(InputSourceText(&u)), "unknown");
}

TEST_F(Input, SourceLabels) {
  struct Case { const char* szText; const char* szLabel; };
  // The label shown to the user counts joysticks and buttons from 1: 0x4112 is joystick 1, control
  // 0x12, shown as "Joy-2 Button 3". Sources without a special form fall back to their file text.
  const Case cases[] = {
      {"undefined", ""}, {"constant 0", "-"}, {"constant 1", "constant 0x01"},
      {"switch 0x2c", "Z"}, {"switch 0x4112", "Joy-2 Button 3"}, {"joyaxis 0 1", "joyaxis 0 1"},
  };
  for (const Case& c : cases) {
    InputBinding b{};
    InputSourceParse(&b, c.szText);
    EXPECT_EQ(std::string(InputSourceLabel(&b)), c.szLabel) << c.szText;
  }
}

TEST_F(Input, PollShapesEachSource) {
  InputBindingsDefault();
  FakeKey(0x06, true);  // key 5: P1 Coin
  Fake.Joy[0].lY = -40000;  // P2 Up
  Bind("P1 Start").nSource = SRC_UNDEFINED;
  // A leftover value shows that an undefined input is written as 0 in the frame and not skipped.
  Bytes[1] = 0x55;
  // Shares key 0x06 with "P1 Coin", so one pressed key must reach two inputs: 1 for the digital
  // one, 0xFF for the analog one.
  InputSourceParse(&Bind("P1 Paddle"), "switch 0x06");  // a digital source on an analog input
  InputSourceParse(&Bind("P2 Wheel"), "switch 0x07");
  Frame();
  EXPECT_EQ(Bytes[0], 1);
  EXPECT_EQ(Bytes[1], 0);
  EXPECT_EQ(Bytes[2], 0);
  EXPECT_EQ(Bytes[7], 1);
  EXPECT_EQ(Bytes[16], 0x3F);
  EXPECT_EQ(Bytes[17], 0xFF);
  EXPECT_EQ(Bytes[18], 0x01);  // released analog inputs read 1, never 0
}

TEST_F(Input, AbsoluteAxis) {
  InputSourceParse(&Bind("P1 Paddle"), "joyaxis 0 0");
  struct Case { s32 lX; u8 nByte; };
  // The bytes follow 0x80 + lX / 512, rounded toward zero and held to 1..0xFF. So -511 still gives
  // 0x80 while -512 gives 0x7F, and 65536 would give 0x100 but is held at 0xFF.
  const Case cases[] = {{-65536, 1}, {-65535, 1}, {-512, 0x7F}, {-511, 0x80}, {0, 0x80},
                        {511, 0x80}, {512, 0x81}, {65024, 0xFF}, {65536, 0xFF}};
  for (const Case& c : cases) {
    Fake.Joy[0].lX = c.lX;
    Frame();
    EXPECT_EQ(Bytes[17], c.nByte) << c.lX;
  }
}

TEST_F(Input, Sliders) {
  InputBinding& b = Bind("P1 Paddle");
  InputSourceParse(&b, "slider 0xcb 0xcd speed 0x700 center 0");
  FakeKey(0xCD, true);
  Frame();
  EXPECT_EQ(b.nPosition, 0x8700);
  EXPECT_EQ(Bytes[17], 0x80);  // the byte is read before the slider moves
  // From 0x8700 to the upper end 0xFF00 is 0x7800, or 18 steps of 0x700 with the last cut short,
  // so 20 frames are enough to reach the stop.
  for (int i = 0; i < 20; i++) Frame();
  EXPECT_EQ(b.nPosition, 0xFF00);
  FakeKey(0xCB, true);  // both keys: no drive
  Frame();
  EXPECT_EQ(b.nPosition, 0xFF00);
  FakeKey(0xCD, false);
  Frame();
  EXPECT_EQ(b.nPosition, 0xF800);
  FakeKey(0xCB, false);
  Frame();
  EXPECT_EQ(b.nPosition, 0xF800);  // a normal slider stays where it is left
  EXPECT_EQ(Bytes[17], 0xF8);
}

TEST_F(Input, CentringSlider) {
  InputBinding& b = Bind("P1 Paddle");
  InputSourceParse(&b, "slider 0xcb 0xcd speed 0xe00 center 10");
  struct Case { s32 nFrom, nTo; };
  // With center 10 a frame keeps 90 percent of the distance from 0x8000, rounded toward zero. From
  // 0xFF00 the distance 32512 becomes 29260, or 0x724C, hence 0xF24C. The rounding takes off at
  // least 1 each frame, so a distance of 5 becomes 4 and the slider does arrive at the centre.
  const Case cases[] = {{0xFF00, 0xF24C}, {0x0100, 0x0DB4}, {0x8005, 0x8004}, {0x7FFB, 0x7FFC}, {0x8000, 0x8000}};
  for (const Case& c : cases) {
    b.nPosition = c.nFrom;
    Frame();
    EXPECT_EQ(b.nPosition, c.nTo) << std::hex << c.nFrom;
  }
  b.nPosition = 0xFF00;
  for (int i = 0; i < 200; i++) {
    Frame();
    ASSERT_GE(b.nPosition, 0x8000);  // approaches the centre without passing it
  }
  EXPECT_EQ(b.nPosition, 0x8000);
  FakeKey(0xCB, true);  // held, it reaches its end and stays there
  for (int i = 0; i < 60; i++) Frame();
  // 0x0100 is the lower end. The extra frame after this check shows that the centring does not
  // pull the slider off its end while the key is held.
  EXPECT_EQ(b.nPosition, 0x0100);
  Frame();
  EXPECT_EQ(b.nPosition, 0x0100);
}

TEST_F(Input, JoystickSlider) {
  InputBinding& b = Bind("P2 Wheel");
  InputSourceParse(&b, "joyslider 1 1 speed 0x700 center 0");
  Fake.Joy[1].lY = 65536;
  Frame();
  EXPECT_EQ(b.nPosition, 0x8700);
  Fake.Joy[1].lY = -32768;  // half deflection: half the speed
  Frame();
  EXPECT_EQ(b.nPosition, 0x8380);
  // The deflection is cut to steps of 256 before the speed is applied. Multiplying first would
  // give 0x700 * 255 / 65536, which is still 6, and the slider would creep.
  Fake.Joy[1].lY = -255;  // truncated toward zero: no drive
  Frame();
  EXPECT_EQ(b.nPosition, 0x8380);
}

TEST_F(Input, ReadReleasedWhileAnotherWindowIsActive) {
  InputBindingsDefault();
  InputSourceParse(&Bind("P1 Paddle"), "joyaxis 0 0");
  InputSourceParse(&Bind("P2 Wheel"), "slider 0xc8 0xd0 speed 0xe00 center 10");
  Bind("P2 Wheel").nPosition = 0xFF00;
  FakeKey(0x06, true);
  FakeKey(0xD0, true);
  Fake.Joy[0].lX = -65536;
  // Static, so that the lambda below can read it without a capture; only a lambda without captures
  // converts to a plain function pointer.
  static bool bFocus = false;
  InputFocusCheck = [] { return bFocus; };
  Frame();
  EXPECT_FALSE(bInputRead);
  EXPECT_EQ(Bytes[0], 0);
  // The axis is fully deflected, yet the byte shows the centre: without focus an analog input
  // reads as at rest, not as its lowest value.
  EXPECT_EQ(Bytes[17], 0x80);
  EXPECT_EQ(Bind("P2 Wheel").nPosition, 0xF24C);  // only drifts back
  EXPECT_EQ(Bytes[16], 0x3F);  // constants still apply
  bFocus = true;
  Frame();
  EXPECT_TRUE(bInputRead);
  EXPECT_EQ(Bytes[0], 1);
  EXPECT_EQ(Bytes[17], 1);
  // The hook reads this test's own flag, so it is taken out again before other tests run.
  InputFocusCheck = nullptr;
}

}  // namespace
