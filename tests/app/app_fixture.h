// Shared pieces of the front-end tests: a scratch folder, zips made here,
// ROM images with a chosen CRC-32, and a small test driver that stands in for
// a table entry.
#pragma once
#include <gtest/gtest.h>
#include <zip.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/host.h"
#include "morv.h"
#include "test_driver.h"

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

// ROM messages name every file by its absolute path: the text with the
// scratch folder's own prefix taken out, so that a test can state it briefly.
inline std::string Rel(const std::string& s) {
  const std::string sHere = fs::current_path().string() + "/";
  std::string r;
  size_t i = 0;
  for (size_t at; (at = s.find(sHere, i)) != std::string::npos; i = at + sHere.size()) r += s.substr(i, at - i);
  return r + s.substr(i);
}

inline std::string ReadFile(const std::string& sPath) {
  std::ifstream f(sPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
inline void WriteFile(const std::string& sPath, const std::string& sData) {
  std::ofstream(sPath, std::ios::binary) << sData;
}

// The names in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& sDir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(sDir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// While it lives, files cannot grow past nBytes (writes then fail as on a full
// disk, even for root, who ignores permissions).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t nBytes) {
    pOld_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = nBytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, pOld_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*pOld_)(int) = SIG_DFL;
};

struct Result {
  int nStatus;
  std::string sOut;
};

// Runs a shell command; its standard error is captured with its standard output.
inline Result RunCommand(const std::string& sCmd) {
  FILE* p = popen((sCmd + " 2>&1").c_str(), "r");
  Result r{-1, ""};
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.sOut.append(buf, n);
  const int s = pclose(p);
  r.nStatus = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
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
