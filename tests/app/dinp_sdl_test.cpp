// The SDL keyboard table and axis scale.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dinp_sdl.h"

namespace {

TEST(DinpSdl, EveryNamedKeyHasAnSdlKey) {
  std::set<int> mapped;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++)
    if (DinpSdlKeyCode(sc) >= 0) mapped.insert(DinpSdlKeyCode(sc));
  for (int nCode = 1; nCode < 256; nCode++) {
    if (std::string(DinpCodeName(nCode)).rfind("Key 0x", 0) == 0) continue;  // unnamed
    EXPECT_TRUE(mapped.count(nCode)) << DinpCodeName(nCode);
  }
}

TEST(DinpSdl, KeysLandOnTheirCodes) {
  struct Case { SDL_Scancode sc; int nCode; };
  const Case cases[] = {
      {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_LALT, 0x38},
      {SDL_SCANCODE_RALT, 0xB8},   {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_RSHIFT, 0x36},
      {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_5, 0x06},      {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_BACKSLASH, 0x2B},
  };
  for (const Case& c : cases) EXPECT_EQ(DinpSdlKeyCode(c.sc), c.nCode) << SDL_GetScancodeName(c.sc);
  EXPECT_EQ(DinpSdlKeyCode(SDL_SCANCODE_UNKNOWN), -1);
}

TEST(DinpSdl, AxisScale) {
  struct Case { int v; s32 want; };
  const Case cases[] = {{-32768, -65536}, {32767, 65536}, {0, 0}, {-16384, -32768}, {-16385, -32770}, {40000, 65536}};
  for (const Case& c : cases) EXPECT_EQ(DinpSdlScaleAxis(c.v), c.want) << c.v;
}

}  // namespace
