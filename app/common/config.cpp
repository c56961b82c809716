// The global configuration file and the per-game file frame.
#include "config.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host.h"
#include "morv.h"

int nVidWidth = 640, nVidHeight = 480, nVidDepth = 16, nVidRefresh = 0;
int bDtoStretch = 0, bDtoTripleBuffer = 0;
int bVidScanlines = 0, bVidScanHalf = 1, bVidScanDelay = 1;
int nUseSysMemory = -1;
int nDSoundSamRate = 22050, nDSoundSegCount = 6;
int bAppBassFilter = 0;
char szAppRomPath[256] = "roms/";
int bDrvSaveAll = 0;
int bReadInputEveryFrame = 1;
int nAppRunAhead = 0;
int bVidAspect = 0, bVidZoomBeyond2 = 0, bVidDesktopFull = 0;
int nWinX = 0, nWinY = 0, nWinWidth = 0, nWinHeight = 0;

int (*AppInputFileLine)(const char*) = nullptr;
int (*AppInputFileWrite)(FILE*) = nullptr;

namespace {

constexpr const char* kConfigFile = APP_CONFIG_FILE;

// One setting of the global file, in the order written, with the text printed
// before its line and the values that work there: a number out of range is
// taken as its nearest bound, a flag as 0 or 1 (any number but 0 sets it).
struct Setting {
  const char* szKey;
  int* pn;            // numeric setting, or
  char* psz;          // the text setting
  const char* szPre;  // printed verbatim before "KEY value"
  int nMin = 0, nMax = 1;
  bool bFlag = true;  // an entry that gives no range is a flag
};

// Display modes as large as any display has; the depths the video output draws.
constexpr int kMaxSide = 16384;
constexpr int kDepths[] = {8, 15, 16, 24, 32};

const Setting kSettings[] = {
    {.szKey = "nVidWidth", .pn = &nVidWidth, .psz = nullptr,
     .szPre = "// Video --------------------------------\n\n// The display mode to use for fullscreen\n", .nMin = 320,
     .nMax = kMaxSide, .bFlag = false},
    {.szKey = "nVidHeight", .pn = &nVidHeight, .psz = nullptr, .szPre = "", .nMin = 200, .nMax = kMaxSide,
     .bFlag = false},
    {.szKey = "nVidDepth", .pn = &nVidDepth, .psz = nullptr, .szPre = "", .nMin = 8, .nMax = 32, .bFlag = false},
    {.szKey = "nVidRefresh", .pn = &nVidRefresh, .psz = nullptr,
     .szPre = "\n// Specify the refresh rate - doesn't work at all on my machine though :(\n", .nMin = 0, .nMax = 500,
     .bFlag = false},
    {.szKey = "bDtoStretch", .pn = &bDtoStretch, .psz = nullptr,
     .szPre = "\n// If non-zero, allow stretching of the image to any size\n"},
    {.szKey = "bDtoTripleBuffer", .pn = &bDtoTripleBuffer, .psz = nullptr,
     .szPre = "\n// If non-zero, try to use a triple buffer in fullscreen\n"},
    {.szKey = "bVidScanlines", .pn = &bVidScanlines, .psz = nullptr,
     .szPre = "\n// If non-zero, draw scanlines to simulate a low-res monitor\n"},
    {.szKey = "bVidScanHalf", .pn = &bVidScanHalf, .psz = nullptr,
     .szPre = "\n// If non-zero, draw odd scanlines inbetween too at 50% intensity\n"},
    {.szKey = "bVidScanDelay", .pn = &bVidScanDelay, .psz = nullptr,
     .szPre = "\n// If non-zero, delay odd scanlines by one frame (reduces flicker)\n"},
    // 2 (as any value above 1 before) lets the device choose.
    {.szKey = "nUseSysMemory", .pn = &nUseSysMemory, .psz = nullptr,
     .szPre = "\n// Buffering method: -1=Autodetect best memory, 0=force video memory, 1=force system memory\n",
     .nMin = -1, .nMax = 2, .bFlag = false},
    {.szKey = "nDSoundSamRate", .pn = &nDSoundSamRate, .psz = nullptr,
     .szPre = "\n\n\n// Sound --------------------------------\n// The sample rate\n", .nMin = 8000, .nMax = 192000,
     .bFlag = false},
    // 0: no sound buffer (the timer paces); up to a second of lag.
    {.szKey = "nDSoundSegCount", .pn = &nDSoundSegCount, .psz = nullptr,
     .szPre = "\n// Number of frames in sound buffer (= sound lag)\n", .nMin = 0, .nMax = 60, .bFlag = false},
    {.szKey = "bAppBassFilter", .pn = &bAppBassFilter, .psz = nullptr,
     .szPre = "\n// If non-zero, filter the sound output to add more bass\n"},
    {.szKey = "nMorvSoundChoice", .pn = &nMorvSoundChoice, .psz = nullptr, .szPre = "\n// Which sound codes to pass\n",
     .nMin = 0, .nMax = 3, .bFlag = false},
    {.szKey = "szAppRomPath", .pn = nullptr, .psz = szAppRomPath,
     .szPre = "\n\n\n// Other --------------------------------\n\n"
              "// The path to search for rom zips. (Should end with a backslash)\n"},
    {.szKey = "bDrvSaveAll", .pn = &bDrvSaveAll, .psz = nullptr,
     .szPre = "\n// If non-zero, load and save all ram (the state).\n"},
    {.szKey = "bReadInputEveryFrame", .pn = &bReadInputEveryFrame, .psz = nullptr,
     .szPre = "\n// If non-zero, read input for every frame even if the graphics is\n"
              "// frame-skipping (controls could be more responsive, but emu could be slower).\n"},
    // The desktop program's choices, after the keys above.
    {.szKey = "nAppRunAhead", .pn = &nAppRunAhead, .psz = nullptr,
     .szPre = "\n\n\n// Desktop --------------------------------\n\n"
              "// Run-ahead: frames the picture is shown ahead of the input (0 off, 1 or 2)\n",
     .nMin = 0, .nMax = 2, .bFlag = false},
    {.szKey = "bVidAspect", .pn = &bVidAspect, .psz = nullptr,
     .szPre = "\n// If non-zero, show the picture in the board's 4:3 shape\n"},
    {.szKey = "bVidZoomBeyond2", .pn = &bVidZoomBeyond2, .psz = nullptr,
     .szPre = "\n// If non-zero, size the window at the largest whole zoom that fits, beyond 2\n"},
    {.szKey = "bVidDesktopFull", .pn = &bVidDesktopFull, .psz = nullptr,
     .szPre = "\n// If non-zero, full screen is a borderless window at the desktop's resolution\n"},
    {.szKey = "nWinX", .pn = &nWinX, .psz = nullptr,
     .szPre = "\n// The window's place and size once the player has resized it (width 0: the zoom rule)\n",
     .nMin = -kMaxSide, .nMax = kMaxSide, .bFlag = false},
    {.szKey = "nWinY", .pn = &nWinY, .psz = nullptr, .szPre = "", .nMin = -kMaxSide, .nMax = kMaxSide, .bFlag = false},
    {.szKey = "nWinWidth", .pn = &nWinWidth, .psz = nullptr, .szPre = "", .nMin = 0, .nMax = kMaxSide, .bFlag = false},
    {.szKey = "nWinHeight", .pn = &nWinHeight, .psz = nullptr, .szPre = "", .nMin = 0, .nMax = kMaxSide,
     .bFlag = false},
};

// The defaults are the values the definitions above give, taken before any
// file is read.
struct Defaults {
  int n[std::size(kSettings)];
  char szText[sizeof szAppRomPath];
};
const Defaults kDefaults = [] {
  Defaults d{};
  for (size_t i = 0; i < std::size(kSettings); i++) {
    if (kSettings[i].pn) d.n[i] = *kSettings[i].pn;
    else std::memcpy(d.szText, kSettings[i].psz, sizeof d.szText);
  }
  return d;
}();

int Bounded(const Setting& s, long long v) {
  if (s.bFlag) return v != 0;
  v = std::clamp<long long>(v, s.nMin, s.nMax);
  if (s.pn == &nVidDepth) {  // the deepest one at or below the value
    int nDepth = kDepths[0];
    for (int d : kDepths)
      if (d <= v) nDepth = d;
    return nDepth;
  }
  return static_cast<int>(v);
}

void ReadSetting(const Setting& s, const char* szLine) {
  const size_t n = std::strlen(s.szKey);
  if (std::strncmp(szLine, s.szKey, n) != 0) return;
  const char* szValue = szLine + n;
  if (s.pn) {
    // Read wide, so that a number too big for an int is bounded, not wrapped.
    *s.pn = Bounded(s, std::strtoll(szValue, nullptr, 0));
  } else if (*szValue == ' ') {  // the text key takes one blank, then the rest verbatim
    std::snprintf(s.psz, sizeof szAppRomPath, "%s", szValue + 1);
  }
}

}  // namespace

