// psnd.h - the CPS-1 sound board as the main board drives it. This is the
// silent stand-in until the sound board itself is in the tree: the Z80 is not
// run and no samples are made, but the board's schedule calls are all here.
#pragma once
#include "morv.h"

int PsndInit();
int PsndChipsInit();
int PsndChipsExit();
int PsndExit();
int PsndRun(int nCycles);
int PsndRender(int nFrom, int nTo);
int PsndScan(int nAction);
int PsndSync(int nFrom, int nTo);
