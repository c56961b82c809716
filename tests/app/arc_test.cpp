// The archive layer: plain folders, 7z, the search through a set's forms,
// and archives made to cost time or memory.
#include "common/arc.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "app_fixture.h"
#include "common/config.h"
#include "common/romcheck.h"

namespace {

namespace fs = std::filesystem;
using apptest::Rel;
using apptest::RomWithCrc;
using apptest::TestDriver;
using apptest::WriteZip;

void WriteFile(const fs::path& p, const std::vector<u8>& d) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), static_cast<long>(d.size()));
}

// 7z (p7zip-full) packs the folder's contents into the archive.
void Pack7z(const fs::path& dir, const fs::path& archive, const std::string& sOptions = "") {
  const auto r = apptest::RunCommand("cd " + dir.string() + " && 7z a -bd -y -t7z " + sOptions + " " +
                                     fs::absolute(archive).string() + " .");
  ASSERT_EQ(r.nStatus, 0) << r.sOut;
}

std::vector<ArcEntry> Listed(const std::string& sPath) {
  std::vector<ArcEntry> v;
  EXPECT_EQ(ArcListPath(sPath, &v), ARC_OK) << sPath;
  return v;
}

std::vector<u8> Read(int nEntry, int nMax, int* pnResult = nullptr) {
  std::vector<u8> d(static_cast<size_t>(nMax));
  int n = 0;
  const int r = ArcRead(d.data(), nMax, &n, nEntry);
  if (pnResult) *pnResult = r;
  else EXPECT_EQ(r, 0) << nEntry;
  d.resize(static_cast<size_t>(n));
  return d;
}

struct ArcTest : ::testing::Test {
  apptest::ScratchDir dir;
};

// Only regular files are ROMs; a sub-folder's files are named with it; a link
// is followed only while it stays in the folder holding the set; a FIFO is
// never opened.
TEST_F(ArcTest, AFolderIsReadAsAZipOfItsRegularFiles) {
  const std::vector<u8> a = RomWithCrc(0x100, 0x11111111, 1), b = RomWithCrc(0x80, 0x22222222, 2),
                        c = RomWithCrc(0x40, 0x33333333, 3);
  WriteFile("roms/set/a.bin", a);
  WriteFile("roms/set/sub/b.bin", b);
  WriteFile("roms/other/c.bin", c);
  WriteFile("outside.bin", a);
  fs::create_symlink("../other/c.bin", "roms/set/c.bin");
  fs::create_symlink(fs::absolute("outside.bin"), "roms/set/d.bin");
  fs::create_symlink("..", "roms/set/sub/loop");
  ASSERT_EQ(mkfifo("roms/set/e.bin", 0600), 0);

  const std::vector<ArcEntry> v = Listed("roms/set");
  std::vector<std::string> Names;
  for (const ArcEntry& e : v) Names.push_back(e.szName);
  EXPECT_EQ(Names, (std::vector<std::string>{"a.bin", "c.bin", "sub/b.bin"}));
  ASSERT_EQ(ArcOpen("roms/set"), 0);
  std::vector<ArcEntry> List;
  ASSERT_EQ(ArcList(&List), 0);
  for (size_t e = 0; e < List.size(); e++) {
    if (List[e].szName != "sub/b.bin") continue;
    EXPECT_EQ(List[e].nCrc32, 0x22222222u);
    EXPECT_EQ(List[e].nLength, 0x80u);
    EXPECT_EQ(Read(static_cast<int>(e), 0x80), b);
    EXPECT_EQ(Read(static_cast<int>(e), 0x10), std::vector<u8>(b.begin(), b.begin() + 0x10));
  }
  ArcClose();
}

// A changed file is read again; an unchanged one comes from what was kept.
TEST_F(ArcTest, AFolderFilesCrcFollowsItsContents) {
  WriteFile("roms/set/a.bin", RomWithCrc(0x100, 0x11111111, 1));
  EXPECT_EQ(Listed("roms/set")[0].nCrc32, 0x11111111u);
  WriteFile("roms/set/a.bin", RomWithCrc(0x100, 0x44444444, 1));
  struct timespec t[2] = {{0, UTIME_OMIT}, {1, 0}};  // a time of its own, however fast the rewrite
  ASSERT_EQ(utimensat(AT_FDCWD, "roms/set/a.bin", t, 0), 0);
  EXPECT_EQ(Listed("roms/set")[0].nCrc32, 0x44444444u);
}

