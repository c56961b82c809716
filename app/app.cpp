// Start-up, the run loop with its pacing, game start and stop, the frame step.
#include "app.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "audio/dsound.h"
#include "common/config.h"
#include "common/host.h"
#include "common/romcheck.h"
#include "common/snapshot.h"
#include "scrn.h"
#include "common/state.h"
#include "video/vid.h"

int nAppFrameRate = 600;
int nTurboFactor = 6;
bool bTurbo = false, bTurboNow = false, bPaused = false, bStepFrame = false, bFullScreen = false;
bool bPrevStretch = false;
u32 tAppNext = 0;
int nAppRemainder = 0;
static int nPollCount = 0;
static bool bStarting = false;
bool bAppSaidNoSound = false;
static bool bAppDeviceClock = false;  // the last step was paced by the sound device
// Frames emulated and when the first and the last ran, for --fps.
static u64 nAppFrames = 0;
static u32 tAppFirstFrame = 0, tAppLastFrame = 0;

int (*AppInputPoll)() = nullptr;
int (*AppKeyCaptureStep)() = nullptr;
int (*AppInputListSettings)() = nullptr;
void (*AppInputSliders)() = nullptr;
int (*AppDinpInit)() = nullptr;
int (*AppDinpExit)() = nullptr;
int (*AppInputBindingsCreate)() = nullptr;
int (*AppInputBindingsDefault)() = nullptr;
int (*AppInputBindingsFree)() = nullptr;
int (*AppInputDialogToggle)() = nullptr;
int (*AppInputDialogsDestroy)() = nullptr;
bool (*AppInputIsDialogMessage)(const PlatMsg&) = nullptr;
bool (*AppInputDialogActive)() = nullptr;

// Skips an empty slot and drops the hook's result, so a caller that needs the answer, as AppInit
// does with AppDinpInit, tests the slot itself.
template <typename F, typename... A>
static void Call(F* f, A... a) {
  if (f) f(a...);
}

bool AppStarting() { return bStarting; }

// ---- Host services for the shared core

static int HostBox(const char* szText, const char* szCaption, int nFlags) {
  int f = (nFlags & HOST_BOX_WARNING) ? MB_ICONWARNING : MB_ICONERROR;
  if (nFlags & HOST_BOX_YESNO) f |= MB_YESNO | MB_DEFBUTTON2;
  int r = PlatMessageBox(szText, szCaption, f);
  // Any reply but ID_YES counts as no.
  if (nFlags & HOST_BOX_YESNO) return r == ID_YES ? HOST_ANSWER_YES : HOST_ANSWER_NO;
  return HOST_ANSWER_OK;
}
static void HostTitle(const char* sz) { PlatWindowSetTitle(sz); }
static void HostPaint() { PlatDispatchPaintOnly(); }
static void HostSound(int bPause) {
  if (bPause)
    DSoundStop();
  else
    DSoundPlay();
}

int AppInstallHost() {
  HostMessageBox = HostBox;
  HostSetTitle = HostTitle;
  HostDispatchPaint = HostPaint;
  HostSoundPause = HostSound;
  return 0;
}

// ---- Files that could not be written

// A settings or controls file that cannot be written is said on standard
// error each time, and once per file in a box (none before the window exists,
// none when the box about the folders has said it already).
static bool bFoldersSaid = false;

static void SayNotSaved(const char* szWhat, const char* szFile, bool bBox) {
  const std::string sWhy = AppWriteFailure(szFile);
  std::fprintf(stderr, "quarnel: %s were not saved: %s\n", szWhat, sWhy.c_str());
  static std::vector<std::string> Boxed;  // the files already said in a box
  if (!bBox || bFoldersSaid || std::find(Boxed.begin(), Boxed.end(), szFile) != Boxed.end()) return;
  Boxed.push_back(szFile);
  std::string sText = std::string(szWhat) + " were not saved.\n" + sWhy;
  sText[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sText[0])));
  AppMessageBox(sText.c_str(), true);
}

