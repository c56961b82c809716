int CpsAreaScan(int, int*) { return 1; }
