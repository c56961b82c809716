// Save-state files: format, result codes, and broken files that must leave the machine alone.
#include "common/state.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cstring>

#include "app_fixture.h"
#include "common/config.h"

namespace {

using apptest::ReadFile;
using apptest::TestDriver;
using apptest::WriteFile;

// A machine of three areas: 0x3000 bytes of RAM, a register block and a counter.
struct StateTest : apptest::WithTestDriver {
  u8 Ram[0x3000];
  u8 Regs[128];
  u32 nCounter = 0;
  void SetUp() override {
    apptest::WithTestDriver::SetUp();
    // The areas hold pointers into this fixture object, which GoogleTest builds anew for each
    // test, so the static list has to be set again here. Its order is the order of the bytes in
    // the saved stream, and Machine() has to follow the same one.
    TestDriver::Areas = {{Ram, sizeof Ram, "Ram"}, {Regs, sizeof Regs, "Regs"}, {&nCounter, 4, "nCounter"}};
    Fill(1);
    // Start() is not called in these tests, and Scan() returns 1 without offering an area while
    // this flag is false.
    TestDriver::bRunning = true;
    bGameRunning = true;
    bDrvSaveAll = 0;
  }
  // Different seeds give different contents: Ram[100] is 100 >> 3 = 12 for seed 1 and 700 >> 3 =
  // 87 for seed 7. Ram[0] is 0 for every seed, so tests compare the whole machine and not single
  // bytes.
  void Fill(u32 nSeed) {
    for (size_t k = 0; k < sizeof Ram; k++) Ram[k] = static_cast<u8>((k * nSeed) >> 3);
    for (size_t k = 0; k < sizeof Regs; k++) Regs[k] = static_cast<u8>(k + nSeed);
    nCounter = 0x01020304u * nSeed;
  }
  // Joins the areas in the order SetUp lists them, so the result can be compared directly with the
  // unpacked stream. The lengths are explicit because the areas contain zero bytes.
  std::string Machine() const {
    return std::string(reinterpret_cast<const char*>(Ram), sizeof Ram) +
           std::string(reinterpret_cast<const char*>(Regs), sizeof Regs) +
           std::string(reinterpret_cast<const char*>(&nCounter), 4);
  }
};

// Each char goes through u8 first: where char is signed, a byte of 0x80 or more would otherwise
// spread ones over the higher bits. The bytes 00 13 01 00 give 0x11300. The caller makes sure that
// at + 3 is inside the string.
u32 Le32(const std::string& s, size_t at) {
  u32 v = 0;
  for (int k = 0; k < 4; k++) v |= static_cast<u32>(static_cast<u8>(s[at + k])) << (8 * k);
  return v;
}

TEST_F(StateTest, RoundTripAndHeader) {
  ASSERT_EQ(StateFileWrite("state/t.qs", true), 0);
  const std::string sSaved = Machine();
  Fill(7);
  // Without a real change here, the comparison after the load would pass even if the load did
  // nothing.
  ASSERT_FALSE(Machine() == sSaved);
  ASSERT_EQ(StateFileRead("state/t.qs", true), 0);
  EXPECT_TRUE(Machine() == sSaved);

  const std::string f = ReadFile("state/t.qs");
  EXPECT_EQ(f.substr(0, 4), "qs  ");
  // The version of the writer. A load compares it with the minimum the driver reports, as
  // ResultCodes shows by patching this field.
  EXPECT_EQ(Le32(f, 4), 0x11300u);
  EXPECT_EQ(Le32(f, 8), 0x8400u);    // the driver's non-volatile minimum, though it offers nothing there
  // The minimum that Scan() reports for the volatile part, nVolMin. A file that asks for 0x11301
  // here is refused as needing a newer program.
  EXPECT_EQ(Le32(f, 12), 0x10002u);
  EXPECT_EQ(f.substr(16, 8), std::string("testdrv\0", 8));
  EXPECT_EQ(Le32(f, 24), 0u);
  EXPECT_EQ(Le32(f, 28), 0u);
  // The rest is one zlib stream of the areas in scan order.
  std::string sRaw(sizeof Ram + sizeof Regs + 4, 0);
  // Passes the buffer size in, 12288 + 128 + 4 = 12420 bytes. A longer stream makes uncompress
  // fail; a shorter one leaves zeros at the end, where the counter's bytes are not zero, so the
  // comparison fails.
  uLongf n = sRaw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(sRaw.data()), &n,
                       reinterpret_cast<const Bytef*>(f.data() + 32), f.size() - 32), Z_OK);
  EXPECT_TRUE(sRaw == sSaved);
  EXPECT_EQ(apptest::FilesIn("state"), (std::vector<std::string>{"t.qs"}));
}

