// Time a whole set's load from its archives, by minizip and by libarchive
// alone and through the archive layer, over today's non-merged stand-in sets
// (tests/romsets/standin.py), deflated, stored and in the other forms the
// layer reads. libarchive reads deflated zips about as fast as minizip (within
// 10 %) and stored ones much faster, so the layer reads all member data
// through libarchive (minizip gives only the zips' directories, for their CRCs).
// Run by hand: build/bench/arcload_bench [ROUNDS]
#include <stdlib.h>
#include <archive.h>
#include <archive_entry.h>
#include <unzip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/arc.h"

namespace {

namespace fs = std::filesystem;

// A whole set's load through each decoder: every member read to its end (so
// its CRC is checked) into memory of its own, as the game's ROM memory is.
// The bytes read, or 0 on an error.
size_t LoadMinizip(const std::string& sPath, std::vector<std::vector<u8>>& Roms) {
  unzFile h = unzOpen(sPath.c_str());
  if (!h) return 0;
  size_t nAll = 0;
  for (int r = unzGoToFirstFile(h); r == UNZ_OK; r = unzGoToNextFile(h)) {
    unz_file_info fi{};
    unzGetCurrentFileInfo(h, &fi, nullptr, 0, nullptr, 0, nullptr, 0);
    std::vector<u8>& Buf = Roms.emplace_back(fi.uncompressed_size);
    if (unzOpenCurrentFile(h) != UNZ_OK) return 0;
    int n = 0, nDone = 0;
    while (nDone < static_cast<int>(Buf.size()) &&
           (n = unzReadCurrentFile(h, Buf.data() + nDone, static_cast<unsigned>(Buf.size() - nDone))) > 0)
      nDone += n;
    if (unzCloseCurrentFile(h) != UNZ_OK) return 0;
    nAll += static_cast<size_t>(nDone);
  }
  unzClose(h);
  return nAll;
}

size_t LoadLibarchive(const std::string& sPath, std::vector<std::vector<u8>>& Roms) {
  archive* a = archive_read_new();
  archive_read_support_format_zip_seekable(a);
  archive_read_support_format_7zip(a);
  size_t nAll = 0;
  archive_entry* ae = nullptr;
  if (archive_read_open_filename(a, sPath.c_str(), 1 << 16) == ARCHIVE_OK)
    while (archive_read_next_header(a, &ae) == ARCHIVE_OK) {
      std::vector<u8>& Buf = Roms.emplace_back(static_cast<size_t>(archive_entry_size(ae)));
      size_t nDone = 0;
      la_ssize_t n = 1;
      while (nDone < Buf.size() && (n = archive_read_data(a, Buf.data() + nDone, Buf.size() - nDone)) > 0)
        nDone += static_cast<size_t>(n);
      u8 nEnd;
      if (n < 0 || archive_read_data(a, &nEnd, 1) != 0) return 0;
      nAll += nDone;
    }
  archive_read_free(a);
  return nAll;
}

// Every member through the archive layer, in one pass, as the loader reads
// them: handed over, then copied into the game's memory.
size_t LoadLayer(const std::string& sPath, std::vector<std::vector<u8>>& Roms) {
  if (ArcOpen(sPath.c_str())) return 0;
  std::vector<ArcEntry> List;
  ArcList(&List);
  for (size_t e = 0; e < List.size(); e++) ArcWant(static_cast<int>(e), static_cast<int>(List[e].nLength));
  size_t nAll = 0;
  std::vector<u8> Data;
  for (size_t e = 0; e < List.size(); e++) {
    if (ArcTake(&Data, static_cast<int>(List[e].nLength), static_cast<int>(e))) return 0;
    std::vector<u8>& Buf = Roms.emplace_back(Data.size());
    std::memcpy(Buf.data(), Data.data(), Data.size());
    nAll += Data.size();
  }
  ArcClose();
  return nAll;
}

double TimeMs(const fs::path& dir, int nRounds, size_t (*Load)(const std::string&, std::vector<std::vector<u8>>&),
              size_t* pnBytes) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < nRounds; k++) {
    *pnBytes = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::vector<std::vector<u8>> Roms;
      *pnBytes += Load(e.path().string(), Roms);
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / nRounds;
}

}  // namespace

int main(int argc, char** argv) {
  const int nRounds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string t = (fs::temp_directory_path() / "quarnel-arcload-XXXXXX").string();
  const fs::path dir = mkdtemp(t.data());
  double fMinizip = 0, fLibarchive = 0;
  for (const char* szForm : {"deflate", "stored", "lzma", "7z", "folder"}) {
    const fs::path out = dir / szForm;
    const std::string sCmd = std::string(QUARNEL_PYTHON) + " " + QUARNEL_STANDIN + " non-merged " + out.string() +
                             " --form " + szForm;
    if (std::system(sCmd.c_str()) != 0) {
      std::fprintf(stderr, "cannot build the stand-in sets\n");
      fs::remove_all(dir);
      return 1;
    }
    size_t nBytes = 0;
    const std::string sForm = szForm;
    if (sForm == "deflate" || sForm == "stored") {
      const double ms = TimeMs(out, nRounds, LoadMinizip, &nBytes);
      std::printf("%-8s minizip       %8.1f ms for 17 sets (%.1f MB)\n", szForm, ms, nBytes / 1e6);
      if (sForm == "deflate") fMinizip = ms;
    }
    if (sForm != "folder") {
      const double ms = TimeMs(out, nRounds, LoadLibarchive, &nBytes);
      std::printf("%-8s libarchive    %8.1f ms for 17 sets (%.1f MB)\n", szForm, ms, nBytes / 1e6);
      if (sForm == "deflate") fLibarchive = ms;
    }
    const double ms = TimeMs(out, nRounds, LoadLayer, &nBytes);
    std::printf("%-8s archive layer %8.1f ms for 17 sets (%.1f MB)\n", szForm, ms, nBytes / 1e6);
  }
  std::printf("deflated zips: libarchive takes %.0f %% of minizip's time\n", 100.0 * fLibarchive / fMinizip);
  fs::remove_all(dir);
  return 0;
}
