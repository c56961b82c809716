// Shared pieces of the front-end tests: a scratch folder, zips made here,
// ROM images with a chosen CRC-32, and a small test driver that stands in for
// a table entry.
#pragma once
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host.h"
#include "morv.h"

namespace apptest {

namespace fs = std::filesystem;

// Runs the test inside a fresh folder holding "cfg", "roms" and "state".
class ScratchDir {
 public:
  ScratchDir() {
    old_ = fs::current_path();
    std::string t = (fs::temp_directory_path() / "quarnel-test-XXXXXX").string();
    dir_ = mkdtemp(t.data());
    fs::current_path(dir_);
    for (const char* d : {"cfg", "roms", "state"}) fs::create_directory(d);
  }
  ~ScratchDir() {
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path old_, dir_;
};

inline std::string ReadFile(const std::string& sPath) {
  std::ifstream f(sPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
inline void WriteFile(const std::string& sPath, const std::string& sData) {
  std::ofstream(sPath, std::ios::binary) << sData;
}

inline u32 Crc(const std::vector<u8>& v) {
  return static_cast<u32>(crc32(0, v.data(), static_cast<uInt>(v.size())));
}

// nLen bytes (at least 4) of a pattern from nSeed whose CRC-32 is nCrc: CRC-32
// is affine in the last four bytes, so they are solved for over GF(2).
inline std::vector<u8> RomWithCrc(size_t nLen, u32 nCrc, u32 nSeed = 1) {
  std::vector<u8> v(nLen);
  u32 x = nSeed;
  for (u8& b : v) b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
  const uLong nPrefix = crc32(0, v.data(), static_cast<uInt>(nLen - 4));
  auto f = [&](u32 t) {
    const u8 b[4] = {u8(t), u8(t >> 8), u8(t >> 16), u8(t >> 24)};
    return static_cast<u32>(crc32(nPrefix, b, 4));
  };
  const u32 f0 = f(0);
  u32 col[32], sel[32];  // column i: the CRC change from bit i; sel: which bits build it
  for (int i = 0; i < 32; i++) col[i] = f(1u << i) ^ f0, sel[i] = 1u << i;
  u32 want = nCrc ^ f0, t = 0;
  for (int bit = 31, row = 0; bit >= 0; bit--) {  // eliminate column by column, high bit first
    int p = row;
    while (p < 32 && !((col[p] >> bit) & 1)) p++;
    if (p == 32) continue;
    std::swap(col[p], col[row]);
    std::swap(sel[p], sel[row]);
    for (int k = 0; k < 32; k++)
      if (k != row && ((col[k] >> bit) & 1)) col[k] ^= col[row], sel[k] ^= sel[row];
    if ((want >> bit) & 1) want ^= col[row], t ^= sel[row];
    row++;
  }
  for (int k = 0; k < 4; k++) v[nLen - 4 + k] = static_cast<u8>(t >> (8 * k));
  return v;
}

struct ZipMember {
  std::string sName;
  std::vector<u8> Data;
};

inline void WriteZip(const std::string& sPath, const std::vector<ZipMember>& Members) {
  zipFile z = zipOpen(sPath.c_str(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(z) << sPath;
  for (const ZipMember& m : Members) {
    zip_fileinfo zi{};
    ASSERT_EQ(zipOpenNewFileInZip(z, m.sName.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(z, m.Data.data(), static_cast<unsigned>(m.Data.size())), ZIP_OK);
    zipCloseFileInZip(z);
  }
  zipClose(z, nullptr);
}

// ---------------------------------------------------------------------------
// The test driver: a ROM list, a zip list and state areas set by each test.

struct TestRom {
  const char* szName;
  MorvRomDesc Desc;
};

struct TestDriver {
  static inline std::vector<const char*> Zips;
  static inline std::vector<TestRom> Roms;
  static inline std::vector<std::vector<u8>> Loaded;  // what Start read, per ROM
  static inline std::vector<int> Order;               // ROMs in the order Start reads them
  static inline std::vector<MorvStateArea> Areas;     // offered under SCAN_VOLATILE
  static inline std::vector<MorvStateArea> NvAreas;   // offered under SCAN_NVRAM
  static inline int nNvMin = 0x8400, nVolMin = 0x10002;
  static inline bool bRunning = false;

  static int ZipName(const char** psz, u32 i) {
    if (i >= Zips.size()) return 1;
    if (psz) *psz = Zips[i];
    return 0;
  }
  static int RomInfo(MorvRomDesc* p, u32 i) {
    if (i >= Roms.size()) return 1;
    if (p) *p = Roms[i].Desc;
    return 0;
  }
  static int RomName(const char** psz, u32 i, int nAka) {
    if (i >= Roms.size() || nAka) return 1;
    if (psz) *psz = Roms[i].szName;
    return 0;
  }
  static int InputInfo(MorvInputDesc*, u32) { return 1; }
  // Reads every ROM (in Order if given); fails when an essential one cannot be read.
  static int Start() {
    Loaded.assign(Roms.size(), {});
    std::vector<int> o = Order;
    if (o.empty())
      for (size_t i = 0; i < Roms.size(); i++) o.push_back(static_cast<int>(i));
    for (int i : o) {
      Loaded[i].assign(Roms[i].Desc.nLength, 0);
      if (MorvRomRead(Loaded[i].data(), i, 1) && (Roms[i].Desc.nKind & ROM_ESSENTIAL)) return 1;
    }
    bRunning = true;
    return 0;
  }
  static int Stop() {
    bRunning = false;
    return 0;
  }
  static int Frame() { return 0; }
  static int Scan(int nAction, int* pnMin) {
    if (!bRunning) return 1;
    if ((nAction & SCAN_NVRAM)) {
      if (pnMin) *pnMin = nNvMin;
      for (const MorvStateArea& a : NvAreas) MorvAreaCallback(&a);
    }
    if (nAction & SCAN_VOLATILE) {
      if (pnMin) *pnMin = nVolMin;
      for (const MorvStateArea& a : Areas) MorvAreaCallback(&a);
    }
    return 0;
  }
  static inline u8 bPalDirty = 0;
  static inline const MorvDriverEntry Entry = {
      "testdrv", "Test Driver", "testdrv", ZipName, RomInfo, RomName, InputInfo,
      Start,     Stop,          Frame,     Scan,    &bPalDirty, 16,   8};
};

// Puts the test driver in table slot 0 and selects it; restores the table afterwards.
class WithTestDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    pSaved_ = pMorvDriver[0];
    pMorvDriver[0] = &TestDriver::Entry;
    MorvStartup();
    nMorvDrvActive = 0;
    TestDriver::Zips = {"test.zip"};
    TestDriver::Roms.clear();
    TestDriver::Order.clear();
    TestDriver::Areas.clear();
    TestDriver::NvAreas.clear();
    TestDriver::nNvMin = 0x8400;
    TestDriver::nVolMin = 0x10002;
    TestDriver::bRunning = false;
    AppVersionInit();
  }
  void TearDown() override {
    MorvDrvStop();
    bGameRunning = false;
    pMorvDriver[0] = pSaved_;
    nMorvDrvActive = ~0u;
    MorvShutdown();
  }
  ScratchDir dir_;

 private:
  const MorvDriverEntry* pSaved_ = nullptr;
};

// Captures the boxes of the host slot.
struct Box {
  std::string sText, sCaption;
  int nFlags;
};
struct BoxCapture {
  static inline std::vector<Box> Boxes;
  static inline int nAnswer = HOST_ANSWER_NO;
  static inline std::vector<std::string> Titles;
  static int Show(const char* szText, const char* szCaption, int nFlags) {
    Boxes.push_back({szText, szCaption, nFlags});
    return (nFlags & HOST_BOX_YESNO) ? nAnswer : HOST_ANSWER_OK;
  }
  static void Title(const char* sz) { Titles.push_back(sz); }
  BoxCapture() {
    Boxes.clear();
    Titles.clear();
    nAnswer = HOST_ANSWER_NO;
    pOld_ = HostMessageBox;
    pOldTitle_ = HostSetTitle;
    HostMessageBox = Show;
    HostSetTitle = Title;
  }
  ~BoxCapture() {
    HostMessageBox = pOld_;
    HostSetTitle = pOldTitle_;
  }

 private:
  int (*pOld_)(const char*, const char*, int);
  void (*pOldTitle_)(const char*);
};

}  // namespace apptest
