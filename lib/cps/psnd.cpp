// The silent stand-in for the sound board (see psnd.h).
#include "cps/psnd.h"

#include "cps/cps.h"

int PsndInit() { return nCpsZRomLen < 0x8000 || !CpsZRom ? 1 : 0; }
int PsndChipsInit() { return 1; }
int PsndChipsExit() { return 0; }
int PsndExit() { return 0; }
int PsndRun(int nCycles) { return nCycles > 0 ? nCycles : 0; }
int PsndRender(int, int) { return 1; }
int PsndScan(int) { return 0; }