TEST_F(StateTest, NameFieldIsPaddedWithZeros) {
  // The driver table keeps only a pointer to the entry, so the entry is static and outlives the
  // test body.
  static const MorvDriverEntry Five = [] {
    MorvDriverEntry e = TestDriver::Entry;
    e.szShortName = "sf2ce";
    return e;
  }();
  pMorvDriver[0] = &Five;
  ASSERT_EQ(StateFileWrite("state/n.qs", true), 0);
  EXPECT_EQ(ReadFile("state/n.qs").substr(16, 8), std::string("sf2ce\0\0\0", 8));
}

TEST_F(StateTest, NothingToSaveCreatesNoFile) {
  EXPECT_EQ(StateFileWrite("state/nv.qs", false), 1);  // no non-volatile areas
  EXPECT_FALSE(apptest::fs::exists("state/nv.qs"));
  bGameRunning = false;
  EXPECT_EQ(StateFileWrite("state/x.qs", true), 1);
  EXPECT_EQ(StateFileRead("state/x.qs", true), 1);
}

TEST_F(StateTest, ResultCodes) {
  ASSERT_EQ(StateFileWrite("state/good.qs", true), 0);
  const std::string good = ReadFile("state/good.qs");
  // Overwrites one 32-bit header field, low byte first, in a copy of the good file: 0x10001
  // becomes 01 00 01 00. The stream stays intact, so the result depends on that field alone.
  auto Patched = [&](size_t at, u32 v) {
    std::string s = good;
    for (int k = 0; k < 4; k++) s[at + k] = static_cast<char>(v >> (8 * k));
    return s;
  };
  struct Case { const char* szWhat; std::string sFile; int nWant; const char* szMessage; };
  // Writer versions 0x10001 and 0x10002 lie on either side of the limit nVolMin = 0x10002: one
  // below is refused, equal is accepted.
  const Case cases[] = {
      {"exactly 32 bytes", good.substr(0, 32), STATE_DAMAGED, "Error loading state"},
      {"empty", "", STATE_DAMAGED, "Error loading state"},
      {"other magic", "QS  " + good.substr(4), STATE_NOT_A_STATE, "Error loading state"},
      {"other game", good.substr(0, 16) + std::string("ghouls\0\0", 8) + good.substr(24), STATE_WRONG_GAME,
       "The save state is for the wrong game."},
      {"writer older than the driver reads", Patched(4, 0x10001), STATE_TOO_OLD,
       "This state is too old and cannot be loaded."},
      {"writer exactly as old as the driver reads", Patched(4, 0x10002), STATE_OK, nullptr},
      {"needs a newer program", Patched(12, 0x11301), STATE_NEEDS_NEWER, "Emulator is too old to load this state."},
      {"writer newer is fine", Patched(4, 0x20000), STATE_OK, nullptr},
  };
  for (const Case& c : cases) {
    WriteFile("state/c.qs", c.sFile);
    Fill(3);
    EXPECT_EQ(StateFileRead("state/c.qs", true), c.nWant) << c.szWhat;
    const char* sz = StateReadMessage(c.nWant);
    // Compares text, not addresses, and treats two null pointers as equal, so a successful load
    // must have no message at all.
    EXPECT_STREQ(sz, c.szMessage) << c.szWhat;
  }
  EXPECT_EQ(StateFileRead("state/none.qs", true), STATE_CANNOT_OPEN);
}

