// The RetroPad layout on the game table's input tags.
#include "pad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct TagId {
  const char* szRole;  // tag after "pN "
  unsigned nId;
};
constexpr TagId kPlayerTags[] = {
    {"up", RETRO_DEVICE_ID_JOYPAD_UP},     {"down", RETRO_DEVICE_ID_JOYPAD_DOWN},
    {"left", RETRO_DEVICE_ID_JOYPAD_LEFT}, {"right", RETRO_DEVICE_ID_JOYPAD_RIGHT},
    {"coin", RETRO_DEVICE_ID_JOYPAD_SELECT}, {"start", RETRO_DEVICE_ID_JOYPAD_START},
};
// The board's buttons 1 to 6: the top row, then the bottom row.
constexpr unsigned kButtons[6] = {RETRO_DEVICE_ID_JOYPAD_Y, RETRO_DEVICE_ID_JOYPAD_X, RETRO_DEVICE_ID_JOYPAD_L,
                                  RETRO_DEVICE_ID_JOYPAD_B, RETRO_DEVICE_ID_JOYPAD_A, RETRO_DEVICE_ID_JOYPAD_R};
struct MachineTag {
  const char* szTag;
  unsigned nId;  // on port 1
};
constexpr MachineTag kMachineTags[] = {{"service", RETRO_DEVICE_ID_JOYPAD_L2}, {"diag", RETRO_DEVICE_ID_JOYPAD_R2}};

// The tags number the fire buttons as the desktop's default keys have them:
// the six-button games tag their punches (the board's buttons 1 to 3) fire 4
// to 6 and their kicks fire 1 to 3. Gives the board's button 0..5, or -1.
int BoardButton(int nFire, bool bSixButtons) {
  if (nFire < 1 || nFire > 6) return -1;
  if (!bSixButtons) return nFire <= 3 ? nFire - 1 : -1;
  return nFire >= 4 ? nFire - 4 : nFire + 2;
}

constexpr retro_controller_description kDevices[] = {
    {"RetroPad", RETRO_DEVICE_JOYPAD},
    {"6-button arcade stick", RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 0)},
};
constexpr unsigned kPorts = 4;
// kPorts ports' worth, then the end; a list for n ports starts n from the end.
constexpr retro_controller_info kPortInfo[kPorts + 1] = {
    {kDevices, 2}, {kDevices, 2}, {kDevices, 2}, {kDevices, 2}, {nullptr, 0}};

}  // namespace

std::vector<RetroPadBinding> RetroPadBind() {
  std::vector<MorvInputDesc> List;
  MorvInputDesc d{};
  bool bSix = false;
  for (u32 i = 0; MorvDrvInputInfo(&d, i) == 0; i++) {
    if (d.nKind != INPUT_CONTROL || !d.pByte || !d.szTag) continue;
    List.push_back(d);
    int nPlayer = 0, nFire = 0;
    if (std::sscanf(d.szTag, "p%d fire %d", &nPlayer, &nFire) == 2 && nFire >= 4) bSix = true;
  }
  std::vector<RetroPadBinding> Bindings;
  for (const MorvInputDesc& in : List) {
    const char* szLabel = in.szLabel ? in.szLabel : in.szTag;
    for (const MachineTag& m : kMachineTags)
      if (std::strcmp(in.szTag, m.szTag) == 0) Bindings.push_back({0, m.nId, in.pByte, szLabel});
    int nPlayer = 0, nLen = 0;
    if (std::sscanf(in.szTag, "p%d %n", &nPlayer, &nLen) != 1 || nLen == 0 || nPlayer < 1 || nPlayer > 4) continue;
    const char* szRole = in.szTag + nLen;
    const unsigned nPort = static_cast<unsigned>(nPlayer - 1);
    int nFire = 0;
    if (std::sscanf(szRole, "fire %d", &nFire) == 1) {
      const int b = BoardButton(nFire, bSix);
      if (b >= 0) Bindings.push_back({nPort, kButtons[b], in.pByte, szLabel});
      continue;
    }
    for (const TagId& t : kPlayerTags)
      if (std::strcmp(szRole, t.szRole) == 0) Bindings.push_back({nPort, t.nId, in.pByte, szLabel});
  }
  return Bindings;
}

std::vector<retro_input_descriptor> RetroPadDescriptors(const std::vector<RetroPadBinding>& Bindings) {
  std::vector<retro_input_descriptor> v;
  for (const RetroPadBinding& b : Bindings)
    v.push_back({.port = b.nPort, .device = RETRO_DEVICE_JOYPAD, .index = 0, .id = b.nId, .description = b.szLabel});
  v.push_back({});  // the end of the list
  return v;
}

const retro_controller_info* RetroPadControllerInfo(const std::vector<RetroPadBinding>& Bindings) {
  unsigned nPorts = 0;
  for (const RetroPadBinding& b : Bindings) nPorts = std::max(nPorts, std::min(b.nPort + 1, kPorts));
  return &kPortInfo[kPorts - nPorts];
}
