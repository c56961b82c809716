// The desktop program's entry.
#include "app.h"
#include "input/input_dialog.h"

int main(int argc, char** argv) {
  InputInstall();
  return AppEntry(argc, argv);
}
