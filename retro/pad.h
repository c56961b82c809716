// pad.h - the RetroPads of ports 1 to 4 on the active game's controls.
//
// D-pad to the stick, Select to coin, Start to start; the six buttons as
// arcade fighting pads have them: Y, X, L on the top row are the board's
// buttons 1 to 3 (the punches of the six-button games), B, A, R on the bottom
// row buttons 4 to 6 (the kicks). L2 and R2 of port 1 are the service and
// diagnostic buttons.
#pragma once
#include <vector>

#include "libretro.h"
#include "morv.h"

struct RetroPadBinding {
  unsigned nPort, nId;  // RetroPad port and RETRO_DEVICE_ID_JOYPAD_*
  u8* pByte;
  const char* szLabel;  // the game's own label
};

// The bindings for the active driver's input list, in list order.
std::vector<RetroPadBinding> RetroPadBind();
// The device kinds of the ports that the bindings use, for the frontend's
// controller menu: the RetroPad, and the "6-button arcade stick" layout,
// which has the same buttons. Ends with a zero entry; static data.
const retro_controller_info* RetroPadControllerInfo(const std::vector<RetroPadBinding>& Bindings);
// One descriptor per binding and a terminating zero entry; points at the labels.
std::vector<retro_input_descriptor> RetroPadDescriptors(const std::vector<RetroPadBinding>& Bindings);