// Solid or not, in a sub-folder or not, every file comes out right in any order.
TEST_F(ArcTest, SevenZipMembersInAnyOrder) {
  std::vector<std::vector<u8>> Data;
  for (int i = 0; i < 6; i++) {
    Data.push_back(RomWithCrc(0x1000 + 0x100 * i, 0x1000 + i, i));
    WriteFile("src/set/r" + std::to_string(i) + ".bin", Data.back());
  }
  for (const char* szOptions : {"-ms=on", "-ms=off", "-m0=PPMd", "-m0=BCJ -m1=LZMA -ms=on", "-mhc=off"}) {
    SCOPED_TRACE(szOptions);
    fs::remove("roms/set.7z");
    Pack7z("src", "roms/set.7z", szOptions);
    ASSERT_EQ(ArcOpen("roms/set.7z"), 0);
    std::vector<ArcEntry> List;
    ArcList(&List);
    std::vector<int> Files;
    for (size_t e = 0; e < List.size(); e++)
      if (List[e].nLength) Files.push_back(static_cast<int>(e));
    ASSERT_EQ(Files.size(), 6u);
    for (auto it = Files.rbegin(); it != Files.rend(); ++it) {  // backwards
      const ArcEntry& e = List[static_cast<size_t>(*it)];
      const int i = e.szName.back() == 'n' ? e.szName[e.szName.size() - 5] - '0' : -1;
      ASSERT_TRUE(i >= 0 && i < 6) << e.szName;
      EXPECT_EQ(e.szName, "set/r" + std::to_string(i) + ".bin");
      EXPECT_EQ(e.nCrc32, static_cast<u32>(0x1000 + i));
      EXPECT_EQ(Read(*it, static_cast<int>(e.nLength)), Data[static_cast<size_t>(i)]);
    }
    ArcClose();
  }
}

// Every method 7-Zip packs zips with comes out right (libarchive reads them).
TEST_F(ArcTest, ZipsOfEveryMethod) {
  std::vector<std::vector<u8>> Data;
  for (int i = 0; i < 3; i++) {
    Data.push_back(RomWithCrc(0x3000 + 0x1000 * i, 0x2000 + i, i));
    WriteFile("src/r" + std::to_string(i) + ".bin", Data.back());
  }
  for (const char* szMethod : {"Copy", "Deflate", "Deflate64", "BZip2", "LZMA", "PPMd", "XZ"}) {
    SCOPED_TRACE(szMethod);
    fs::remove("roms/set.zip");
    const auto r = apptest::RunCommand("cd src && 7z a -bd -y -tzip -mm=" + std::string(szMethod) + " " +
                                       fs::absolute("roms/set.zip").string() + " .");
    ASSERT_EQ(r.nStatus, 0) << r.sOut;
    ASSERT_EQ(ArcOpen("roms/set.zip"), 0);
    std::vector<ArcEntry> List;
    ArcList(&List);
    ASSERT_EQ(List.size(), 3u);
    for (size_t e = 0; e < List.size(); e++) {
      const size_t i = static_cast<size_t>(List[e].szName[1] - '0');
      ASSERT_LT(i, Data.size()) << List[e].szName;
      EXPECT_EQ(List[e].nCrc32, 0x2000 + i);
      EXPECT_EQ(Read(static_cast<int>(e), static_cast<int>(List[e].nLength)), Data[i]) << List[e].szName;
    }
    ArcClose();
  }
}