static void WriteSettings(bool bBox) {
  if (AppConfigWrite()) SayNotSaved("the settings", APP_CONFIG_FILE, bBox);
}

static void WriteGameConfig() {
  if (GameConfigWrite() == 0) return;
  const std::string sWhat = std::string("the controls of ") + MorvDrvText(0);
  SayNotSaved(sWhat.c_str(), GameConfigName().c_str(), true);
}

// ---- Start-up

int AppSetWorkingDir(const char* szCmd) {
  if (!szCmd || szCmd[0] != '"') return 1;
  std::string path(szCmd + 1);
  size_t q = path.find('"');
  if (q != std::string::npos) path.resize(q);
  size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return 1;
  path.resize(sep);
  return chdir(path.empty() ? "/" : path.c_str()) == 0 ? 0 : 1;
}

static void Usage() {
  std::printf(
      "Usage: quarnel [--rompath DIR] [--game SHORTNAME] [--folder DIR]\n"
      "  --rompath DIR      folder of the game zips (the setting szAppRomPath)\n"
      "  --game SHORTNAME   start that game at once, e.g. ffight\n"
      "  --fps              at the end, print the frames run, the frame rate and the sound lag\n"
      "  --folder DIR       keep cfg/, roms/ and state/ in DIR (made when missing)\n"
      "Settings live in cfg/quarnel.ini in the program's folder when it is started\n"
      "through a path (such as build/quarnel), else in the working folder.\n");
}

std::string AppFolderEnter(const char* szFolder) {
  std::error_code ec;
  std::filesystem::create_directories(szFolder, ec);
  if (!ec && chdir(szFolder) != 0) ec.assign(errno, std::generic_category());
  return ec ? AppPathAbsolute(szFolder) + ": " + ec.message() + "\n" : std::string();
}

std::string AppFoldersMake() {
  std::string sReport;
  auto Fail = [&sReport](const char* szFolder, int nErr) {
    sReport += AppPathAbsolute(szFolder) + ": " + std::strerror(nErr) + "\n";
  };
  // ROMs are only read: their folder may sit on a read-only medium.
  static const struct { const char* szName; bool bWrite; } kFolders[] = {
      {"roms", false}, {"cfg", true}, {"state", true}};
  for (const auto& f : kFolders) {
    struct stat st{};
    if (mkdir(f.szName, 0777) != 0 && errno != EEXIST)
      Fail(f.szName, errno);
    else if (stat(f.szName, &st) != 0 || !S_ISDIR(st.st_mode))
      Fail(f.szName, ENOTDIR);
    else if (f.bWrite && access(f.szName, W_OK | X_OK) != 0)
      Fail(f.szName, errno);
  }
  return sReport;
}

