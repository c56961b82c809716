/*
 * Answers the DinpHost calls from the global Fake, where a test sets key and joystick states and
 * reads back how often the devices were read. FakeOpen resets Fake and hands FakeDinpHost to
 * DinpInitHost. The input list is separate state, which FakeInputInfo serves and FakeOpen leaves
 * alone.
 */
#include "fake_host.h"

#include <cstring>

FakeHost Fake;
const MorvInputDesc* pFakeInputs = nullptr;
u32 nFakeInputs = 0;

namespace {

int Open(int* pnJoyCount, bool* pbKeyboard) {
  Fake.nOpens++;
  if (Fake.bFailOpen) return 1;
  *pnJoyCount = Fake.nJoyCount;
  *pbKeyboard = Fake.bKeyboard;
  // A successful open uses up the change flag; a failed one has returned already and leaves it
  // set.
  Fake.bChanged = false;
  return 0;
}

void Close() {}

int KeyboardRead(u8* pState) {
  Fake.nKeyReads++;
  // The read is counted before a loss is answered, so lost attempts show in the count too.
  if (Fake.nKeyLost > 0) {
    Fake.nKeyLost--;
    return DINP_LOST;
  }
  std::memcpy(pState, Fake.Keys, 256);
  return DINP_OK;
}

void JoyPoll(int) {}

int JoyRead(int j, DinpJoyState* pState) {
  Fake.nJoyReads++;
  if (Fake.bJoyFails) return DINP_FAILED;
  if (Fake.nJoyLost > 0) {
    Fake.nJoyLost--;
    return DINP_LOST;
  }
  *pState = Fake.Joy[j];
  return DINP_OK;
}

void Nothing() {}
void NothingJ(int) {}
bool Changed() { return Fake.bChanged; }
bool Focus() { return Fake.bFocus; }
int KeyPressed() {
  const int n = Fake.nKeyPressed;
  // Taking the event clears it, so one key-down is reported once.
  Fake.nKeyPressed = -1;
  return n;
}
const char* JoyName(int j) { return j == 0 ? "Fake Pad" : ""; }  // the first joystick has a name

}  // namespace

const DinpHost FakeDinpHost = {.Open = Open, .Close = Close, .KeyboardRead = KeyboardRead, .KeyboardAcquire = Nothing,
                               .JoyPoll = JoyPoll, .JoyRead = JoyRead, .JoyAcquire = NothingJ, .Changed = Changed,
                               .Focus = Focus, .Refresh = nullptr, .JoyName = JoyName, .KeyPressed = KeyPressed};

void FakeOpen(int nJoy) {
  Fake = FakeHost{};
  Fake.nJoyCount = nJoy;
  DinpInitHost(&FakeDinpHost);
}

int FakeInputInfo(MorvInputDesc* pDesc, u32 i) {
  if (i >= nFakeInputs) return 1;
  if (pDesc) *pDesc = pFakeInputs[i];
  return 0;
}

void FakeKey(int nCode, bool bDown) { Fake.Keys[nCode] = bDown ? 0x80 : 0; }
