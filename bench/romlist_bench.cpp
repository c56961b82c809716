// Time the game list takes to fill its ROMs column: RomSetHave for all
// seventeen games with a fresh directory cache, as the list does when it
// opens, over stand-in sets under today's names in each layout and form
// (deflated zips, solid 7z, plain folders; built by tests/romsets/standin.py),
// or over the folder given. The first fill is shown apart: it computes the
// CRCs of folder files, which later fills take from what was kept.
// Run by hand: build/bench/romlist_bench [FILLS [ROMFOLDER]]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/config.h"
#include "common/romcheck.h"

namespace {

namespace fs = std::filesystem;

double FillMs(const std::string& sFolder, int nFills) {
  std::snprintf(szAppRomPath, sizeof szAppRomPath, "%s/", sFolder.c_str());
  int nOk = 0;
  double fFirst = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < nFills; k++) {
    RomDirCache Zips;
    nOk = 0;
    for (u32 i = 0; i < nMorvDrvTotal; i++) {
      nMorvDrvActive = i;
      nOk += RomSetHave(Zips) == ROMSET_HAVE_OK;
    }
    if (k == 0) fFirst = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / nFills;
  std::printf("%-48s %2d of %u games ok, first fill %.2f ms, %.2f ms per fill\n", sFolder.c_str(), nOk, nMorvDrvTotal,
              fFirst, ms);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int nFills = argc > 1 ? std::atoi(argv[1]) : 50;
  MorvStartup();
  if (argc > 2) {
    FillMs(argv[2], nFills);
    return 0;
  }
  std::string t = (fs::temp_directory_path() / "quarnel-romlist-XXXXXX").string();
  const fs::path dir = mkdtemp(t.data());
  for (const char* szLayout : {"split", "non-merged", "merged"})
    for (const char* szForm : {"deflate", "7z", "folder"}) {
      const std::string sOut = (dir / (std::string(szLayout) + "-" + szForm)).string();
      const std::string sCmd =
          std::string(QUARNEL_PYTHON) + " " + QUARNEL_STANDIN + " " + szLayout + " " + sOut + " --form " + szForm;
      if (std::system(sCmd.c_str()) != 0) {
        std::fprintf(stderr, "cannot build the stand-in sets\n");
        fs::remove_all(dir);
        return 1;
      }
      FillMs(sOut, nFills);
    }
  fs::remove_all(dir);
  MorvShutdown();
  return 0;
}
