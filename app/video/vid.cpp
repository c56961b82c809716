// The video output on the platform's surfaces.
#include "video/vid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app.h"
#include "common/config.h"
#include "common/host.h"
#include "scrn.h"

// Carries each drawn picture from a memory image through an off-screen surface to the window or
// display. The Vid calls go through the selected table entry to the Dto functions, which share the
// state below. DtoInit takes the display before it builds the image and surface, and DtoExit
// undoes this in reverse. A null pDtoImage means there is no game picture, and image requests and
// frames then end early.
bool bDtoDraw = false;
bool bDtoPrimary = false, bDtoBack = false;
PlatSurface* pDtoGameSurface = nullptr;
int nDtoLevel = 0;
u8* pDtoImage = nullptr;
int nDtoImagePitch = 0, nDtoWidth = 0, nDtoHeight = 0, nDtoDepth = 0, nDtoBpp = 0;
// Taken from bVidScanlines when the image is made, so the surface's height and the copying agree
// until the next rebuild.
bool bDtoScan = false;
u32 nDtoHalfMask = 0;

static const VidOutput dtoOutput = {.Init = DtoInit, .Exit = DtoExit, .Frame = DtoFrame, .Paint = DtoPaint,
                                    .Image = DtoImage};
static const VidOutput* const vidOutputs[] = {&dtoOutput};
int nVidSelect = 0;

// The unsigned cast turns a negative selection into a huge one, so one comparison rejects both
// ends.
static const VidOutput* Output() {
  return unsigned(nVidSelect) < std::size(vidOutputs) ? vidOutputs[nVidSelect] : nullptr;
}

int VidInit() { return Output() ? Output()->Init() : 1; }
int VidExit() { return Output() ? Output()->Exit() : 1; }
int VidFrame() { return Output() ? Output()->Frame() : 1; }
int VidPaint(bool bValidate) { return Output() ? Output()->Paint(bValidate) : 1; }
u8* VidImage(int* pnPitch) {
  *pnPitch = 0;
  return Output() ? Output()->Image(pnPitch) : nullptr;
}

// ---- Colour maps and the half-intensity mask

u32 VidHalfMask(int nDepth) {
  // Two 16-bit pixels share a group: 0xFBDE clears bits 0, 5 and 10 (5-5-5), 0xF7DE bits 0, 5 and
  // 11 (5-6-5). The last mask clears bit 0 of each byte.
  if (nDepth == 15) return 0xFBDEFBDE;
  if (nDepth == 16) return 0xF7DEF7DE;
  return 0xFEFEFEFE;
}

int VidSetColourMap(int nDepth) {
  MorvColourMap = nDepth <= 8 ? ColourMapGrey : nDepth <= 15 ? ColourMap555 : nDepth == 16 ? ColourMap565 : ColourMap888;
  return 0;
}

// ---- Placement

int VidFitRect(PlatRect* p, int w, int h) {
  // Example: 384 x 224 in 1000 x 700 gives factors 2 and 3, so 768 x 672 at (116, 14). If either
  // factor is 0, W and H keep the whole area.
  if (w <= 0 || h <= 0) return 1;
  int W = p->right - p->left, H = p->bottom - p->top;
  int fx = W / w, fy = H / h;
  if ((fx < fy ? fx : fy) >= 1) {
    if (!(w == 384 && W == 640)) W = fx * w;  // 384 wide fills a 640 display rather than leaving 256 unused
    H = fy * h;
  }
  // The centre comes from the old edges, so left is set while right still holds its old value.
  p->left = (p->left + p->right) / 2 - W / 2;
  p->right = p->left + W;
  p->top = (p->top + p->bottom) / 2 - H / 2;
  p->bottom = p->top + H;
  return 0;
}

// The board's monitor is 4:3 whatever its picture's pixel count.
static PlatRect Centred(const PlatRect& a, int w, int h) {
  const int x = (a.left + a.right) / 2 - w / 2, y = (a.top + a.bottom) / 2 - h / 2;
  return {x, y, x + w, y + h};
}

// The choices are tried in order: 4:3 first (Stretch then only skips its whole multiples), then
// Stretch, then the square zoom, then the default rule.
PlatRect VidPictureRect(const PlatRect& area, int w, int h, const VidChoices& c) {
  PlatRect r = area;
  if (w <= 0 || h <= 0) return r;
  const int W = area.right - area.left, H = area.bottom - area.top;
  // Example: 384 x 224 in 1024 x 768 starts at k = 3; 672 lines need a width of 896, which fits,
  // so the picture is 896 x 672.
  if (c.bAspect) {
    // The largest whole multiple of the height whose 4:3 width fits; else the largest 4:3 fit.
    for (int k = c.bStretch ? 0 : H / h; k >= 1; k--)  // with Stretch, only the largest fit
      if (k * h * 4 / 3 <= W) return Centred(area, k * h * 4 / 3, k * h);
    // Cross-multiplied to avoid fractions: 1920 x 1080 is wider than 4:3, so the height decides
    // and gives 1440 x 1080.
    return W * 3 >= H * 4 ? Centred(area, H * 4 / 3, H) : Centred(area, W, W * 3 / 4);
  }
  if (c.bStretch) return r;
  if (c.bSquare) {
    const int k = std::min(W / w, H / h);
    if (k >= 1) return Centred(area, k * w, k * h);
  }
  VidFitRect(&r, w, h);
  return r;
}