std::string AppRomFolderRefusal(const char* szFolder) {
  struct stat st{};
  // An empty setting is the working folder.
  const std::string sNative = szFolder && *szFolder ? AppPathNative(szFolder) : ".";
  std::string sFolder = AppPathAbsolute(szFolder ? szFolder : "");
  if (sFolder.size() > 1 && sFolder.back() == '/') sFolder.pop_back();
  // The setting holds so much; a longer one would be cut and name another folder.
  if (sNative.size() > APP_ROM_PATH_MAX)
    return "The ROM folder " + sFolder + " has a name longer than " + std::to_string(APP_ROM_PATH_MAX) +
           " characters";
  if (stat(sNative.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return "The ROM folder " + sFolder + " does not exist";
}

int AppRomFolderSet(const char* szFolder) {
  const std::string sRefusal = AppRomFolderRefusal(szFolder);
  if (!sRefusal.empty()) {
    AppMessageBox(sRefusal.c_str(), true);
    return 1;
  }
  AppRomPathSet(szFolder);
  return 0;
}

// The audio output opened, and the library told whether to render sound.
static void AppSoundOpen() {
  nMorvSampleRate = 0;
  DSoundInit();
  if (bDSoundOkay) {
    nMorvSampleRate = nDSoundSamRate;
    nMorvSamplesPerFrame = nDSoundSegLen;
  }
}

int AppInit() {
  if (ScrnInit()) {
    AppMessageBox("ScrnInit Failed", false);
    return 1;
  }
  PlatWindowShow();
  if (AppDinpInit && AppDinpInit()) AppMessageBox("DinpInit Failed", true);
  nDSoundFps = nAppFrameRate;
  pMorvSampleOut = nullptr;
  AppSoundOpen();
  // No sound device (sound not turned off): said once, and the clock paces.
  if (!bAppSaidNoSound && ((nDSoundSegCount > 0 && !bDSoundOkay) || bDSoundSilentDevice)) {
    bAppSaidNoSound = true;
    std::fprintf(stderr, "quarnel: no sound device: running silent\n");
    AppNotice("No sound device: running silent");
  }
  return 0;
}

int AppSoundRestart() {
  const bool bWasPlaying = bDSoundPlaying;
  DSoundStop();
  AppSoundOpen();
  if (bWasPlaying) DSoundPlay();
  if (!bDSoundPlaying) AppPaceReset();
  return bDSoundOkay ? 0 : 1;
}

int AppExit() {
  nMorvSampleRate = 0;
  // This may point into the buffer that DSoundExit frees, so it is cleared first.
  pMorvSampleOut = nullptr;
  Call(AppInputDialogsDestroy);
  DSoundExit();
  Call(AppDinpExit);
  ScrnDestroy();
  return 0;
}

std::string AppCommandLine(int argc, char** argv) {
  std::string sCmd;
  for (int i = 0; i < argc; i++) {
    bool bQuote = i == 0 && std::strchr(argv[0], '/');  // a name found on the PATH tells no folder
    if (i) sCmd += ' ';
    if (bQuote) sCmd += '"';
    sCmd += argv[i];
    if (bQuote) sCmd += '"';
  }
  return sCmd;
}

int AppEntry(int argc, char** argv) {
  std::string sCmd = AppCommandLine(argc, argv);
  const char* szRomPath = nullptr;
  const char* szGame = nullptr;
  const char* szFolder = nullptr;
  bool bFps = false;
  enum : int { kRomPath = 0x100, kGame, kFolder, kFps };
  static const option kOptions[] = {
      {"rompath", required_argument, nullptr, kRomPath},
      {"game", required_argument, nullptr, kGame},
      {"folder", required_argument, nullptr, kFolder},
      {"fps", no_argument, nullptr, kFps},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  // "-": in the order given, a stray word is an unknown option too; ":" and
  // opterr 0: the message is ours. Only -h has a short form.
  opterr = 0;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, "-:h", kOptions, nullptr)) != -1;) {
    if (c == 'h') {
      Usage();
      return 0;
    }
    if (c == kRomPath) {
      szRomPath = optarg;
    } else if (c == kGame) {
      szGame = optarg;
    } else if (c == kFolder) {
      szFolder = optarg;
    } else if (c == kFps) {
      bFps = true;
    } else {
      const std::string sShort = {'-', static_cast<char>(optopt)};
      // A stray word, an unknown short option, or a long one unknown or without its value.
      const char* szBad = c == 1 ? optarg : (optopt > 0 && optopt < 0x100) ? sShort.c_str() : argv[optind - 1];
      std::fprintf(stderr, "quarnel: unknown option '%s'\n", szBad);
      Usage();
      return 1;
    }
  }
  if (optind < argc) {  // what follows "--"
    std::fprintf(stderr, "quarnel: unknown option '%s'\n", argv[optind]);
    Usage();
    return 1;
  }
  // A relative --rompath (or --folder) names a folder of the folder the program was started in.
  char szStart[4096];
  const bool bStart = getcwd(szStart, sizeof szStart) != nullptr;
  auto FromStart = [&](const char* sz) {
    return sz[0] == '/' || !bStart ? std::string(sz) : std::string(szStart) + "/" + sz;
  };
  std::vector<std::string> boxes;  // said once the window is there
  std::string sFolders;
  bool bMoved = false;  // the working folder is no longer the one started in
  if (szFolder) {
    // A folder of its own (the menu's launcher gives one). Without it nothing
    // is made in the folder the program was started in.
    sFolders = AppFolderEnter(FromStart(szFolder).c_str());
    bMoved = sFolders.empty();
  } else {
    bMoved = AppSetWorkingDir(sCmd.c_str()) == 0;
  }
  AppVersionInit();
  if (sFolders.empty()) sFolders = AppFoldersMake();
  bFoldersSaid = !sFolders.empty();
  if (bFoldersSaid)
    boxes.push_back("Quarnel cannot make or write its folders, so what belongs in them is not kept:\n" +
                    sFolders);
  PlatInit();
  PlatRaisePriority();
  AppInstallHost();
  if (AppConfigRead()) WriteSettings(false);
  if (szRomPath) {
    // A folder that is not there is refused and the setting kept.
    const std::string sRomPath = bMoved ? FromStart(szRomPath) : std::string(szRomPath);
    const std::string sRefusal = AppRomFolderRefusal(sRomPath.c_str());
    if (sRefusal.empty())
      AppRomFolderSet(sRomPath.c_str());
    else
      boxes.push_back(sRefusal);
  }
  MorvStartup();
  const bool bWindow = AppInit() == 0;
  for (const std::string& sBox : boxes) AppMessageBox(sBox.c_str(), true);
  if (bWindow) {
    if (szGame) {
      u32 i = 0;
      for (; i < nMorvDrvTotal; i++)
        if (std::strcmp(pMorvDriver[i]->szShortName, szGame) == 0) break;
      if (i < nMorvDrvTotal) {
        AppStartGame(int(i));
      } else {
        char msg[128];
        std::snprintf(msg, sizeof msg, "There is no game called '%.40s'.", szGame);
        AppMessageBox(msg, false);
      }
    }
    AppMainLoop();
  }
  const double fSoundLag = DSoundLagMs();  // before the sound output goes
  AppStopGame();
  WriteSettings(true);  // while the window can still show why it failed
  AppExit();
  MorvShutdown();
  PlatExit();
  if (bFps && nAppFrames > 1) {
    // From the first frame's start to the last one's: nAppFrames - 1 frame times.
    const double fSeconds = (tAppLastFrame - tAppFirstFrame) / 1000.0;
    std::fprintf(stderr, "frames: %llu seconds: %.3f fps: %.3f\n", static_cast<unsigned long long>(nAppFrames),
                 fSeconds, fSeconds > 0 ? (nAppFrames - 1) / fSeconds : 0.0);
    if (fSoundLag > 0) std::fprintf(stderr, "sound lag: %.1f ms\n", fSoundLag);
  }
  return 0;
}

