// quarnel-run as a program: options, exit status and the messages on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "app_fixture.h"
#include "common/romcheck.h"

namespace {

using apptest::Result;

// Runs quarnel-run with the arguments; standard error is captured with standard output.
Result RunTool(const std::string& sArgs) { return apptest::RunCommand(std::string(QUARNEL_RUN) + " " + sArgs); }

TEST(QuarnelRun, EmptyRomFolderFailsWithTheRomCheckMessages) {
  apptest::ScratchDir dir;
  apptest::fs::create_directory("empty");
  const Result r = RunTool("--game ffight --rompath empty");
  EXPECT_EQ(r.nStatus, 1);
  EXPECT_EQ(apptest::Rel(r.sOut),
            "error: Couldn't open empty/ffight (.zip, .7z or folder)\n"
            "error: essential ROM data of 'Final Fight (World)' is missing: not run (--force runs it anyway)\n");
  // Forced, the driver tries and fails.
  const Result f = RunTool("--game ffight --rompath empty --force");
  EXPECT_EQ(f.nStatus, 1);
  EXPECT_EQ(apptest::Rel(f.sOut),
            "error: Couldn't open empty/ffight (.zip, .7z or folder)\n"
            "error: There was an error starting 'Final Fight (World)'.\n");
}

TEST(QuarnelRun, BadCommandLines) {
  struct Case { std::string sArgs; const char* szMessage; };
  const Case cases[] = {
      {"", "error: --game is required\n"},
      {"--game nosuch", "error: unknown game 'nosuch'\n"},
      {"--game ffight --frames x", "error: bad option '--frames'\n"},
      {"--game ffight --bpp 5", "error: bad option '--bpp'\n"},
      {"--game ffight --input 3:", "error: bad --input '3:' (FROM[-TO]:LABEL[=VALUE])\n"},
      {"--game ffight --input 5-2:Reset", "error: bad --input '5-2:Reset' (FROM[-TO]:LABEL[=VALUE])\n"},
      {"--game ffight --input '0:P1 Kick'", "error: game ffight has no input 'P1 Kick'\n"},
      {"--game ffight --wobble", "error: bad option '--wobble'\n"},
      {"--game ffight -x", "error: bad option '-x'\n"},
      {"--game ffight --frames", "error: bad option '--frames'\n"},     // the value is missing
      {"--game ffight --png-every 5", "error: bad option '--png-every'\n"},  // so is the folder
      {"--game ffight stray", "error: bad option 'stray'\n"},
      // Empty file and folder names are refused, not ignored (nor taken as the root folder).
      {"--game ffight --png ''", "error: bad option '--png'\n"},
      {"--game ffight --wav ''", "error: bad option '--wav'\n"},
      {"--game ffight --save-state ''", "error: bad option '--save-state'\n"},
      {"--game ffight --load-state ''", "error: bad option '--load-state'\n"},
      {"--game ffight --png-every 1 ''", "error: bad option '--png-every'\n"},
      // A value must fit the input's byte.
      {"--game ffight --input '0:P1 Coin=999999999999'",
       "error: bad --input '0:P1 Coin=999999999999' (FROM[-TO]:LABEL[=VALUE])\n"},
      {"--game ffight --input '0:P1 Coin=256'", "error: bad --input '0:P1 Coin=256' (FROM[-TO]:LABEL[=VALUE])\n"},
      {"--game ffight --input '0:P1 Coin=-1'", "error: bad --input '0:P1 Coin=-1' (FROM[-TO]:LABEL[=VALUE])\n"},
      // Frame numbers are bounded like --frames (2^30), an overflow too.
      {"--game ffight --input '99999999999999999999:P1 Coin'",
       "error: bad --input '99999999999999999999:P1 Coin' (FROM[-TO]:LABEL[=VALUE])\n"},
      {"--game ffight --input '0-1073741825:P1 Coin'",
       "error: bad --input '0-1073741825:P1 Coin' (FROM[-TO]:LABEL[=VALUE])\n"},
      {"--game ffight --rompath " + std::string(255, 'r'), "error: --rompath is longer than 254 characters\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunTool(c.sArgs);
    EXPECT_EQ(r.nStatus, 1) << c.sArgs;
    const std::string sTail = r.sOut.substr(r.sOut.rfind("error: "));
    EXPECT_EQ(sTail, c.szMessage) << c.sArgs;
  }
}

TEST(QuarnelRun, HelpPrintsTheUsageAndSucceeds) {
  for (const char* sz : {"--help", "-h", "--game ffight --help"}) {
    const Result r = RunTool(sz);
    EXPECT_EQ(r.nStatus, 0) << sz;
    EXPECT_EQ(r.sOut.rfind("usage: quarnel-run --game SHORTNAME [options]\n", 0), 0u) << sz;
    EXPECT_NE(r.sOut.find("  --bench "), std::string::npos) << sz;
  }
}

TEST(QuarnelRun, InputLabelsIgnoreCase) {
  apptest::ScratchDir dir;
  // The label is known, so the run gets as far as the ROM check.
  const Result r = RunTool("--game sf2 --rompath . --input '0-9:p1 LOW punch' --input '2:Dip A=0x10'");
  EXPECT_EQ(r.nStatus, 1);
  EXPECT_EQ(apptest::Rel(r.sOut).rfind("error: Couldn't open sf2 (.zip, .7z or folder)\n", 0), 0u) << r.sOut;
}

}  // namespace

#ifdef QUARNEL_ROMS
// A whole run of the test cartridge in the ffight layout.
namespace {

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  size_t at = 0;
  for (size_t nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1) v.push_back(s.substr(at, nl - at));
  return v;
}
std::vector<std::string> HashLines(const std::string& s) {
  std::vector<std::string> v;
  for (const std::string& l : Lines(s))
    if (l.rfind("frame ", 0) == 0) v.push_back(l);
  return v;
}

const std::string kCart = std::string("--game ffight --rompath ") + QUARNEL_ROMS + " ";

TEST(QuarnelRunCart, FilesHashesAndBench) {
  apptest::ScratchDir dir;
  apptest::fs::create_directory("pngs");
  const Result r = RunTool(kCart + "--frames 10 --hash --png last.png --png-every 4 pngs --wav s.wav 2>/dev/null");
  ASSERT_EQ(r.nStatus, 0) << r.sOut;
  const std::vector<std::string> Hash = HashLines(r.sOut);
  ASSERT_EQ(Hash.size(), 10u);
  EXPECT_EQ(Hash[9].rfind("frame 9 picture ", 0), 0u);
  EXPECT_EQ(Hash[9].size(), std::string("frame 9 picture 01234567 sound 01234567").size());
  for (const char* sz : {"pngs/frame-000000.png", "pngs/frame-000004.png", "pngs/frame-000008.png", "last.png"})
    EXPECT_EQ(apptest::ReadFile(sz).substr(1, 3), "PNG") << sz;
  EXPECT_FALSE(apptest::fs::exists("pngs/frame-000001.png"));
  EXPECT_EQ(apptest::ReadFile("s.wav").size(), 44u + 10u * 735u * 4u);  // 44100 Hz: 735 pairs a frame

  // Same game, same frames: the same hashes; the last picture is the last frame's.
  const Result again = RunTool(kCart + "--frames 10 --hash 2>/dev/null");
  EXPECT_EQ(HashLines(again.sOut), Hash);

  const Result b = RunTool(kCart + "--frames 30 --bench --png none.png 2>/dev/null");
  EXPECT_EQ(b.nStatus, 0);
  const std::vector<std::string> Out = Lines(b.sOut);
  ASSERT_FALSE(Out.empty());
  EXPECT_EQ(Out.back().rfind("frames: 30 seconds: ", 0), 0u) << Out.back();
  EXPECT_NE(Out.back().find(" fps: "), std::string::npos);
  EXPECT_FALSE(apptest::fs::exists("none.png"));  // --bench writes no files
}

TEST(QuarnelRunCart, SavedStateContinuesTheRun) {
  apptest::ScratchDir dir;
  const Result whole = RunTool(kCart + "--frames 24 --hash 2>/dev/null");
  ASSERT_EQ(RunTool(kCart + "--frames 20 --save-state s.qs 2>/dev/null").nStatus, 0);
  const Result rest = RunTool(kCart + "--frames 4 --load-state s.qs --hash 2>/dev/null");
  ASSERT_EQ(rest.nStatus, 0);
  const std::vector<std::string> A = HashLines(whole.sOut), B = HashLines(rest.sOut);
  ASSERT_EQ(A.size(), 24u);
  ASSERT_EQ(B.size(), 4u);
  // Frame numbers restart at 0; from the second frame on (the sprite buffers are
  // not in the state) the pictures and sound are those of the uninterrupted run.
  for (int k = 1; k < 4; k++) EXPECT_EQ(B[k].substr(B[k].find(" picture")), A[20 + k].substr(A[20 + k].find(" picture")));
}

// A state that cannot be loaded stops the run before its first frame, and the
// message says which file and why; nothing blocks on a FIFO.
TEST(QuarnelRunCart, FailedLoadsNameTheFileAndTheReason) {
  apptest::ScratchDir dir;
  ASSERT_EQ(RunTool(kCart + "--frames 2 --save-state s.qs 2>/dev/null").nStatus, 0);
  const std::string good = apptest::ReadFile("s.qs");
  apptest::WriteFile("long.qs", good + std::string(16, '\0'));
  apptest::WriteFile("cut.qs", good.substr(0, good.size() - 9));
  apptest::WriteFile("text.qs", "not a state at all, but long enough to have a header");
  apptest::WriteFile("other.qs", good.substr(0, 16) + std::string("ghouls\0\0", 8) + good.substr(24));
  ASSERT_EQ(mkfifo("fifo.qs", 0600), 0);
  apptest::fs::create_directory("dir.qs");
  struct Case { const char* szFile; const char* szWant; };
  const Case cases[] = {
      {"nothing.qs", "error: Error loading state\nnothing.qs: cannot be opened\n"},
      {"long.qs", "error: Error loading state\nlong.qs: its data is damaged or incomplete\n"},
      {"cut.qs", "error: Error loading state\ncut.qs: its data is damaged or incomplete\n"},
      {"text.qs", "error: Error loading state\ntext.qs: not a state file\n"},
      {"other.qs", "error: The save state is for the wrong game.\nother.qs: a state of another game\n"},
      {"fifo.qs", "error: Error loading state\nfifo.qs: not a regular file\n"},
      {"dir.qs", "error: Error loading state\ndir.qs: not a regular file\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunTool(kCart + "--frames 4 --hash --load-state " + c.szFile);
    EXPECT_EQ(r.nStatus, 1) << c.szFile;
    EXPECT_EQ(r.sOut, c.szWant) << c.szFile;  // and no frame ran
  }
}

// The runner writes no file through a link planted at a temporary name.
TEST(QuarnelRunCart, WritesNeverFollowALink) {
  apptest::ScratchDir dir;
  apptest::WriteFile("victim.txt", "mine");
  apptest::fs::create_symlink("victim.txt", "out.png.tmp");
  ASSERT_EQ(RunTool(kCart + "--frames 2 --rate 0 --png out.png").nStatus, 0);
  EXPECT_EQ(apptest::ReadFile("victim.txt"), "mine");
  EXPECT_FALSE(apptest::fs::is_symlink("out.png"));
  EXPECT_EQ(apptest::ReadFile("out.png").substr(1, 3), "PNG");
}

// A failed write names the file and the system's reason. What is at an
// output path decides how it is written: a regular file is replaced whole, a
// FIFO or a device is written in place and stays one, a folder is refused.
TEST(QuarnelRunCart, FailedWritesNameTheFileAndTheReason) {
  apptest::ScratchDir dir;
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  apptest::fs::create_directory("folder");
  const bool bDevices = mknod("full", S_IFCHR | 0600, makedev(1, 7)) == 0 &&
                        mknod("null", S_IFCHR | 0600, makedev(1, 3)) == 0;  // root only
  struct Case {
    const char* szArgs;
    const char* szWant;  // "" for a run that succeeds
    bool bDevice;
  };
  const Case cases[] = {
      {"--png pipe", "error: cannot write 'pipe'\npipe: No such device or address\n", false},
      {"--save-state folder", "error: Error saving state\nfolder: Is a directory\n", false},
      {"--wav none/s.wav", "error: cannot create 'none/s.wav'\nnone/s.wav: No such file or directory\n", false},
      {"--png-every 1 none", "error: cannot write 'none/frame-000000.png'\nnone/frame-000000.png: No such file or directory\n",
       false},
      {"--save-state full", "error: Error saving state\nfull: No space left on device\n", true},
      {"--png null --wav null --save-state null", "", true},
  };
  for (const Case& c : cases) {
    if (c.bDevice && !bDevices) continue;
    const Result r = RunTool(kCart + "--frames 2 " + c.szArgs);
    EXPECT_EQ(r.nStatus, *c.szWant ? 1 : 0) << c.szArgs;
    EXPECT_EQ(r.sOut, c.szWant) << c.szArgs;
  }
  {
    apptest::FileSizeLimit Full(200);  // a full disk
    const Result r = RunTool(kCart + "--frames 2 --png big.png");
    EXPECT_EQ(r.sOut, "error: cannot write 'big.png'\nbig.png: File too large\n");
  }
  EXPECT_EQ(apptest::fs::status("pipe").type(), apptest::fs::file_type::fifo);
  if (bDevices) {
    for (const char* sz : {"full", "null"}) EXPECT_EQ(apptest::fs::status(sz).type(), apptest::fs::file_type::character) << sz;
  }
  std::vector<std::string> Want = {"cfg", "folder", "pipe", "roms", "state"};
  if (bDevices) Want.insert(Want.begin() + 2, {"full", "null"});
  EXPECT_EQ(apptest::FilesIn("."), Want) << "no temporary file is left";

  // With a reader on the FIFO the sound streams through it; its sizes say "unknown".
  const int fd = open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(RunTool(kCart + "--frames 2 --wav pipe").nStatus, 0);
  std::string sGot(64 * 1024, '\0');
  const ssize_t n = read(fd, sGot.data(), sGot.size());
  close(fd);
  ASSERT_EQ(n, 44 + 2 * 735 * 4);
  EXPECT_EQ(sGot.substr(0, 8), std::string("RIFF\xff\xff\xff\xff", 8));
  EXPECT_EQ(sGot.substr(36, 8), std::string("data\xff\xff\xff\xff", 8));
}

// Ended by a signal in the middle of a long run, the runner leaves no
// temporary file of its WAV behind.
TEST(QuarnelRunCart, ASignalRemovesTheTemporaryFiles) {
  for (int nSignal : {SIGTERM, SIGINT}) {
    apptest::ScratchDir dir;
    const std::string sRoms = QUARNEL_ROMS;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::signal(SIGINT, SIG_DFL);
      execl(QUARNEL_RUN, QUARNEL_RUN, "--game", "ffight", "--rompath", sRoms.c_str(), "--frames", "1000000", "--wav",
            "x.wav", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the WAV is being written, and a little more.
    for (int k = 0; k < 500 && apptest::FilesIn(".").size() < 4; k++) usleep(10000);
    usleep(200000);
    EXPECT_EQ(apptest::FilesIn(".").size(), 4u) << "cfg, roms, state and the WAV's temporary file";
    kill(pid, nSignal);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == nSignal) << nStatus;
    EXPECT_EQ(apptest::FilesIn("."), (std::vector<std::string>{"cfg", "roms", "state"})) << nSignal;
  }
}

// A set whose essential data is short is refused unless forced.
TEST(QuarnelRunCart, EssentialDataMissingRunsOnlyWhenForced) {
  apptest::ScratchDir dir;
  ASSERT_EQ(ArcOpen(QUARNEL_ROMS "ffight.zip"), 0);
  std::vector<ArcEntry> List;
  ASSERT_EQ(ArcList(&List), 0);
  std::vector<apptest::ZipMember> Members;
  for (size_t e = 0; e < List.size(); e++) {
    std::vector<u8> Data(List[e].nLength);
    int nRead = 0;
    ASSERT_EQ(ArcRead(Data.data(), static_cast<int>(Data.size()), &nRead, static_cast<int>(e)), 0);
    if (List[e].szName == "ff36-43.bin") Data.resize(Data.size() / 2);  // a program ROM, half of it
    Members.push_back({List[e].szName, Data});
  }
  ArcClose();
  apptest::WriteZip("roms/ffight.zip", Members);
  const Result r = RunTool("--game ffight --rompath roms --frames 3 --rate 0 --hash");
  EXPECT_EQ(r.nStatus, 1);
  EXPECT_NE(r.sOut.find("Essential rom data is missing"), std::string::npos) << r.sOut;
  EXPECT_EQ(r.sOut.substr(r.sOut.rfind("error: ")),
            "error: essential ROM data of 'Final Fight (World)' is missing: not run (--force runs it anyway)\n");
  EXPECT_EQ(r.sOut.find("frame 0 "), std::string::npos);
  const Result f = RunTool("--game ffight --rompath roms --frames 3 --rate 0 --hash --force 2>/dev/null");
  EXPECT_EQ(f.nStatus, 0);
  EXPECT_EQ(HashLines(f.sOut).size(), 3u);
}

// Every layout of the cartridge holds the table's files with the table's
// lengths and CRCs: the ROM check has nothing to say.
TEST(QuarnelRunCart, EveryLayoutPassesTheRomCheckSilently) {
  apptest::ScratchDir dir;
  for (const char* szGame : {"ffight", "sf2ce", "sf2", "ghouls", "megaman"}) {
    const Result r = RunTool(std::string("--game ") + szGame + " --rompath " + QUARNEL_ROMS + " --frames 1 --rate 0");
    EXPECT_EQ(r.nStatus, 0) << szGame;
    EXPECT_EQ(r.sOut, "") << szGame;
  }
}

TEST(QuarnelRunCart, InputsReachTheGame) {
  apptest::ScratchDir dir;
  // Holding P1 Right changes the picture from the frames without it.
  const Result idle = RunTool(kCart + "--frames 40 --hash 2>/dev/null");
  const Result right = RunTool(kCart + "--frames 40 --hash --input '10-39:P1 RIGHT' 2>/dev/null");
  const std::vector<std::string> A = HashLines(idle.sOut), B = HashLines(right.sOut);
  ASSERT_EQ(A.size(), 40u);
  ASSERT_EQ(B.size(), 40u);
  EXPECT_EQ(A[9], B[9]);
  EXPECT_NE(A[39], B[39]);
}

}  // namespace
#endif