// A member claiming far more than the ROM it would be is read only that far,
// whatever it holds (here 64 MiB of zeros, some 64 kilobytes packed).
TEST_F(ArcTest, AMemberIsNeverUnpackedPastTheLengthAsked) {
  std::vector<u8> Big(64u << 20, 0);
  WriteZip("roms/bomb.zip", {{"big.bin", Big}});
  Big.clear();
  Big.shrink_to_fit();
  ASSERT_EQ(ArcOpen("roms/bomb.zip"), 0);
  std::vector<ArcEntry> List;
  ArcList(&List);
  ASSERT_EQ(List.size(), 1u);
  EXPECT_EQ(List[0].nLength, 64u << 20);
  const auto t0 = std::chrono::steady_clock::now();
  int r = -1;
  EXPECT_EQ(Read(0, 0x20000, &r).size(), 0x20000u);
  EXPECT_EQ(r, 0);  // not read to its end: no CRC check
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  ArcClose();
}

// 70,000 members list, and the last one reads, in a bounded time.
TEST_F(ArcTest, SeventyThousandMembers) {
  std::vector<apptest::ZipMember> Members;
  for (int i = 0; i < 70000; i++) Members.push_back({std::string("m").append(std::to_string(i)), {static_cast<u8>(i)}});
  WriteZip("roms/many.zip", Members);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(ArcOpen("roms/many.zip"), 0);
  std::vector<ArcEntry> List;
  ArcList(&List);
  ASSERT_EQ(List.size(), 70000u);
  EXPECT_EQ(Read(69999, 1), std::vector<u8>{static_cast<u8>(69999)});
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  ArcClose();
}

// The forms of one name: NAME.zip before NAME.7z before the folder NAME/, any
// letter case; each one there is read, so a later one supplies what an
// earlier one lacks.
struct SearchTest : apptest::WithTestDriver {
  void SetUp() override {
    apptest::WithTestDriver::SetUp();
    std::strcpy(szAppRomPath, "roms/");
    TestDriver::Zips = {"test.zip"};
    TestDriver::Roms = {{"prog.bin", {0x100, 0x12345678, ROM_ESSENTIAL}}, {"gfx.bin", {0x200, 0x9ABCDEF0, ROM_GRAPHICS}}};
  }
  void TearDown() override {
    RomSetDone();
    apptest::WithTestDriver::TearDown();
  }
  std::vector<u8> Rom(int i, bool bGood = true) {
    return RomWithCrc(i ? 0x200 : 0x100, bGood ? (i ? 0x9ABCDEF0 : 0x12345678) : 0x0BAD0BAD, i + 1);
  }
  std::string Summary() {
    RomSetPaths();
    EXPECT_EQ(RomSetCheck(), 0);
    return RomSetSummary();
  }
};

TEST_F(SearchTest, ZipThen7zThenFolderInAnyCase) {
  WriteZip("roms/TEST.ZIP", {{"prog.bin", Rom(0)}});
  WriteFile("src/gfx.bin", Rom(1));
  Pack7z("src", "roms/Test.7z");
  WriteFile("roms/test/prog.bin", Rom(0, false));
  EXPECT_EQ(Rel(Summary()), "Found roms/TEST.ZIP okay.\nFound roms/Test.7z okay.\nFound roms/test okay.\n");
  EXPECT_EQ(RomSetVerdict(), 0);  // all there: no box
  apptest::BoxCapture boxes;
  RomSetDone();
  ASSERT_EQ(RomSetStartDriver(), 0);
  EXPECT_EQ(TestDriver::Loaded[0], Rom(0));  // the zip's, not the folder's
  EXPECT_EQ(TestDriver::Loaded[1], Rom(1));

  fs::remove("roms/TEST.ZIP");
  RomSetPaths();
  RomSetCheck();
  EXPECT_EQ(RomSetVerdict(), ROMSET_ESSENTIAL_DIFFERENT);
  EXPECT_EQ(Rel(RomSetSummary()), "Found roms/Test.7z okay.\nFound roms/test okay.\nSome essential roms are different. \n");
}

// A folder named like an archive, or a file named like a folder, is not that form.
TEST_F(SearchTest, EachFormMustBeItsKind) {
  fs::create_directories("roms/test.zip");
  WriteFile("roms/test", Rom(0));
  EXPECT_EQ(Rel(Summary()), "Couldn't open roms/test (.zip, .7z or folder)\n");
}

}  // namespace