// Only a regular file is read: a FIFO would wait for a writer, a device
// could go on for ever, a folder reads as nothing.
TEST_F(StateTest, OnlyARegularFileIsRead) {
  // Nothing opens the FIFO for writing, so a blocking open would hang the test instead of failing
  // it.
  ASSERT_EQ(mkfifo("state/fifo.qs", 0600), 0);
  apptest::fs::create_directory("state/dir.qs");
  for (const char* sz : {"state/fifo.qs", "state/dir.qs", "/dev/zero"}) {
    Fill(2);
    const std::string before = Machine();
    EXPECT_EQ(StateFileRead(sz, true), STATE_NOT_A_FILE) << sz;
    EXPECT_TRUE(Machine() == before) << sz;
  }
}

// What the runner prints and the desktop's box shows: the dialog's headline,
// then the file and why it was refused.
TEST_F(StateTest, LoadMessagesNameTheFileAndTheReason) {
  struct Case { int nResult; const char* szWant; };
  const Case cases[] = {
      {STATE_CANNOT_OPEN, "Error loading state\nst/x.qs: cannot be opened"},
      {STATE_NOT_A_FILE, "Error loading state\nst/x.qs: not a regular file"},
      {STATE_NOT_A_STATE, "Error loading state\nst/x.qs: not a state file"},
      {STATE_WRONG_GAME, "The save state is for the wrong game.\nst/x.qs: a state of another game"},
      {STATE_TOO_OLD,
       "This state is too old and cannot be loaded.\nst/x.qs: written by a version that this game no longer reads"},
      {STATE_NEEDS_NEWER, "Emulator is too old to load this state.\nst/x.qs: written by a newer version of the program"},
      {STATE_DAMAGED, "Error loading state\nst/x.qs: its data is damaged or incomplete"},
      {STATE_FAILED, "Error loading state\nst/x.qs: no game is running that could take it"},
  };
  // The test creates no such file: the text has to follow from the path and the result code alone.
  for (const Case& c : cases) EXPECT_EQ(StateLoadMessage("st/x.qs", c.nResult), c.szWant) << c.nResult;
}

TEST_F(StateTest, BrokenFilesLeaveTheMachineUntouched) {
  ASSERT_EQ(StateFileWrite("state/good.qs", true), 0);
  const std::string good = ReadFile("state/good.qs");
  // Streams of the wrong length, made with zlib.
  auto Stream = [&](size_t nLen) {
    std::string raw(nLen, 'x');
    // compressBound gives room for the worst case, and compress then sets n to the real length.
    // The string is cut to n below, since leftover bytes after the stream would be a fault of
    // their own.
    uLongf n = compressBound(nLen);
    std::string z(n, 0);
    compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), nLen);
    return good.substr(0, 32) + z.substr(0, n);
  };
  const size_t nAreas = sizeof Ram + sizeof Regs + 4;
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  std::string badAdler = good;
  // The last byte belongs to the Adler-32 checksum that ends a zlib stream. The data still unpacks
  // to the right length, so only the checksum reveals the damage.
  badAdler[good.size() - 1] ^= 1;
  struct Case { const char* szWhat; std::string sFile; };
  const Case cases[] = {
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut before the checksum", good.substr(0, good.size() - 2)},
      {"a damaged byte", flipped},
      {"a wrong checksum", badAdler},
      {"header and garbage", good.substr(0, 32) + std::string(100, '\x5A')},
      {"one byte short", Stream(nAreas - 1)},
      {"one byte long", Stream(nAreas + 1)},
      {"far too long", Stream(nAreas * 40)},
      {"huge tail", good + std::string(1 << 20, 0)},
      {"sixteen bytes after the stream", good + std::string(16, 0)},
      {"one byte after the stream", good + "x"},
  };
  for (const Case& c : cases) {
    WriteFile("state/b.qs", c.sFile);
    // Differs from the saved contents of seed 1, so a load that copied some data before it noticed
    // the fault would show up in the comparison.
    Fill(5);
    const std::string before = Machine();
    EXPECT_EQ(StateFileRead("state/b.qs", true), STATE_DAMAGED) << c.szWhat;
    EXPECT_TRUE(Machine() == before) << c.szWhat;
  }
}

