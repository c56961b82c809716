// Damaged and encrypted archives of one set (ffight's, from today's
// stand-ins): what the game list's "ROMs" column says before and after a
// start, and what the start says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <archive.h>

#include "app_fixture.h"
#include "common/config.h"
#include "common/romcheck.h"
#include "morv.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunCommand;

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void Spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }

// ffight's set as a folder in a fresh directory, packed by the case.
class OneSet {
 public:
  OneSet() {
    std::string t = (fs::temp_directory_path() / "quarnel-damaged-XXXXXX").string();
    dir_ = mkdtemp(t.data());
    const auto r = RunCommand(std::string(QUARNEL_PYTHON) + " " + QUARNEL_STANDIN + " non-merged " + dir_.string() +
                              " --form folder");
    EXPECT_EQ(r.nStatus, 0) << r.sOut;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "ffight") fs::remove_all(e.path());
  }
  ~OneSet() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& Dir() const { return dir_; }
  // 7z (p7zip-full) packs the folder into NAME with the options; the folder goes.
  void Pack(const std::string& sName, const std::string& sOptions) const {
    const auto r = RunCommand("cd " + (dir_ / "ffight").string() + " && 7z a -bd -y " + sOptions + " ../" + sName + " .");
    EXPECT_EQ(r.nStatus, 0) << r.sOut;
    fs::remove_all(dir_ / "ffight");
  }

 private:
  fs::path dir_;
};

// Flips a byte of the first member that a game uses (not the PAL dumps), in
// a zip of stored files or a 7z whose one stream is stored: its data are in
// the file as they are.
bool Used(const ArcEntry& e) { return e.szName != "buf1" && e.szName != "ioa1"; }

void SpoilStoredMember(const fs::path& p) {
  std::string s = Slurp(p);
  auto U16 = [&](size_t at) { return static_cast<size_t>(static_cast<u8>(s[at]) | static_cast<u8>(s[at + 1]) << 8); };
  auto U32 = [&](size_t at) { return U16(at) | U16(at + 2) << 16; };
  size_t nAt = 0;
  if (s.rfind("PK", 0) == 0) {
    for (;;) {  // local headers, one after another
      const size_t nName = U16(nAt + 26), nData = nAt + 30 + nName + U16(nAt + 28);
      if (Used({s.substr(nAt + 30, nName), 0, 0})) {
        nAt = nData;
        break;
      }
      nAt = nData + U32(nAt + 18);
    }
  } else {
    ASSERT_EQ(ArcOpen(p.c_str()), 0);
    std::vector<ArcEntry> List;
    ArcList(&List);
    ArcClose();
    nAt = 32;
    for (size_t e = 0; !Used(List[e]); e++) nAt += List[e].nLength;
  }
  s[nAt + 100] ^= 0x55;
  Spit(p, s);
}

struct Case {
  const char* szName;
  std::function<void(const OneSet&)> Make;
  const char* szBefore;  // the column when the list fills
  const char* szAfter;   // and after the start
  const char* szSays;    // the start's messages hold this (DIR/ for the folder)
};

const Case kCases[] = {
    {"truncated zip",
     [](const OneSet& s) {
       s.Pack("ffight.zip", "-tzip");
       fs::resize_file(s.Dir() / "ffight.zip", fs::file_size(s.Dir() / "ffight.zip") / 2);
     },
     "damaged", "damaged", "Couldn't open DIR/ffight.zip: it is damaged.\n"},
    {"truncated 7z",
     [](const OneSet& s) {
       s.Pack("ffight.7z", "-t7z");
       fs::resize_file(s.Dir() / "ffight.7z", fs::file_size(s.Dir() / "ffight.7z") - 100);
     },
     "damaged", "damaged", "Couldn't open DIR/ffight.7z: it is damaged.\n"},
    {"not an archive", [](const OneSet& s) {
       fs::remove_all(s.Dir() / "ffight");
       Spit(s.Dir() / "ffight.zip", "PK\x03\x04 but nothing more\n");
     },
     "damaged", "damaged", "Couldn't open DIR/ffight.zip: it is damaged.\n"},
    {"bad member CRC in a zip",
     [](const OneSet& s) {
       s.Pack("ffight.zip", "-tzip -mx=0");
       SpoilStoredMember(s.Dir() / "ffight.zip");
     },
     "ok", "damaged", "CRC error reading "},
    {"bad data in a 7z",  // libarchive stops at the end of the file's data: an error, not a CRC error
     [](const OneSet& s) {
       s.Pack("ffight.7z", "-t7z -m0=copy");
       SpoilStoredMember(s.Dir() / "ffight.7z");
     },
     "ok", "damaged", "Error reading "},
#if ARCHIVE_VERSION_NUMBER < 3007000  // libarchive 3.7 reads the ARM64 filter
    {"7z with a filter libarchive lacks", [](const OneSet& s) { s.Pack("ffight.7z", "-t7z -m0=ARM64 -m1=LZMA2"); },
     "ok", "ok", "is packed in a way this program cannot read"},
#endif
    {"encrypted zip", [](const OneSet& s) { s.Pack("ffight.zip", "-tzip -pquarnel"); }, "encrypted", "encrypted",
     "Couldn't open DIR/ffight.zip: it is encrypted.\n"},
    {"7z with encrypted files", [](const OneSet& s) { s.Pack("ffight.7z", "-t7z -pquarnel"); }, "encrypted",
     "encrypted", "Couldn't open DIR/ffight.7z: it is encrypted.\n"},
    {"7z with an encrypted header", [](const OneSet& s) { s.Pack("ffight.7z", "-t7z -pquarnel -mhe=on"); },
     "encrypted", "encrypted", "Couldn't open DIR/ffight.7z: it is encrypted.\n"},
};

std::string Column() {
  RomDirCache Cache;
  return RomSetHaveText(RomSetHave(Cache));
}

TEST(DamagedArchives, ColumnAndStartSayWhatIsWrong) {
  MorvStartup();
  for (nMorvDrvActive = 0; std::string(MorvDrvText(0)) != "ffight";) nMorvDrvActive++;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.szName);
    OneSet s;
    c.Make(s);
    std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s/", s.Dir().c_str());
    EXPECT_EQ(Column(), c.szBefore);
    apptest::BoxCapture boxes;
    RomSetStartDriver(false);
    MorvDrvStop();
    std::string sAll;
    for (const auto& b : boxes.Boxes) sAll += b.sText + "\n";
    std::string sSays = c.szSays;
    if (const size_t at = sSays.find("DIR"); at != std::string::npos) sSays.replace(at, 3, s.Dir().string());
    EXPECT_NE(sAll.find(sSays), std::string::npos) << sAll;
    if (sSays.find("rror reading") != std::string::npos) {  // names the archive and the damaged file
      EXPECT_NE(sAll.find(" is damaged"), std::string::npos) << sAll;
      EXPECT_NE(sAll.find(" from ffight."), std::string::npos) << sAll;
    }
    EXPECT_EQ(Column(), c.szAfter);
  }
  MorvShutdown();
}

}  // namespace
