// content.h - which game a zip that the user loads stands for.
//
// The game is the one whose short name is the zip's base name; failing that,
// the one whose set in today's catalogues has that name (then the one whose
// parent set has it: a merged parent zip holds all its clones); failing that,
// the first game whose zip list holds the zip. The game's other zips are
// looked for in the zip's folder.
#pragma once
#include <string>
#include <vector>

#include "morv.h"

struct RetroContent {
  std::string sFolder;  // the zip's folder, ending with "/" ("" for the working folder)
  std::string sBase;    // the zip's name without folder and ".zip"
  u32 nGame = ~0u;      // driver index, ~0u: no game uses the zip
  std::vector<u32> Variants;  // every game the zip can stand for, in table order (holds nGame)
};

// Needs the library started; leaves nMorvDrvActive as it found it.
RetroContent RetroContentFor(const char* szPath);
