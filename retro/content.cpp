// Choosing the game for a loaded zip.
#include "content.h"

#include <strings.h>

#include <cstring>

namespace {

// The zip names of the active driver's list.
bool ListHoldsZip(const std::string& sZip) {
  const char* sz = nullptr;
  for (u32 k = 0; MorvDrvZipName(&sz, k) == 0 && sz; k++)
    if (strcasecmp(sz, sZip.c_str()) == 0) return true;
  return false;
}

bool Same(const char* sz, const std::string& s) { return sz && *sz && strcasecmp(sz, s.c_str()) == 0; }

// How the active driver matches the base name: 0 by short name, 1 by today's
// set, 2 by today's parent, 3 by its zip list; 4 not at all.
int MatchRank(const std::string& sBase) {
  if (Same(MorvDrvText(0), sBase)) return 0;
  const char *szSet = nullptr, *szParent = nullptr;
  const bool bToday = MorvDrvTodaySet(&szSet, &szParent) == 0;
  if (bToday && Same(szSet, sBase)) return 1;
  if (bToday && Same(szParent, sBase)) return 2;
  if (ListHoldsZip(sBase + ".zip")) return 3;
  return 4;
}

}  // namespace

RetroContent RetroContentFor(const char* szPath) {
  RetroContent c;
  std::string sPath = szPath ? szPath : "";
  // A folder named with a final "/" is the folder itself.
  while (sPath.size() > 1 && (sPath.back() == '/' || sPath.back() == '\\')) sPath.pop_back();
  const size_t nSlash = sPath.find_last_of("/\\");
  c.sFolder = nSlash == std::string::npos ? "" : sPath.substr(0, nSlash + 1);
  c.sBase = nSlash == std::string::npos ? sPath : sPath.substr(nSlash + 1);
  c.sGiven = c.sBase;
  for (const char* szExt : {".zip", ".7z"}) {
    const size_t n = std::strlen(szExt);
    if (c.sBase.size() > n && strcasecmp(c.sBase.c_str() + c.sBase.size() - n, szExt) == 0) {
      c.sBase.resize(c.sBase.size() - n);
      break;
    }
  }
  if (c.sBase.empty()) return c;

  const u32 nOld = nMorvDrvActive;
  int nBest = 4;
  for (u32 i = 0; i < nMorvDrvTotal; i++) {
    nMorvDrvActive = i;
    const int r = MatchRank(c.sBase);
    if (r == 4) continue;
    c.Variants.push_back(i);
    if (r < nBest) {  // the first game of the best rank
      nBest = r;
      c.nGame = i;
    }
  }
  nMorvDrvActive = nOld;
  return c;
}
