// The libretro core: Quarnel's library, ROM check and loader behind the
// libretro API (RetroArch and other frontends).
//
// One game at a time, as the library is one machine. retro_load_game picks the
// game for the content, a zip, 7z or folder (content.h), checks and loads its
// set with the ROM check of the desktop program, declares the options
// (options.h) and the pad layout (pad.h); retro_run emulates one frame of the
// board with its picture and its sound; the state functions use the core's own
// format (snapshot.h). Cheats are writes to work RAM (cheats.h), which the
// memory map offers to the frontend's achievements and cheat search.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cheats.h"
#include "common/config.h"
#include "content.h"
#include "common/host.h"
#include "libretro.h"
#include "morv.h"
#include "options.h"
#include "pad.h"
#include "common/romcheck.h"
#include "common/snapshot.h"
#include "common/colourmap.h"

namespace {

// The board runs 133,333 68000 cycles and 59,659 Z80 cycles a frame: 8 MHz and
// 3.579545 MHz at exactly 60.0 frames per second, not the 59.64 Hz of the
// arcade monitor. Telling the frontend 60.0 keeps its pacing and the sound
// (735 or 800 samples every frame, no remainder) in step with the emulation.
constexpr double kFps = 60.0;
constexpr double kAspect = 4.0 / 3.0;
constexpr u32 kWorkRamBase = 0xFF0000;  // the 68000's address of work RAM

retro_environment_t Env = nullptr;
retro_video_refresh_t VideoCb = nullptr;
retro_audio_sample_batch_t AudioBatchCb = nullptr;
retro_input_poll_t InputPollCb = nullptr;
retro_input_state_t InputStateCb = nullptr;
retro_log_printf_t LogCb = nullptr;

struct Game {
  bool bRunning = false;
  int nWidth = 384, nHeight = 224;
  // Two pictures: the frontend may read the one it was handed (a screenshot,
  // a filter) while the next frame is drawn into the other.
  std::vector<u32> Picture[2];
  int nShown = 0;  // the one handed last
  std::vector<s16> Sound;
  std::vector<RetroPadBinding> Pad;
  std::vector<retro_input_descriptor> Descriptors;
  std::vector<RetroOption> Options;
  std::vector<u8*> Controls;  // every control byte, cleared before each frame's input
  u8* pReset = nullptr;       // the board's reset control
  bool bResetPending = false;
  bool bBitmasks = false;
  bool bCanDupe = false;
  u8* pWorkRam = nullptr;
  size_t nWorkRam = 0;
  u8* pNvram = nullptr;
  size_t nNvram = 0;
  std::vector<retro_memory_descriptor> MemoryMap;
  std::map<unsigned, std::vector<RetroCheatWrite>> Cheats;  // by the frontend's index
};
Game G;

__attribute__((format(printf, 2, 3))) void Log(retro_log_level nLevel, const char* szFormat, ...) {
  char sz[2048];
  va_list ap;
  va_start(ap, szFormat);
  std::vsnprintf(sz, sizeof sz, szFormat, ap);
  va_end(ap);
  if (LogCb) LogCb(nLevel, "%s\n", sz);
  else std::fprintf(stderr, "[quarnel] %s\n", sz);
}

// An error on screen for six seconds; the older message call where the
// frontend lacks the newer one.
void Notify(const std::string& s) {
  if (!Env) return;
  retro_message_ext e{.msg = s.c_str(), .duration = 6000, .priority = 3, .level = RETRO_LOG_ERROR,
                      .target = RETRO_MESSAGE_TARGET_ALL, .type = RETRO_MESSAGE_TYPE_NOTIFICATION, .progress = -1};
  if (Env(RETRO_ENVIRONMENT_SET_MESSAGE_EXT, &e)) return;
  retro_message m{s.c_str(), 360};
  Env(RETRO_ENVIRONMENT_SET_MESSAGE, &m);
}

// Message boxes of the ROM check and the loader go to the log, errors also on screen.
int CoreMessageBox(const char* szText, const char* szCaption, int nFlags) {
  Log(nFlags & HOST_BOX_WARNING ? RETRO_LOG_WARN : RETRO_LOG_ERROR, "%s: %s", szCaption, szText);
  if (!(nFlags & HOST_BOX_WARNING)) Notify(szText);
  return nFlags & HOST_BOX_YESNO ? HOST_ANSWER_NO : HOST_ANSWER_OK;
}

// Work RAM (and NVRAM where a game has it) as the state scan offers them.
const char* szWantArea = nullptr;
MorvStateArea FoundArea{};
int FindArea(const MorvStateArea* a) {
  if (!FoundArea.pBase && (!szWantArea || (a->szName && std::strcmp(a->szName, szWantArea) == 0))) FoundArea = *a;
  return 0;
}
MorvStateArea AreaOf(int nScan, const char* szName) {
  szWantArea = szName;
  FoundArea = {};
  MorvAreaCallback = FindArea;
  MorvDrvScanState(nScan, nullptr);
  return FoundArea;
}

bool StartDriver(u32 nGame) {
  nMorvDrvActive = nGame;
  RomSetPaths();
  RomSetCheck();
  const int nVerdict = RomSetVerdict();
  if (!RomSetSummary().empty()) Log(nVerdict ? RETRO_LOG_WARN : RETRO_LOG_INFO, "%s", RomSetSummary().c_str());
  if (!RomSetDetail().empty()) Log(RETRO_LOG_WARN, "%s", RomSetDetail().c_str());
  if (nVerdict & (ROMSET_ESSENTIAL_MISSING | ROMSET_NO_ZIP)) {
    // The set cannot run: say why on screen and fail the load.
    Notify(RomSetSummary());
    RomSetDone();
    return false;
  }
  const int r = MorvDrvStart();
  RomSetDone();
  if (r) {
    MorvDrvStop();
    char sz[160];
    std::snprintf(sz, sizeof sz, "There was an error starting '%s'.", MorvDrvText(1));
    Log(RETRO_LOG_ERROR, "%s", sz);
    Notify(sz);
    return false;
  }
  bGameRunning = true;
  return true;
}

void StopGame() {
  if (G.bRunning) MorvDrvStop();
  bGameRunning = false;
  G = Game{};
  nMorvDrvActive = ~0u;
  nMorvSampleRate = nMorvSamplesPerFrame = 0;
  pMorvPicture = nullptr;
  pMorvSampleOut = nullptr;
}

// Work RAM at its 68000 address (16-bit words in host order, as the board
// keeps them), NVRAM past the 68000's 16 MB where a game has it.
void DeclareMemoryMap() {
  G.MemoryMap.clear();
  if (G.pWorkRam)
    G.MemoryMap.push_back({.flags = RETRO_MEMDESC_SYSTEM_RAM, .ptr = G.pWorkRam, .offset = 0, .start = kWorkRamBase,
                           .select = 0, .disconnect = 0, .len = G.nWorkRam, .addrspace = nullptr});
  if (G.pNvram)
    G.MemoryMap.push_back({.flags = RETRO_MEMDESC_SAVE_RAM, .ptr = G.pNvram, .offset = 0, .start = 0x1000000,
                           .select = 0, .disconnect = 0, .len = G.nNvram, .addrspace = nullptr});
  retro_memory_map m{G.MemoryMap.data(), static_cast<unsigned>(G.MemoryMap.size())};
  Env(RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &m);
  bool bAchievements = G.pWorkRam != nullptr;
  Env(RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS, &bAchievements);
}

void BindPad() {
  G.Pad = RetroPadBind();
  G.Descriptors = RetroPadDescriptors(G.Pad);
  Env(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, G.Descriptors.data());
  MorvInputDesc d{};
  for (u32 i = 0; MorvDrvInputInfo(&d, i) == 0; i++) {
    if (d.nKind != INPUT_CONTROL || !d.pByte) continue;
    G.Controls.push_back(d.pByte);
    if (d.szTag && std::strcmp(d.szTag, "reset") == 0) G.pReset = d.pByte;
  }
}

void ReadPad() {
  InputPollCb();
  for (u8* p : G.Controls) *p = 0;
  unsigned Mask[4] = {};
  if (G.bBitmasks)
    for (unsigned port = 0; port < 4; port++)
      Mask[port] = static_cast<unsigned>(InputStateCb(port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK)) & 0xFFFF;
  for (const RetroPadBinding& b : G.Pad) {
    const bool bDown = G.bBitmasks ? (Mask[b.nPort] >> b.nId) & 1
                                   : InputStateCb(b.nPort, RETRO_DEVICE_JOYPAD, 0, b.nId) != 0;
    if (bDown) *b.pByte = 1;
  }
  // A reset holds the board's reset control for one frame.
  if (G.bResetPending && G.pReset) *G.pReset = 1;
  G.bResetPending = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The API

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t cb) {
  Env = cb;
  retro_log_callback log{};
  LogCb = Env(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { VideoCb = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { AudioBatchCb = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { InputPollCb = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { InputStateCb = cb; }

RETRO_API void retro_init() {
  AppVersionInit();
  HostMessageBox = CoreMessageBox;
  MorvStartup();
}

RETRO_API void retro_deinit() {
  StopGame();
  MorvShutdown();
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  AppVersionInit();
  *info = {};
  info->library_name = "Quarnel";
  info->library_version = szAppVersion;
  info->valid_extensions = "zip|7z";  // and a set's folder, given by its path
  info->need_fullpath = true;         // the ROM check reads the archives itself
  info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = {};
  info->geometry = {.base_width = static_cast<unsigned>(G.nWidth), .base_height = static_cast<unsigned>(G.nHeight),
                    .max_width = static_cast<unsigned>(G.nWidth), .max_height = static_cast<unsigned>(G.nHeight),
                    .aspect_ratio = static_cast<float>(kAspect)};
  info->timing = {kFps, static_cast<double>(nMorvSampleRate > 0 ? nMorvSampleRate : 44100)};
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset() { G.bResetPending = true; }

RETRO_API void retro_run() {
  if (!G.bRunning) return;
  bool bChanged = false;
  if (Env(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &bChanged) && bChanged) RetroOptionsApply(Env, G.Options);
  ReadPad();
  // Bit 0: the frontend wants this frame's picture (run-ahead and frame skipping
  // clear it). The sound is made whatever the frontend does with it, so that
  // the chips run on alike.
  int nAv = 3;
  if (!Env(RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE, &nAv)) nAv = 3;
  const bool bDraw = nAv & 1;
  const int nDraw = G.nShown ^ 1;
  pMorvPicture = bDraw ? reinterpret_cast<u8*>(G.Picture[nDraw].data()) : nullptr;
  pMorvSampleOut = G.Sound.data();
  for (const auto& [nIndex, Writes] : G.Cheats)
    RetroCheatApply(Writes, G.pWorkRam, kWorkRamBase, static_cast<u32>(G.nWorkRam));
  MorvDrvRunFrame();
  pMorvPicture = nullptr;
  pMorvSampleOut = nullptr;
  if (bDraw) G.nShown = nDraw;
  const size_t nPitch = static_cast<size_t>(G.nWidth) * 4;
  VideoCb(bDraw || !G.bCanDupe ? G.Picture[G.nShown].data() : nullptr, G.nWidth, G.nHeight, nPitch);
  AudioBatchCb(G.Sound.data(), static_cast<size_t>(nMorvSamplesPerFrame));
}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  StopGame();
  if (!game || !game->path) return false;
  const RetroContent c = RetroContentFor(game->path);
  if (c.nGame == ~0u) {
    const std::string s = "No game of Quarnel uses " + c.sGiven + ".";
    Log(RETRO_LOG_ERROR, "%s", s.c_str());
    Notify(s);
    return false;
  }
  retro_pixel_format fmt = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!Env(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &fmt)) {
    Log(RETRO_LOG_ERROR, "The frontend cannot show XRGB8888 pictures.");
    return false;
  }
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s", c.sFolder.c_str());

  // Options first with the content's own game, whose settings give the
  // defaults; another variant chosen by the user then takes its place.
  nMorvDrvActive = c.nGame;
  nMorvSampleRate = 44100;
  nMorvSamplesPerFrame = static_cast<int>(nMorvSampleRate / kFps);
  if (!StartDriver(c.nGame)) return StopGame(), false;
  G.bRunning = true;
  G.Options = RetroOptionsMake(c.Variants, c.nGame);
  RetroOptionsDeclare(Env, G.Options);

  u32 nGame = c.nGame;
  if (const char* sz = RetroOptionValue(Env, RETRO_OPT_GAME))
    for (u32 i : c.Variants) {
      nMorvDrvActive = i;
      if (std::strcmp(MorvDrvText(0), sz) == 0) nGame = i;
    }
  int nRate = 44100;
  if (const char* sz = RetroOptionValue(Env, RETRO_OPT_RATE); sz && std::strcmp(sz, "48000") == 0) nRate = 48000;
  nMorvDrvActive = c.nGame;
  if (nGame != c.nGame || nRate != nMorvSampleRate) {
    // The sound board sizes its chips from the rate when the driver starts.
    std::vector<RetroOption> Options = std::move(G.Options);
    MorvDrvStop();
    G.bRunning = false;
    nMorvSampleRate = nRate;
    nMorvSamplesPerFrame = static_cast<int>(nRate / kFps);
    if (!StartDriver(nGame)) return StopGame(), false;
    G.bRunning = true;
    if (nGame == c.nGame) {
      G.Options = std::move(Options);
    } else {
      // The variant's own switches and settings, with its defaults.
      G.Options = RetroOptionsMake(c.Variants, c.nGame);
      RetroOptionsDeclare(Env, G.Options);
    }
  }
  RetroOptionsApply(Env, G.Options);
  Log(RETRO_LOG_INFO, "%s (%s), %d Hz", MorvDrvText(1), MorvDrvText(0), nMorvSampleRate);
  // The banks as the game reads them, as the operator's manual gives them.
  Log(RETRO_LOG_INFO, "DIP switch banks: A %02X, B %02X, C %02X", ~*MorvDipByte(0) & 0xFF, ~*MorvDipByte(1) & 0xFF,
      ~*MorvDipByte(2) & 0xFF);

  MorvDrvPictureSize(&G.nWidth, &G.nHeight);
  for (std::vector<u32>& p : G.Picture) p.assign(static_cast<size_t>(G.nWidth) * G.nHeight, 0);
  G.Sound.assign(static_cast<size_t>(nMorvSamplesPerFrame) * 2, 0);
  nMorvPictureBpp = 4;
  nMorvPicturePitch = G.nWidth * 4;
  MorvColourMap = ColourMap888;  // XRGB8888
  MorvDrvPaletteDirty();
  BindPad();
  Env(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, const_cast<retro_controller_info*>(RetroPadControllerInfo(G.Pad)));
  G.bBitmasks = Env(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr);
  if (!Env(RETRO_ENVIRONMENT_GET_CAN_DUPE, &G.bCanDupe)) G.bCanDupe = false;
  uint64_t nQuirks = RETRO_SERIALIZATION_QUIRK_ENDIAN_DEPENDENT;
  Env(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &nQuirks);

  const MorvStateArea ram = AreaOf(SCAN_VOLATILE, "CpsRamFF");
  G.pWorkRam = static_cast<u8*>(ram.pBase);
  G.nWorkRam = ram.nSize;
  const MorvStateArea nv = AreaOf(SCAN_NVRAM, nullptr);
  G.pNvram = static_cast<u8*>(nv.pBase);
  G.nNvram = nv.nSize;
  DeclareMemoryMap();
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() { StopGame(); }

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

RETRO_API size_t retro_serialize_size() { return G.bRunning ? SnapshotSize() : 0; }
RETRO_API bool retro_serialize(void* data, size_t size) { return G.bRunning && SnapshotSave(data, size); }
RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!G.bRunning) return false;
  std::string sWhy;
  if (SnapshotLoad(data, size, &sWhy)) return true;
  if (!sWhy.empty()) {
    Log(RETRO_LOG_ERROR, "%s", sWhy.c_str());
    Notify(sWhy);
  }
  return false;
}

RETRO_API void retro_cheat_reset() { G.Cheats.clear(); }
RETRO_API void retro_cheat_set(unsigned nIndex, bool bEnabled, const char* szCode) {
  G.Cheats.erase(nIndex);
  if (!bEnabled) return;
  std::vector<std::string> Refused;
  G.Cheats[nIndex] = RetroCheatParse(szCode, kWorkRamBase, static_cast<u32>(G.nWorkRam), &Refused);
  for (const std::string& s : Refused)
    Log(RETRO_LOG_WARN, "Cheat %u: \"%s\" refused: a code is ADDRESS:VALUE in hexadecimal, in work RAM %06X-%06X.",
        nIndex, s.c_str(), kWorkRamBase, kWorkRamBase + static_cast<u32>(G.nWorkRam) - 1);
}

RETRO_API void* retro_get_memory_data(unsigned id) {
  if (id == RETRO_MEMORY_SYSTEM_RAM) return G.pWorkRam;
  if (id == RETRO_MEMORY_SAVE_RAM) return G.pNvram;
  return nullptr;
}
RETRO_API size_t retro_get_memory_size(unsigned id) {
  if (id == RETRO_MEMORY_SYSTEM_RAM) return G.nWorkRam;
  if (id == RETRO_MEMORY_SAVE_RAM) return G.nNvram;
  return 0;
}