TEST_F(StateTest, AFailedSaveKeepsTheOldFile) {
  ASSERT_EQ(StateFileWrite("state/keep.qs", true), 0);
  const std::string old = ReadFile("state/keep.qs");
  // Makes the new state differ from the saved one, so a replaced file could not pass for the old
  // one.
  Fill(9);
  {
    // 64 bytes have room for the 32-byte header but not for the whole stream. The block ends the
    // object's life before the files are checked.
    apptest::FileSizeLimit full(64);  // as a full disk: the new file cannot be completed
    EXPECT_EQ(StateFileWrite("state/keep.qs", true), 1);
  }
  EXPECT_EQ(ReadFile("state/keep.qs"), old);
  EXPECT_EQ(apptest::FilesIn("state"), (std::vector<std::string>{"keep.qs"}));  // no temporary file is left
}

TEST_F(StateTest, AutoStateFallsBackToTheNonVolatilePart) {
  u8 Eeprom[16];
  for (int k = 0; k < 16; k++) Eeprom[k] = static_cast<u8>(k * 3);
  TestDriver::NvAreas = {{Eeprom, sizeof Eeprom, "Eeprom"}};
  bDrvSaveAll = 1;
  ASSERT_EQ(AutoState(true), 0);
  const std::string whole = ReadFile("cfg/testdrv.qs");
  // A later driver reads only newer volatile layouts: the whole load is refused (4),
  // the fallback restores the non-volatile part from the front of the stream.
  TestDriver::nVolMin = 0x11301;
  // The file's writer version 0x11300 is now one below nVolMin, while nNvMin is still 0x8400, so
  // only the volatile part counts as too old. Clearing the array means that the 15 expected below
  // (5 * 3) can come only from the file.
  std::memset(Eeprom, 0, sizeof Eeprom);
  Fill(4);
  const std::string before = Machine();
  EXPECT_EQ(StateFileRead("cfg/testdrv.qs", true), 4);
  EXPECT_EQ(AutoState(false), 0);
  EXPECT_EQ(Eeprom[5], 15);
  // The fallback must not touch the volatile areas, which still hold the contents of seed 4.
  EXPECT_TRUE(Machine() == before);

  // The non-volatile part alone must still be complete and sound, and end the file.
  for (const std::string& sBad : {whole.substr(0, 40), whole + std::string(16, 0)}) {
    // nVolMin is still 0x11301, so both files reach the fallback. The first has the header and
    // just 8 bytes of the stream; the second has a whole stream with 16 bytes after it.
    WriteFile("cfg/testdrv.qs", sBad);
    std::memset(Eeprom, 0, sizeof Eeprom);
    EXPECT_EQ(AutoState(false), 1);
    EXPECT_EQ(Eeprom[5], 0);
  }
}

TEST_F(StateTest, NonVolatileAndVolatilePartsFollowEachOther) {
  u8 Eeprom[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  TestDriver::NvAreas = {{Eeprom, sizeof Eeprom, "Eeprom"}};
  ASSERT_EQ(StateFileWrite("state/both.qs", true), 0);
  const std::string f = ReadFile("state/both.qs");
  std::string raw(8 + sizeof Ram + sizeof Regs + 4, 0);
  uLongf n = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &n,
                       reinterpret_cast<const Bytef*>(f.data() + 32), f.size() - 32), Z_OK);
  // Scan() offers the non-volatile areas first, so they lead the stream; AutoState's fallback
  // depends on this order. The escapes are octal, so \10 is the byte 8.
  EXPECT_EQ(raw.substr(0, 8), std::string("\1\2\3\4\5\6\7\10", 8));
  EXPECT_TRUE(raw.substr(8) == Machine());
}

}  // namespace
