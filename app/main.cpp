// The desktop program's entry.
#include "app.h"

int main(int argc, char** argv) { return AppEntry(argc, argv); }