VidChoices VidChoicesNow() {
  return {.bStretch = bDtoStretch != 0, .bAspect = bVidAspect != 0, .bSquare = bVidZoomBeyond2 != 0};
}

int ClientRectOnScreen(PlatRect* p) {
  int w = 0, h = 0, x = 0, y = 0;
  PlatClientSize(&w, &h);
  PlatClientOrigin(&x, &y);
  *p = {x, y, x + w, y + h};
  return 0;
}

// ---- Image and surfaces

static std::unique_ptr<u8[]> DtoImageStore;  // what pDtoImage points into

static int DtoClearScreens() {
  if (!bDtoPrimary) return 1;
  return PlatClearScreen();
}

// Also cleans up after a DtoImageInit that failed halfway, so every field goes back to its empty
// value.
static int DtoImageExit() {
  PlatSurfaceRelease(pDtoGameSurface);
  pDtoGameSurface = nullptr;
  pDtoImage = nullptr;
  DtoImageStore.reset();
  nDtoImagePitch = 0;
  nDtoHalfMask = 0;
  nDtoBpp = nDtoDepth = nDtoWidth = nDtoHeight = 0;
  bDtoScan = false;
  nMorvPictureBpp = 0;
  return 0;
}

static int DtoPreferSysMemory() { return PlatCanStretch() ? 0 : 1; }

static int DtoGameSurfaceMake() {
  // A negative setting leaves the choice to the platform: system memory when it cannot stretch.
  int m = nUseSysMemory;
  if (m < 0) m = DtoPreferSysMemory();
  for (;;) {
    // With scanlines each picture line owns two surface lines, so 224 lines need 448.
    pDtoGameSurface = PlatSurfaceCreate(nDtoWidth, bDtoScan ? nDtoHeight * 2 : nDtoHeight, nDtoDepth, m == 1);
    if (pDtoGameSurface) break;
    if (m == 1) return 1;
    m = 1;  // one retry in system memory
  }
  // With scanlines but no half-intensity lines, DtoCopy never writes the odd lines; this clear is
  // what they show.
  PlatSurfaceClear(pDtoGameSurface);
  return 0;
}

static int DtoImageInit() {
  if (!bDtoDraw || !bGameRunning) return 1;
  bDtoScan = bVidScanlines != 0;
  MorvDrvPictureSize(&nDtoWidth, &nDtoHeight);
  if (nDtoWidth <= 0 || nDtoHeight <= 0 || nDtoWidth > 2048 || nDtoHeight > 2048) {
    DtoImageExit();
    return 1;
  }
  int nBits = 0;
  u32 nGreen = 0;
  int nDepth = 8;
  // A 16-bit display whose green mask is 0x03E0 has five green bits and counts as depth 15. If the
  // query fails, depth 8 stays.
  if (PlatPrimaryDepth(&nBits, &nGreen) == 0 && nBits > 0) nDepth = (nBits == 16 && nGreen == 0x03E0) ? 15 : nBits;
  if (nDepth > 32) nDepth = 32;
  nDtoDepth = nDepth;
  // Rounded up to whole bytes: depth 15 gives 2, depth 24 gives 3.
  nDtoBpp = nMorvPictureBpp = (nDepth + 7) / 8;
  nDtoHalfMask = VidHalfMask(nDepth);
  VidSetColourMap(nDepth);
  // Follows the colour map change, since colours converted for the former pixel format no longer
  // fit.
  MorvDrvPaletteDirty();
  nDtoImagePitch = nDtoBpp * nDtoWidth;
  DtoImageStore = ZeroedArray<u8>(size_t(nDtoImagePitch) * nDtoHeight);
  pDtoImage = DtoImageStore.get();
  if (!pDtoImage || DtoGameSurfaceMake()) {
    DtoImageExit();
    return 1;
  }
  return 0;
}

static int DtoPrimaryMake(bool bTriple) {
  if (!PlatWindowExists()) return 1;
  bDtoPrimary = true;
  if (!bTriple) return 0;
  if (PlatFlipping(true)) {
    bDtoPrimary = false;
    return 1;
  }
  bDtoBack = true;
  // Must come after bDtoPrimary is set, or DtoClearScreens returns without clearing.
  DtoClearScreens();
  return 0;
}

static void DtoPrimaryRelease() {
  if (bDtoBack) PlatFlipping(false);
  bDtoBack = bDtoPrimary = false;
}