// ---- Notices

constexpr u32 kNoticeMs = 2000;
static bool bNoticeTimed = false;  // a notice is shown that goes after kNoticeMs
static u32 tNotice = 0;

int AppNotice(const char* szText) {
  PlatNotice(szText);
  bNoticeTimed = szText && *szText;
  tNotice = PlatTime();
  PlatInvalidate();  // shown at once, also while no frame is drawn
  return 0;
}

// A notice's time is up: away with it; while paused, "Paused" stays.
static void AppNoticeTick() {
  if (!bNoticeTimed || PlatTime() - tNotice < kNoticeMs) return;
  bNoticeTimed = false;
  PlatNotice(bPaused ? "Paused" : nullptr);
  PlatInvalidate();
}

// ---- Pacing

int AppPaceReset() {
  tAppNext = PlatTime();
  nAppRemainder = 0;
  return 0;
}

// One frame lasts 10000 / nAppFrameRate ms, and the part below a millisecond is carried in
// nAppRemainder so that the clock does not drift. At 600 a gap of 20 ms gives 12000 / 10000 = 1
// frame; the clock moves 16 ms and keeps 400, that is 400/600 ms. A clock ahead of nNow gives 0
// and stays put.
int AppFramesDue(u32 nNow) {
  if (nAppFrameRate <= 0) return 0;
  // A signed 32-bit gap, then 64-bit products: an hour away is no overflow.
  s64 nGap = s32(nNow - tAppNext);
  s64 n = (s64(nAppFrameRate) * nGap - nAppRemainder) / 10000;
  if (n <= 0) return 0;
  s64 a = nAppRemainder + n * 10000;
  tAppNext += u32(a / nAppFrameRate);
  nAppRemainder = int(a % nAppFrameRate);
  return n > INT_MAX ? INT_MAX : int(n);
}

