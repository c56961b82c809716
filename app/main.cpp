// The desktop program's entry: the input system takes its slots, then the program runs.
#include "app.h"
#include "input_dialog.h"

int main(int argc, char** argv) {
  InputInstall();
  return AppEntry(argc, argv);
}