int DtoInit() {
  if (!PlatWindowExists()) return 1;  // no device without a window
  bDtoDraw = true;
  bDtoPrimary = bDtoBack = false;
  nDtoLevel = 0;
  bool bMade = false;
  if (bFullScreen) {
    // Each step that succeeds sets its bit, so DtoExit undoes just those; a failure here does not
    // stop the start.
    if (PlatExclusive(true) == 0) nDtoLevel |= 1;
    // Desktop full screen: the exclusive window at the desktop's own resolution.
    if (bVidDesktopFull) {
    } else if (PlatDisplayMode(nVidWidth, nVidHeight, nVidDepth, nVidRefresh) == 0) {
      nDtoLevel |= 2;
    } else {
      char msg[128];
      std::snprintf(msg, sizeof msg, "Error setting \"%dx%dx%dbpp (%dhz)\" display mode", nVidWidth, nVidHeight,
                    nVidDepth, nVidRefresh);
      // Said once for a mode, not at every switch to full screen.
      static std::string sSaid;
      if (sSaid != msg) AppMessageBox(msg, true);
      sSaid = msg;
    }
    if (bDtoTripleBuffer) {
      if (DtoPrimaryMake(true)) {
        AppMessageBox("Could not make Triple Buffer", true);
        DtoPrimaryRelease();
      }
    }
    // True only with a working triple buffer; otherwise the plain primary is made below.
    bMade = bDtoPrimary;
  }
  if (!bMade && DtoPrimaryMake(false)) {
    DtoExit();
    return 1;
  }
  DtoImageInit();  // without a game there is no image; frames and paints then do nothing
  return 0;
}

int DtoExit() {
  DtoImageExit();
  DtoPrimaryRelease();
  if (nDtoLevel & 2) PlatDisplayModeRestore();
  if (nDtoLevel & 1) PlatExclusive(false);
  nDtoLevel = 0;
  bDtoDraw = false;
  return 0;
}

int DtoCopy(bool bOdd, bool bHalf) {
  int nPitch = 0;
  u8* pDest = PlatSurfaceLock(pDtoGameSurface, &nPitch);
  if (!pDest) return 1;
  int nStep = nPitch;
  if (bDtoScan) {
    if (bOdd) pDest += nPitch;
    nStep = nPitch * 2;
  }
  const u8* pSrc = pDtoImage;
  // Shifted because it is applied after the pixels are halved; it drops the bit each channel
  // receives from its neighbour. In 5-6-5, white 0xFFFF becomes 0x7BEF.
  const u32 nMask = nDtoHalfMask >> 1;
  for (int y = 0; y < nDtoHeight; y++, pSrc += nDtoImagePitch, pDest += nStep) {
    if (!bHalf) {
      std::memcpy(pDest, pSrc, nDtoImagePitch);
      continue;
    }
    int x = 0;
    for (; x + 4 <= nDtoImagePitch; x += 4) {
      u32 w;
      std::memcpy(&w, pSrc + x, 4);
      w = (w >> 1) & nMask;
      std::memcpy(pDest + x, &w, 4);
    }
    // A line that is not a multiple of 4 bytes: its last bytes as one short group.
    if (x < nDtoImagePitch) {
      u32 w = 0;
      std::memcpy(&w, pSrc + x, nDtoImagePitch - x);
      w = (w >> 1) & nMask;
      std::memcpy(pDest + x, &w, nDtoImagePitch - x);
    }
  }
  PlatSurfaceUnlock(pDtoGameSurface);
  return 0;
}

u8* DtoImage(int* pnPitch) {
  if (!pDtoImage) return nullptr;
  // Must run before the driver draws, while the image still holds the last picture.
  if (bDtoScan && bVidScanHalf && bVidScanDelay) DtoCopy(true, true);  // odd lines: the previous frame
  *pnPitch = nDtoImagePitch;
  return pDtoImage;
}

int DtoFrame() {
  if (!pDtoImage) return 1;
  // Without the delay, the odd lines take the frame just drawn at half intensity.
  if (bDtoScan && bVidScanHalf && !bVidScanDelay) DtoCopy(true, true);
  DtoCopy(false, false);
  return 0;
}

int DtoPaint(bool bValidate) {
  if (!bDtoPrimary || !pDtoGameSurface) return 1;
  PlatRect r;
  ClientRectOnScreen(&r);
  if (PanelShown()) r.top += nPanelHeight;
  r = VidPictureRect(r, nDtoWidth, bDtoScan ? nDtoHeight * 2 : nDtoHeight, VidChoicesNow());
  if (PlatSurfaceLost(pDtoGameSurface)) PlatSurfaceRestore(pDtoGameSurface);
  if (PlatPrimaryLost()) {
    PlatPrimaryRestore();
    // The picture may not cover the whole display, so its borders need clearing too.
    if (bFullScreen) DtoClearScreens();
  }
  int x = 0, y = 0;
  PlatClientOrigin(&x, &y);
  // The placement was worked out in screen coordinates; the blit gets them relative to the client
  // origin.
  PlatRect c = {r.left - x, r.top - y, r.right - x, r.bottom - y};
  if (PlatBlit(pDtoGameSurface, c)) return 1;
  if (bValidate) PlatValidate();
  return 0;
}