// With a turbo factor of 6, 1 due frame becomes 6, and 3 become 18, cut to 10. AppFramesDue has
// already moved the clock past the frames cut off, so they are dropped, not caught up later.
int AppFramesToRun(int nDue) {
  s64 n = nDue;
  if (bTurboNow) n *= nTurboFactor;
  return n > 10 ? 10 : int(n);
}

// The step's frames all go through AppRunFrame; the last is drawn. nSounding
// of them (the last ones) give the sound of the segments due.
static void AppStep(int nRun, int nSounding) {
  if (bPaused) {
    if (!bStepFrame) {
      DSoundSilence(nSounding);
      AppRunFrame(true, true);
      return;
    }
    DSoundSilence(nSounding);  // the stepped frame makes no sound
    nRun = 1;
    nSounding = 0;
  }
  bStepFrame = false;
  if (nSounding > nRun) nSounding = nRun;
  for (int i = 0; i < nRun; i++) AppRunFrame(i == nRun - 1, false, i >= nRun - nSounding);
}

int AppPace() {
  AppNoticeTick();
  // The sound device is the clock while it plays in real time; otherwise the
  // timer is, and a playing device is fed one segment per frame it paces.
  const bool bDeviceClock = bDSoundPlaying && DSoundKeepsTime();
  if (bDeviceClock != bAppDeviceClock) {
    bAppDeviceClock = bDeviceClock;
    if (!bDeviceClock) AppPaceReset();
  }
  const int nDue = bDeviceClock ? DSoundFramesDue() : AppFramesDue(PlatTime());
  if (nDue <= 0) {
    // The clock knows when the next frame falls due: sleep until then (the
    // input is read when the frame runs, so nothing waits longer); the
    // device's position is looked at every 2 ms.
    int nMs = 2;
    if (!bDeviceClock && nAppFrameRate > 0) {
      const int nUntil = (10000 + nAppRemainder + nAppFrameRate - 1) / nAppFrameRate - int(s32(PlatTime() - tAppNext));
      nMs = nUntil < 1 ? 1 : nUntil > 16 ? 16 : nUntil;
    }
    PlatSleep(nMs);
    return 0;
  }
  const int nSounding = bDSoundPlaying ? nDue : 0;
  int nRun = AppFramesToRun(nDue);
  if (bDeviceClock) nRun = bTurboNow ? nDue * (nTurboFactor + 1) : nDue;  // every free segment is filled
  AppStep(nRun, nSounding);
  return 0;
}

// ---- Frames

static void AppPollInput() {
  Call(AppInputPoll);
  Call(AppKeyCaptureStep);
  // The settings column is refreshed on one poll in three, beginning with the first.
  if (nPollCount == 0) Call(AppInputListSettings);
  nPollCount = (nPollCount + 1) % 3;
}

// The machine as it was after the kept frame, while frames are run ahead.
static std::vector<u8> aheadState;

