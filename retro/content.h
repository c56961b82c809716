// content.h - which game the archive or folder that the user loads stands for.
//
// The content is a set's NAME.zip, NAME.7z or folder NAME/ (a path naming a
// folder). The game is the one whose short name is NAME; failing that, the
// one whose set in today's catalogues has that name (then the one whose
// parent set has it: a merged parent archive holds all its clones); failing
// that, the first game whose zip list holds NAME.zip. The game's other sets
// are looked for beside the content, in the folder that holds it.
#pragma once
#include <string>
#include <vector>

#include "morv.h"

struct RetroContent {
  std::string sFolder;  // the folder holding the content, ending with "/" ("" for the working folder)
  std::string sBase;    // the content's name without folder and ".zip" or ".7z"
  std::string sGiven;   // the content's name as given, without its folder
  u32 nGame = ~0u;      // driver index, ~0u: no game uses the zip
  std::vector<u32> Variants;  // every game the zip can stand for, in table order (holds nGame)
};

// Needs the library started; leaves nMorvDrvActive as it found it.
RetroContent RetroContentFor(const char* szPath);
