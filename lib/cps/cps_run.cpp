// Running the CPS-1 board: filled in once the 68000 core is in the tree.
#include "cps.h"

int nZExtra = 0, nIrqNext = 0;

int CpsAreaScan(int, int*) { return 1; }