// Run-ahead for a drawn frame: the frames to run past the kept one, 0 when
// the machine cannot be put back exactly.
static int AppAheadFrames(bool bDraw) {
  if (!bDraw || !bGameRunning || nAppRunAhead <= 0) return 0;
  const size_t n = SnapshotSize();
  if (!n) return 0;
  aheadState.resize(n);
  return nAppRunAhead > 2 ? 2 : nAppRunAhead;
}

// One frame of the machine: the picture and sample targets are lent here and
// only here, the driver runs, and the picture and the sound go out. With
// run-ahead the kept frame (the one the input was read for, with its sound)
// is followed by nAhead frames whose last is the picture shown; then the
// machine is put back as it was after the kept frame.
static void AppEmulateFrame(bool bDraw, bool bSound) {
  int nPitch = 0;
  u8* pImage = bDraw ? VidImage(&nPitch) : nullptr;
  const int nAhead = AppAheadFrames(bDraw);
  for (int k = 0; k <= nAhead; k++) {
    const bool bShown = k == nAhead;
    pMorvPicture = bShown ? pImage : nullptr;
    nMorvPicturePitch = bShown ? nPitch : 0;
    pMorvSampleOut = k == 0 && bSound ? pDSoundNextSound : nullptr;
    if (bGameRunning)
      MorvDrvRunFrame();
    else if (pMorvSampleOut)
      std::memset(pMorvSampleOut, 0, size_t(nDSoundSegLen) * 4);
    if (k == 0 && nAhead) SnapshotSave(aheadState.data(), aheadState.size());
  }
  if (nAhead) SnapshotLoad(aheadState.data(), aheadState.size());
  pMorvPicture = nullptr;
  nMorvPicturePitch = 0;
  pMorvSampleOut = nullptr;
  if (bSound) DSoundFrameDone();
  if (bDraw) {
    VidFrame();
    VidPaint(false);
  }
}

int AppRunFrame(bool bDraw, bool bPollOnly, bool bSound) {
  if (bDraw) {
    if (bPrevStretch && !bDtoStretch) {  // the stretched picture's area must be repainted
      PlatInvalidate();
      PlatUpdate();
    }
    bPrevStretch = bDtoStretch != 0;
  }
  if (bReadInputEveryFrame || bDraw) AppPollInput();
  Call(AppInputSliders);
  if (bPollOnly) return 0;
  tAppLastFrame = PlatTime();
  if (nAppFrames++ == 0) tAppFirstFrame = tAppLastFrame;
  AppEmulateFrame(bDraw, bSound && bDSoundPlaying && pDSoundNextSound);
  return 0;
}

// ---- Games

int AppStartGame(int i) {
  if (bStarting) return 1;  // the loader repaints only, but be sure nothing nests
  bStarting = true;
  AppStopGame();
  if (unsigned(i) >= nMorvDrvTotal) {  // nothing in the table to start or to name
    bStarting = false;
    return 1;
  }
  nMorvDrvActive = u32(i);
  if (RomSetStartDriver()) {
    MorvDrvStop();
    ScrnTitle();
    char msg[256];
    std::snprintf(msg, sizeof msg, "There was an error starting '%s'.\n", MorvDrvText(1));
    HostMessageBox(msg, "Quarnel Error", 0);
    bStarting = false;
    return 1;
  }
  Call(AppInputBindingsCreate);
  if (GameConfigRead()) WriteGameConfig();
  Call(AppInputBindingsDefault);
  bGameRunning = true;
  AutoState(false);
  ScrnTitle();
  ScrnSize();
  nMorvLayerMask = 0xFF;
  int r = 0;
  if (VidInit()) {
    AppMessageBox("VidInit Failed", false);
    r = 1;
  } else if (!bDSoundPlaying) {
    AppPaceReset();
  }
  bStarting = false;
  return r;
}

int AppStopGame() {
  VidExit();
  PlatInvalidate();
  PlatUpdate();
  Call(AppInputDialogsDestroy);
  if (nMorvDrvActive < nMorvDrvTotal) {
    AutoState(true);
    if (bGameRunning) WriteGameConfig();
    Call(AppInputBindingsFree);
    MorvDrvStop();
  }
  bGameRunning = false;
  bPaused = false;
  if (bDSoundOkay && pDSoundNextSound) std::memset(pDSoundNextSound, 0, size_t(nDSoundSegLen) * 4);
  nMorvDrvActive = ~0u;
  return 0;
}

