// The input system's place in the desktop program: its slots in the run loop,
// the game start and stop, and the per-game file.
#include "app.h"
#include "common/config.h"
#include "dinp.h"
#include "input_dialog.h"

namespace {

int BindingsCreate() { return InputBindingsCreate(); }

}  // namespace

void InputInstall() {
  AppDinpInit = DinpInit;
  AppDinpExit = DinpExit;
  AppInputBindingsCreate = BindingsCreate;
  AppInputBindingsDefault = InputBindingsDefault;
  AppInputBindingsFree = InputBindingsFree;
  AppInputPoll = InputPoll;
  AppInputSliders = InputSliders;
  AppKeyCaptureStep = KeyCaptureStep;
  AppInputListSettings = InputListSettings;
  AppInputDialogToggle = InputDialogToggle;
  AppInputDialogsDestroy = InputDialogsDestroy;
  AppInputIsDialogMessage = InputIsDialogMessage;
  AppInputDialogActive = InputDialogActive;
  AppInputFileLine = InputFileLine;
  AppInputFileWrite = InputFileWrite;
  InputFocusCheck = InputKeysForGame;
}