std::string GameConfigName() {
  char sz[32];
  std::snprintf(sz, sizeof sz, "cfg/%.8s.ini", MorvDrvText(0));
  return sz;
}

bool AppReadLine(FILE* h, char (&szLine)[256]) {
  for (;;) {
    size_t n = 0;
    bool bLong = false;
    int c = std::getc(h);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(h)) {
      // One character more than a line may hold: a Windows line end's '\r'.
      if (n < sizeof szLine) szLine[n++] = static_cast<char>(c);
      else bLong = true;
    }
    if (n && szLine[n - 1] == '\r') n--;  // a file written as Windows text
    if (bLong || n >= sizeof szLine) continue;  // too long: the whole line is dropped
    szLine[n] = 0;
    return true;
  }
}

const char* AppSkipBlanks(const char* sz) {
  while (*sz == ' ' || *sz == '\t') sz++;
  return sz;
}

void AppConfigDefaults() {
  for (size_t i = 0; i < std::size(kSettings); i++) {
    if (kSettings[i].pn) *kSettings[i].pn = kDefaults.n[i];
    else std::memcpy(kSettings[i].psz, kDefaults.szText, sizeof kDefaults.szText);
  }
}

int AppRomPathSet(const char* szFolder) {
  const size_t n = std::strlen(szFolder);
  const bool bSep = n && (szFolder[n - 1] == '/' || szFolder[n - 1] == '\\');
  if (n + (bSep ? 0 : 1) > APP_ROM_PATH_MAX + 1) return 1;
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s%s", szFolder, n && !bSep ? "/" : "");
  return 0;
}