// ---- The main loop

int AppKeyCommand(int nKey) {
  switch (nKey) {
    case PK_RETURN:
      bFullScreen = !bFullScreen;
      PlatPostApp();
      break;
    case 'I':
      bTurbo = !bTurbo;
      AppNotice(bTurbo ? "Fast forward on" : "Fast forward off");
      break;
    case 'L':
      nMorvLayerMask = nMorvLayerMask == 8 ? 0xFF : nMorvLayerMask > 8 ? 1 : u8(nMorvLayerMask * 2);
      AppEmulateFrame(true, false);
      AppEmulateFrame(true, false);
      break;
    case 'O': bStepFrame = true; break;
    case 'P':
      bPaused = !bPaused;
      AppNotice(bPaused ? "Paused" : nullptr);
      break;
    case 'R': {  // run-ahead 0, 1, 2, 0, ...
      nAppRunAhead = (nAppRunAhead + 1) % 3;
      static constexpr const char* kSay[] = {"Run-ahead off", "Run-ahead: 1 frame", "Run-ahead: 2 frames"};
      AppNotice(kSay[nAppRunAhead]);
      break;
    }
    default: return 1;
  }
  return 0;
}

int AppStateKey(int nKey) {
  switch (nKey) {
    case PK_F1 + 4: StateQuickSave(); return 0;  // F5
    case PK_F1 + 5: StateNextSlot(); return 0;   // F6
    case PK_F1 + 6: StateQuickLoad(); return 0;  // F7
    default: return 1;
  }
}

bool AppHandleMessage(const PlatMsg& m, bool* pbQuit) {
  if (m.nKind == MSG_QUIT) {
    *pbQuit = true;
    return true;
  }
  if (m.nKind == MSG_APP) return true;
  if (m.nKind == MSG_KEYDOWN && m.nKey == PK_ESCAPE && bFullScreen) {
    bFullScreen = false;
    PlatPostApp();
  }
  if (m.nKind == MSG_KEYDOWN && m.bAlt) AppKeyCommand(m.nKey);
  if (m.nKind == MSG_KEYDOWN && !m.bAlt && PlatMainActive()) AppStateKey(m.nKey);
  if (PlatIsDialogMessage(pPanel, m)) return false;
  if (AppInputIsDialogMessage && AppInputIsDialogMessage(m)) return false;
  PlatDispatch(m);
  return false;
}

int AppMainLoop() {
  for (;;) {
    if (bFullScreen)
      while (PlatShowCursor(false) >= 0) {
      }
    ScrnSize();
    DSoundPlay();
    if (!bDSoundPlaying) AppPaceReset();
    AppPollInput();
    bool bQuit = false, bWasTurbo = bTurbo;
    for (;;) {
      PlatMsg m;
      if (!PlatPeekMessage(&m)) {
        bTurboNow = bTurbo;
        bool bKeys = PlatMainActive() || (AppInputDialogActive && AppInputDialogActive());
        if (bKeys && PlatKeyDown(PK_F8)) bTurboNow = true;
        if (bTurboNow && !bTurbo && !bWasTurbo) AppNotice("Fast forward");
        bWasTurbo = bTurboNow;
        AppPace();
        continue;
      }
      if (AppHandleMessage(m, &bQuit)) break;
    }
    if (!bFullScreen)
      while (PlatShowCursor(true) < 0) {
      }
    tAppNext = 0;
    nAppRemainder = 0;
    DSoundStop();
    if (bQuit) return 0;
    VidExit();
    AppExit();
    if (AppInit()) return 0;
    if (VidInit()) AppMessageBox("VidInit Failed", false);
  }
}
