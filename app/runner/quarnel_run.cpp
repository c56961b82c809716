// quarnel-run: the library driven without a window, for tests, regression
// checks and benchmarks. Same ROM check, loader and state files as the
// desktop program; messages go to standard error.
#include <getopt.h>
#include <strings.h>
#include <zlib.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/capture.h"
#include "common/config.h"
#include "common/host.h"
#include "morv.h"
#include "common/romcheck.h"
#include "common/state.h"

namespace {

// Runs one game for a set number of frames with no window and writes what was asked for: pictures,
// sound, checksums, a state or a speed figure. main turns the command line into an Options, and
// Run works through it: select the driver, bind the held inputs, set the sound rate, start, point
// the library's picture and sound globals at local buffers, then loop over the frames. The library
// works on whichever driver nMorvDrvActive selects, so a game must be selected before its inputs
// are looked up or its ROMs checked. A failure ends in exit code 1.
constexpr const char* kUsage =
    "usage: quarnel-run --game SHORTNAME [options]\n"
    "  --rompath DIR        folder of the ROM zips (default roms/)\n"
    "  --frames N           frames to run (default 600)\n"
    "  --png FILE           the last frame's picture as a PNG\n"
    "  --png-every K DIR    every K-th frame as DIR/frame-NNNNNN.png\n"
    "  --bpp B              bytes per pixel of the picture, 1 to 4 (default 4)\n"
    "  --wav FILE           the sound as a 16-bit stereo WAV\n"
    "  --rate HZ            sample rate (default 44100; 0 = no sound)\n"
    "  --input FROM[-TO]:LABEL[=VALUE]   hold an input at VALUE (0 to 255) during frames FROM to TO\n"
    "  --load-state FILE    load a whole state before the first frame\n"
    "  --save-state FILE    save the whole state after the last frame\n"
    "  --force              run even when the ROM check finds essential data missing\n"
    "  --hash               print 'frame N picture CRC32 sound CRC32' for every frame\n"
    "  --bench              no PNG/WAV; print 'frames: N seconds: S fps: F' at the end\n";

// One --input option. Both frame numbers are inclusive, and pByte stays null until BindInputs
// finds the label among the active driver's inputs.
struct InputHold {
  long nFrom, nTo;
  std::string sLabel;
  int nValue;
  u8* pByte = nullptr;
};

// The defaults are what a run with --game alone uses. An empty file name means that output was not
// asked for, and nPngEvery 0 means no picture series.
struct Options {
  std::string sRomPath = "roms/", sGame, sPng, sPngDir, sWav, sLoad, sSave;
  long nFrames = 600, nPngEvery = 0;
  int nBpp = 4, nRate = 44100;
  bool bHash = false, bBench = false, bForce = false;
  std::vector<InputHold> Inputs;
};

// A failed write: the headline, then the file and the reason (errno).
int FailWrite(const char* szHeadline, const std::string& sFile) {
  // The reason is fetched before anything is printed, since fprintf may itself change errno.
  const std::string sWhy = AppWriteFailure(sFile.c_str());
  std::fprintf(stderr, "error: %s\n%s\n", szHeadline, sWhy.c_str());
  return 1;
}

// Returns 1 so that callers can return it or store it as their result in one statement. The
// attribute lets the compiler check the arguments against the format.
__attribute__((format(printf, 1, 2))) int Fail(const char* szFormat, ...) {
  std::va_list ap;
  va_start(ap, szFormat);
  std::fprintf(stderr, "error: ");
  std::vfprintf(stderr, szFormat, ap);
  std::fprintf(stderr, "\n");
  va_end(ap);
  return 1;
}

bool ParseLong(const char* sz, long nMin, long nMax, long* pn) {
  char* pEnd = nullptr;
  const long n = std::strtol(sz, &pEnd, 10);
  // pEnd == sz means no digits were read, and a leftover character means trailing text, so "60x"
  // is refused. On failure *pn keeps its old value.
  if (pEnd == sz || *pEnd || n < nMin || n > nMax) return false;
  *pn = n;
  return true;
}

constexpr long kMaxFrames = 1L << 30;

// FROM[-TO]:LABEL[=VALUE]; frame numbers within what --frames takes (strtol
// holds an overflow at LONG_MAX, which is beyond it).
bool ParseInput(const char* sz, InputHold* p) {
  char* pEnd = nullptr;
  p->nFrom = std::strtol(sz, &pEnd, 10);
  if (pEnd == sz || p->nFrom < 0 || p->nFrom > kMaxFrames) return false;
  p->nTo = p->nFrom;
  // strtol takes a minus sign only at the start, so for "30-40:..." it stops at the dash with
  // nFrom 30, and the second call reads 40.
  if (*pEnd == '-') {
    const char* q = pEnd + 1;
    p->nTo = std::strtol(q, &pEnd, 10);
    if (pEnd == q || p->nTo < p->nFrom || p->nTo > kMaxFrames) return false;
  }
  if (*pEnd != ':') return false;
  std::string s(pEnd + 1);
  p->nValue = 1;
  // The last '=' splits label from value, so a label may contain '=' itself if a value follows.
  // Without any '=' the value stays 1.
  const size_t nEq = s.rfind('=');
  if (nEq != std::string::npos) {
    const char* v = s.c_str() + nEq + 1;
    // Base 0 takes 0x10 as 16 and 010 as 8 besides plain decimal.
    const long n = std::strtol(v, &pEnd, 0);
    if (pEnd == v || *pEnd || n < 0 || n > 0xFF) return false;  // an input is one byte
    p->nValue = static_cast<int>(n);
    // v points into s, so the label is cut off only after the number has been read.
    s.resize(nEq);
  }
  p->sLabel = s;
  return !s.empty();
}

int ParseArgs(int argc, char** argv, Options* o) {
  // The codes start at 0x100, above every character value, so they cannot collide with 'h', with 1
  // for a stray word, or with '?' and ':'.
  enum : int {
    kRomPath = 0x100, kGame, kFrames, kPng, kPngEvery, kBpp, kWav, kRate, kInput, kLoad, kSave, kHash, kForce, kBench
  };
  static const option kOptions[] = {
      {"rompath", required_argument, nullptr, kRomPath},  {"game", required_argument, nullptr, kGame},
      {"frames", required_argument, nullptr, kFrames},    {"png", required_argument, nullptr, kPng},
      {"png-every", required_argument, nullptr, kPngEvery}, {"bpp", required_argument, nullptr, kBpp},
      {"wav", required_argument, nullptr, kWav},          {"rate", required_argument, nullptr, kRate},
      {"input", required_argument, nullptr, kInput},      {"load-state", required_argument, nullptr, kLoad},
      {"save-state", required_argument, nullptr, kSave},  {"hash", no_argument, nullptr, kHash},
      {"force", no_argument, nullptr, kForce},            {"bench", no_argument, nullptr, kBench},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  auto Bad = [&](const char* szWhat) {
    std::fputs(kUsage, stderr);
    return Fail("bad option '%s'", szWhat);
  };
  // "-": arguments in the order given, a stray word is reported like an
  // unknown option; ":" and opterr 0: the messages are ours.
  opterr = 0;
  // Zero makes GNU getopt start afresh and read the leading "-" and ":" of the option string
  // again.
  optind = 0;
  long n = 0;
  int nIndex = -1;
  // getopt_long sets nIndex only for a long option. It goes back to -1 after each round so that
  // sName never carries the name of an earlier one.
  for (int c; (c = getopt_long(argc, argv, "-:h", kOptions, &nIndex)) != -1; nIndex = -1) {
    const std::string sName = nIndex >= 0 ? std::string("--") + kOptions[nIndex].name : std::string();
    // A file or folder argument may not be empty.
    auto Path = [&](std::string* ps) {
      if (!*optarg) return Bad(sName.c_str());
      *ps = optarg;
      return 0;
    };
    switch (c) {
      case kRomPath:
        if (std::strlen(optarg) > APP_ROM_PATH_MAX)
          return Fail("--rompath is longer than %d characters", APP_ROM_PATH_MAX);
        o->sRomPath = optarg;
        break;
      case kGame: o->sGame = optarg; break;
      case kFrames:
        if (!ParseLong(optarg, 0, kMaxFrames, &n)) return Bad(sName.c_str());
        o->nFrames = n;
        break;
      case kPng:
        if (Path(&o->sPng)) return 1;
        break;
      case kPngEvery:  // K and then DIR
        // getopt hands over K alone; DIR is still the next word at optind. It is checked to exist
        // before it is read, then stepped over below so that it does not come back as a stray
        // word.
        if (optind >= argc || !*argv[optind] || !ParseLong(optarg, 1, kMaxFrames, &n)) return Bad(sName.c_str());
        o->nPngEvery = n;
        o->sPngDir = argv[optind++];
        break;
      case kBpp:
        if (!ParseLong(optarg, 1, 4, &n)) return Bad(sName.c_str());
        o->nBpp = static_cast<int>(n);
        break;
      case kWav:
        if (Path(&o->sWav)) return 1;
        break;
      case kRate:
        if (!ParseLong(optarg, 0, 192000, &n)) return Bad(sName.c_str());
        o->nRate = static_cast<int>(n);
        break;
      case kInput: {
        InputHold h;
        if (!ParseInput(optarg, &h)) return Fail("bad --input '%s' (FROM[-TO]:LABEL[=VALUE])", optarg);
        o->Inputs.push_back(h);
        break;
      }
      case kLoad:
        if (Path(&o->sLoad)) return 1;
        break;
      case kSave:
        if (Path(&o->sSave)) return 1;
        break;
      case kHash: o->bHash = true; break;
      case kForce: o->bForce = true; break;
      case kBench: o->bBench = true; break;
      case 'h':
        std::fputs(kUsage, stdout);
        std::exit(0);
      case 1: return Bad(optarg);  // a word that is no option
      default: {                   // '?' unknown, ':' without its value
        // For an unknown short option optopt is the character itself. For a long option it is 0 or
        // a code from 0x100 up, so the word just scanned is shown instead.
        const std::string sShort = {'-', static_cast<char>(optopt)};
        return Bad((optopt > 0 && optopt < 0x100) ? sShort.c_str() : argv[optind - 1]);
      }
    }
  }
  if (optind < argc) return Bad(argv[optind]);  // what follows "--"
  if (o->sGame.empty()) {
    std::fputs(kUsage, stderr);
    return Fail("--game is required");
  }
  // Done after the whole line is read, so --bench wins wherever it stands. --hash and the state
  // files stay in force.
  if (o->bBench) o->sPng = o->sPngDir = o->sWav = "", o->nPngEvery = 0;
  return 0;
}

// MorvDrvText answers for the active driver, so the search moves nMorvDrvActive itself. A match
// leaves that driver selected; no match leaves ~0u, which is no driver.
bool FindGame(const char* szName) {
  for (u32 i = 0; i < nMorvDrvTotal; i++) {
    nMorvDrvActive = i;
    if (std::strcmp(MorvDrvText(0), szName) == 0) return true;
  }
  nMorvDrvActive = ~0u;
  return false;
}

// The ROM check and start as the desktop program makes them; but a set
// without its essential data is not run unless asked for. 0 when started.
int StartDriver(bool bForce) {
  // The zip list must exist before the check reads it, and the check must come before the verdict
  // is shown or tested.
  RomSetPaths();
  RomSetCheck();
  RomSetShowVerdict(false);  // nobody answers the verdict's question: its details follow
  if ((RomSetVerdict() & ROMSET_ESSENTIAL_MISSING) && !bForce) {
    RomSetDone();
    return Fail("essential ROM data of '%s' is missing: not run (--force runs it anyway)", MorvDrvText(1));
  }
  // RomSetCheck installed the loader that feeds the start, and RomSetDone removes it, so the
  // clean-up waits until MorvDrvStart has returned.
  const int nRet = MorvDrvStart();
  RomSetDone();
  if (nRet == 0) return 0;
  // Run returns at once when this function fails and does not reach its own MorvDrvStop, so a
  // failed start is stopped here.
  MorvDrvStop();
  char sz[160];
  std::snprintf(sz, sizeof sz, "There was an error starting '%s'.\n", MorvDrvText(1));
  AppMessageBox(sz, false);
  return 1;
}

// Points every hold at its input's byte; labels match without regard to case.
bool BindInputs(std::vector<InputHold>& Inputs) {
  for (InputHold& h : Inputs) {
    MorvInputDesc d{};
    // The scan goes on after a match, so of two inputs with the same label the later one is held.
    for (u32 i = 0; MorvDrvInputInfo(&d, i) == 0; i++)
      if (d.szLabel && strcasecmp(d.szLabel, h.sLabel.c_str()) == 0) h.pByte = d.pByte;
    // ApplyInputs writes through pByte without testing it, so a hold that found no byte has to end
    // the run here.
    if (!h.pByte) {
      Fail("game %s has no input '%s'", MorvDrvText(0), h.sLabel.c_str());
      return false;
    }
  }
  return true;
}

// Controls are rewritten every frame, as the desktop program does; settings keep their last value.
void ApplyInputs(const std::vector<InputHold>& Inputs, long nFrame) {
  MorvInputDesc d{};
  for (u32 i = 0; MorvDrvInputInfo(&d, i) == 0; i++)
    if (d.nKind == INPUT_CONTROL && d.pByte) *d.pByte = 0;
  // Holds are applied in command-line order, so the later one wins where two cover the same input
  // and frame. A control held at 1 for 10-12 reads 1 in frames 10, 11 and 12 and is back to 0 in
  // frame 13.
  for (const InputHold& h : Inputs)
    if (nFrame >= h.nFrom && nFrame <= h.nTo) *h.pByte = static_cast<u8>(h.nValue);
}

// crc32 carries on from the row before, so the result equals one CRC over all rows laid end to
// end. Bytes between the end of a row and the pitch would not count.
u32 PictureCrc(const std::vector<u8>& Pic, int nWidth, int nHeight, int nPitch, int nBpp) {
  uLong c = crc32(0, nullptr, 0);
  for (int y = 0; y < nHeight; y++)
    c = crc32(c, Pic.data() + static_cast<size_t>(y) * nPitch, static_cast<uInt>(nWidth * nBpp));
  return static_cast<u32>(c);
}

// Returns 0 only when the whole run succeeded. The first failure stays in nRet and skips the later
// work guarded by it, but once the driver has started every path goes down to MorvDrvStop.
int Run(const Options& o) {
  AppRomPathSet(o.sRomPath.c_str());
  if (!FindGame(o.sGame.c_str())) return Fail("unknown game '%s'", o.sGame.c_str());
  std::vector<InputHold> Inputs = o.Inputs;
  if (!BindInputs(Inputs)) return 1;

  // The sound board sizes its chips and buffers from the rate when the driver starts.
  std::vector<s16> Sound;
  if (o.nRate > 0) {
    nMorvSampleRate = o.nRate;
    // The rate is counted in tenths, and the added 300 rounds to nearest: 44100 gives 441300 / 600
    // = 735, and 11025 gives 110550 / 600 = 184 for an exact 183.75.
    nMorvSamplesPerFrame = (300 + o.nRate * 10) / 600;  // 60.0 frames per second, rounded as the audio output does
    Sound.assign(static_cast<size_t>(nMorvSamplesPerFrame) * 2, 0);
  }
  if (StartDriver(o.bForce)) return 1;
  bGameRunning = true;
  int nRet = 0;

  int nWidth = 0, nHeight = 0;
  MorvDrvPictureSize(&nWidth, &nHeight);
  const int nPitch = nWidth * o.nBpp;
  // Zero-filled, so that --frames 0 with --png still has a defined picture to write.
  std::vector<u8> Pic(static_cast<size_t>(nPitch) * static_cast<size_t>(nHeight), 0);
  nMorvPictureBpp = o.nBpp;
  nMorvPicturePitch = nPitch;
  MorvColourMap = AppPictureColourMap(o.nBpp);
  // Comes after the new colour map is set, so that the palette is marked dirty with the mapping
  // for this depth already in place.
  MorvDrvPaletteDirty();

  AppWavWriter Wav;
  // With --rate 0 the WAV is still opened with a usable rate. Sound is empty then, so each Append
  // passes 0 samples.
  if (!o.sWav.empty() && Wav.Open(o.sWav.c_str(), o.nRate > 0 ? o.nRate : 44100)) {
    nRet = FailWrite(("cannot create '" + o.sWav + "'").c_str(), o.sWav);
  }
  if (!nRet && !o.sLoad.empty()) {
    const int r = StateFileRead(o.sLoad.c_str(), true);
    if (r) nRet = Fail("%s", StateLoadMessage(o.sLoad.c_str(), r).c_str());
  }

  const auto tStart = std::chrono::steady_clock::now();
  long nDone = 0;
  for (long f = 0; !nRet && f < o.nFrames; f++) {
    ApplyInputs(Inputs, f);
    // Both outputs are set for this one call and cleared after it, so library code that runs at
    // another time finds no buffer to write to.
    pMorvPicture = Pic.data();
    pMorvSampleOut = Sound.empty() ? nullptr : Sound.data();
    MorvDrvRunFrame();
    pMorvPicture = nullptr;
    pMorvSampleOut = nullptr;
    nDone++;
    if (o.bHash) {
      // The size is doubled because a sample is two bytes. Without sound the buffer is empty and
      // the CRC prints as 00000000.
      const u32 nSoundCrc = static_cast<u32>(
          crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(Sound.data()), static_cast<uInt>(Sound.size() * 2)));
      std::printf("frame %ld picture %08X sound %08X\n", f, PictureCrc(Pic, nWidth, nHeight, nPitch, o.nBpp),
                  nSoundCrc);
    }
    if (!o.sWav.empty()) Wav.Append(Sound.data(), static_cast<int>(Sound.size() / 2));
    // The zero test comes first and keeps the remainder from dividing by zero. K = 10 writes
    // frames 0, 10, 20 and so on.
    if (o.nPngEvery && f % o.nPngEvery == 0) {
      char sz[32];
      std::snprintf(sz, sizeof sz, "/frame-%06ld.png", f);
      const std::string sFile = o.sPngDir + sz;
      if (AppPngWrite(sFile.c_str(), Pic.data(), nWidth, nHeight, nPitch, o.nBpp))
        nRet = FailWrite(("cannot write '" + sFile + "'").c_str(), sFile);
    }
  }
  // The time covers everything in the loop, including the hash lines when --hash is given with
  // --bench.
  const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();

  if (!nRet && !o.sPng.empty() && AppPngWrite(o.sPng.c_str(), Pic.data(), nWidth, nHeight, nPitch, o.nBpp))
    nRet = FailWrite(("cannot write '" + o.sPng + "'").c_str(), o.sPng);
  if (!nRet && !o.sWav.empty() && Wav.Close()) nRet = FailWrite(("cannot write '" + o.sWav + "'").c_str(), o.sWav);
  if (!nRet && !o.sSave.empty() && StateFileWrite(o.sSave.c_str(), true))
    nRet = FailWrite("Error saving state", o.sSave);
  if (o.bBench)
    std::printf("frames: %ld seconds: %.3f fps: %.1f\n", nDone, dSeconds, dSeconds > 0 ? nDone / dSeconds : 0.0);

  bGameRunning = false;
  MorvDrvStop();
  return nRet;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Options are read before MorvStartup, so a usage error or --help leaves with nothing to shut
  // down.
  if (ParseArgs(argc, argv, &o)) return 1;
  AppRemoveTempFilesOnSignal();
  AppVersionInit();
  MorvStartup();
  const int nRet = Run(o);
  MorvShutdown();
  return nRet ? 1 : 0;
}