int AppConfigRead() {
  FILE* h = AppFileOpen(kConfigFile, "r");
  if (!h) return 1;
  char szLine[256];
  while (AppReadLine(h, szLine)) {
    const char* p = AppSkipBlanks(szLine);
    for (const Setting& s : kSettings) ReadSetting(s, p);
  }
  std::fclose(h);
  return 0;
}

int AppConfigWrite() {
  AppFileWriter w(kConfigFile);
  FILE* h = w.File();
  if (!h) return 1;
  std::fprintf(h, "// Quarnel v%s Config File\n\n\n", szAppVersion);
  for (const Setting& s : kSettings) {
    std::fputs(s.szPre, h);
    if (s.pn) std::fprintf(h, "%s %d\n", s.szKey, Bounded(s, *s.pn));
    else std::fprintf(h, "%s %s\n", s.szKey, s.psz);
  }
  std::fputs("\n\n\n", h);
  return w.Commit();
}

int GameConfigRead() {
  FILE* h = AppFileOpen(GameConfigName().c_str(), "r");
  if (!h) return 1;
  char szLine[256];
  while (AppReadLine(h, szLine)) {
    const char* p = AppSkipBlanks(szLine);
    if (std::strncmp(p, "input", 5) == 0 && AppInputFileLine) AppInputFileLine(p + 5);
  }
  std::fclose(h);
  return 0;
}

int GameConfigWrite() {
  AppFileWriter w(GameConfigName().c_str());
  FILE* h = w.File();
  if (!h) return 1;
  std::fprintf(h, "// Quarnel v%s Config File for the game %s\n\n", szAppVersion, MorvDrvText(1));
  // The input mapping may refuse (its bindings could not be made): the old file stays.
  if (AppInputFileWrite && AppInputFileWrite(h)) {
    errno = EINVAL;
    return 1;
  }
  return w.Commit();
}
