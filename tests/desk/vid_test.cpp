// The video output: colour maps, the half-intensity masks and copies, the
// integer fit rule, the picture format chosen from the primary, and the
// paint target below the panel.
#include <cstring>
#include <vector>

#include "front_fixture.h"

namespace {

using VidTest = FrontTest;

TEST_F(VidTest, ColourMapsPackChannelsByDepth) {
  EXPECT_EQ(ColourMap555(255, 128, 0, 0), 0x7E00u);
  EXPECT_EQ(ColourMap565(255, 128, 0, 0), 0xFC00u);
  EXPECT_EQ(ColourMap888(255, 128, 0, 0), 0xFF8000u);
  EXPECT_EQ(ColourMapGrey(255, 255, 0, 0), 170u);
  struct {
    int nDepth;
    u32 (*map)(int, int, int, int);
  } cases[] = {{8, ColourMapGrey}, {15, ColourMap555}, {16, ColourMap565}, {24, ColourMap888}, {32, ColourMap888}};
  for (auto& c : cases) {
    VidSetColourMap(c.nDepth);
    EXPECT_EQ(MorvColourMap, c.map) << c.nDepth;
  }
}

TEST_F(VidTest, HalfIntensityHalvesEveryChannelOfAGroup) {
  struct {
    int nDepth;
    u32 in, out;
  } cases[] = {{16, 0xFFFFFFFF, 0x7BEF7BEF}, {15, 0x7FFF7FFF, 0x3DEF3DEF}, {32, 0x00FFFFFF, 0x007F7F7F},
               {8, 0xFFFFFFFF, 0x7F7F7F7F}};
  for (auto& c : cases) EXPECT_EQ((c.in >> 1) & (VidHalfMask(c.nDepth) >> 1), c.out) << c.nDepth;
  EXPECT_EQ(VidHalfMask(15), 0xFBDEFBDEu);
  EXPECT_EQ(VidHalfMask(16), 0xF7DEF7DEu);
  EXPECT_EQ(VidHalfMask(24), 0xFEFEFEFEu);
}

struct FitCase {
  PlatRect in;
  int w, h;
  PlatRect out;
};

TEST_F(VidTest, FitRuleTakesWholeFactorsPerAxis) {
  const FitCase cases[] = {
      {{0, 0, 640, 480}, 384, 224, {0, 16, 640, 464}},     // full screen: 640 kept for 384
      {{0, 0, 640, 480}, 384, 448, {0, 16, 640, 464}},     // with scanlines, factor 1
      {{0, 0, 800, 600}, 384, 224, {16, 76, 784, 524}},
      {{0, 0, 1000, 300}, 384, 224, {116, 38, 884, 262}},  // factors 2 and 1
      {{0, 0, 300, 200}, 384, 224, {0, 0, 300, 200}},      // too small: shrunk into all of it
  };
  for (const FitCase& c : cases) {
    PlatRect r = c.in;
    VidFitRect(&r, c.w, c.h);
    EXPECT_EQ(r.left, c.out.left) << c.in.right;
    EXPECT_EQ(r.top, c.out.top) << c.in.right;
    EXPECT_EQ(r.right, c.out.right) << c.in.right;
    EXPECT_EQ(r.bottom, c.out.bottom) << c.in.right;
  }
}

// Window sizes and choices to the picture's place and size: the rule above
// by default, 4:3, one whole zoom for both axes, Stretch.
TEST_F(VidTest, PictureRectByTheChoices) {
  struct Case { PlatRect area; VidChoices c; PlatRect out; };
  const Case cases[] = {
      {{0, 0, 1000, 300}, {}, {116, 38, 884, 262}},                       // the rule: factors 2 and 1
      {{0, 0, 1000, 300}, {.bSquare = true}, {308, 38, 692, 262}},         // square: 1
      {{0, 0, 1920, 1080}, {.bSquare = true}, {192, 92, 1728, 988}},       // zoom 4 (5 across would not fit down)
      {{0, 0, 1920, 1080}, {.bAspect = true}, {363, 92, 1557, 988}},       // 4 x 224 lines, 4:3
      {{0, 0, 300, 200}, {.bAspect = true}, {17, 0, 283, 200}},            // no whole multiple: the largest 4:3
      {{0, 0, 300, 400}, {.bAspect = true}, {1, 88, 299, 312}},            // 224 lines, 298 wide, just fit
      {{0, 0, 290, 400}, {.bAspect = true}, {0, 92, 290, 309}},            // narrower: 4:3 of the width
      {{0, 0, 1920, 1080}, {.bStretch = true}, {0, 0, 1920, 1080}},
      {{0, 0, 1920, 1080}, {.bStretch = true, .bAspect = true}, {240, 0, 1680, 1080}},  // the largest 4:3
      {{10, 44, 778, 492}, {}, {10, 44, 778, 492}},                        // below a panel: zoom 2 exactly
  };
  for (const Case& c : cases) {
    const PlatRect r = VidPictureRect(c.area, 384, 224, c.c);
    EXPECT_EQ(r.left, c.out.left) << c.area.right << "x" << c.area.bottom << " " << c.c.bAspect << c.c.bSquare << c.c.bStretch;
    EXPECT_EQ(r.top, c.out.top) << c.area.right << "x" << c.area.bottom;
    EXPECT_EQ(r.right, c.out.right) << c.area.right << "x" << c.area.bottom;
    EXPECT_EQ(r.bottom, c.out.bottom) << c.area.right << "x" << c.area.bottom;
  }
}

TEST_F(VidTest, WithoutAGameTheOutputOpensWithoutAnImage) {
  PlatWindowCreate(false, ScrnProc);
  EXPECT_EQ(VidInit(), 0);
  EXPECT_EQ(pDtoImage, nullptr);
  EXPECT_EQ(VidFrame(), 1);
  EXPECT_EQ(VidPaint(true), 1);
  EXPECT_EQ(fake.nBlits, 0);
  EXPECT_EQ(VidExit(), 0);
  EXPECT_EQ(VidExit(), 0);  // twice is harmless
  nVidSelect = 1;           // no such output
  EXPECT_EQ(VidInit(), 1);
  nVidSelect = 0;
}

// Opens the output as if ffight ran (the driver itself is never called here).
void OpenWithGame(int nBits, u32 nGreen) {
  fake.nPrimaryBits = nBits;
  fake.nPrimaryGreen = nGreen;
  PlatWindowCreate(false, ScrnProc);
  nMorvDrvActive = 1;
  bGameRunning = true;
  ASSERT_EQ(VidInit(), 0);
  bGameRunning = false;
}

TEST_F(VidTest, PictureFormatFollowsThePrimary) {
  struct {
    int nBits;
    u32 nGreen;
    int nDepth, nBpp;
    u32 (*map)(int, int, int, int);
  } cases[] = {{16, 0x03E0, 15, 2, ColourMap555}, {16, 0x07E0, 16, 2, ColourMap565},
               {32, 0xFF00, 32, 4, ColourMap888}, {24, 0xFF00, 24, 3, ColourMap888},
               {8, 0, 8, 1, ColourMapGrey}};
  for (auto& c : cases) {
    OpenWithGame(c.nBits, c.nGreen);
    EXPECT_EQ(nDtoDepth, c.nDepth);
    EXPECT_EQ(nMorvPictureBpp, c.nBpp);
    EXPECT_EQ(nDtoImagePitch, 384 * c.nBpp);
    EXPECT_EQ(MorvColourMap, c.map);
    ASSERT_EQ(fake.surfaces.size(), 1u);
    EXPECT_EQ(fake.surfaces[0]->h, 224);
    EXPECT_EQ(fake.surfaces[0]->mem[0], 0);  // cleared when made
    VidExit();
    EXPECT_EQ(nMorvPictureBpp, 0);
    PlatWindowDestroy();
  }
}

TEST_F(VidTest, ScanlinesPutThePreviousFrameAtHalfIntensityOnOddLines) {
  bVidScanlines = 1;
  OpenWithGame(16, 0x07E0);
  ASSERT_TRUE(bDtoScan);
  FakeSurface* s = fake.surfaces[0];
  ASSERT_EQ(s->h, 448);
  const int nPitch = nDtoImagePitch;
  auto Fill = [&](u16 v) {
    for (int i = 0; i < nPitch * nDtoHeight / 2; i++) std::memcpy(pDtoImage + 2 * i, &v, 2);
  };
  auto At = [&](int line) {
    u16 v;
    std::memcpy(&v, s->mem.data() + size_t(line) * nPitch + 2, 2);
    return v;
  };
  // The frame order of DtoImage and DtoFrame: odd lines from the image as it still is, then the new image.
  Fill(0xFFFF);  // frame n - 1 drawn
  DtoCopy(false, false);
  DtoCopy(true, true);  // frame n begins
  Fill(0x001F);         // the driver draws frame n
  DtoCopy(false, false);
  EXPECT_EQ(At(1), 0x7BEF);  // previous frame, half intensity
  EXPECT_EQ(At(0), 0x001F);
  EXPECT_EQ(At(446), 0x001F);
  EXPECT_EQ(At(447), 0x7BEF);
  // The stretched target is the doubled surface fitted as a 448-line picture.
  fake.nClientW = 800;
  fake.nClientH = 1000;
  bPanelVisible = false;
  EXPECT_EQ(VidPaint(false), 0);
  EXPECT_EQ(fake.blitRect.bottom - fake.blitRect.top, 896);
}

TEST_F(VidTest, PaintTargetSitsBelowAVisiblePanelAndInClientCoordinates) {
  ASSERT_EQ(ScrnInit(), 0);  // window and panel
  nMorvDrvActive = 1;
  bGameRunning = true;
  ASSERT_EQ(VidInit(), 0);
  bGameRunning = false;
  fake.nClientW = 800;
  fake.nClientH = 600;
  fake.nOriginX = 100;  // the client's screen position must not leak into the blit
  fake.nOriginY = 50;
  PanelShow(false);
  EXPECT_EQ(VidPaint(true), 0);
  EXPECT_EQ(fake.blitRect.left, 16);
  EXPECT_EQ(fake.blitRect.top, 76);
  EXPECT_EQ(fake.blitRect.right, 784);
  EXPECT_EQ(fake.blitRect.bottom, 524);
  PanelShow(true);
  EXPECT_EQ(VidPaint(true), 0);
  // 800 x (600 - panel) below the panel: factors 2 and 2, centred in that area.
  EXPECT_EQ(fake.blitRect.top, nPanelHeight + (600 - nPanelHeight - 448) / 2);
  bDtoStretch = 1;
  EXPECT_EQ(VidPaint(true), 0);
  EXPECT_EQ(fake.blitRect.top, nPanelHeight);
  EXPECT_EQ(fake.blitRect.bottom, 600);
}

TEST_F(VidTest, FullScreenModeFailureWarnsOnceAndIsNotUndone) {
  bFullScreen = true;
  fake.bModeFails = true;
  PlatWindowCreate(true, ScrnProc);
  nVidWidth = 656;  // a mode of this test's own: its box is said once per run
  EXPECT_EQ(VidInit(), 0);
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].text, "Error setting \"656x480x16bpp (0hz)\" display mode");
  EXPECT_EQ(fake.boxes[0].caption, "Quarnel Warning");
  EXPECT_EQ(nDtoLevel & 2, 0);
  VidExit();
  EXPECT_EQ(VidInit(), 0);  // the next switch to full screen: no box again
  EXPECT_EQ(fake.boxes.size(), 1u);
  VidExit();
  // Desktop full screen sets no mode: the display stays as it is, no box.
  bVidDesktopFull = 1;
  nVidWidth = 664;
  EXPECT_EQ(VidInit(), 0);
  EXPECT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.nModeSet, 0);
  EXPECT_EQ(nDtoLevel, 1);  // exclusive only
  VidExit();
  bVidDesktopFull = 0;
  nVidWidth = 640;
  bFullScreen = false;
}

}  // namespace
