// A test double of the platform services: a window that is only numbers, a
// clock that moves when told (and by every Sleep), surfaces in plain memory,
// a sound buffer whose play position the test sets, and message boxes that
// are recorded and answered from a script (or, drawn as our own dialogs,
// answered by keys the test queues).
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

struct FakeSurface {
  int w, h, depth;
  std::vector<u8> mem;
  bool bLost = false;
};

struct FakePlat {
  // time
  u32 nTime = 1000;
  int nSleeps = 0;
  // window
  bool bDisplay = true;
  bool bWindow = false;
  bool bFailWindow = false;
  PlatWndProc pProc = nullptr;
  std::string sTitle;
  std::vector<u32> icon;
  int nIconW = 0;
  int nClientW = 640, nClientH = 480, nOriginX = 0, nOriginY = 0;
  PlatRect work = {0, 0, 1024, 768};
  int nCxFrame = 4, nCyFrame = 4, nCyCaption = 20;
  PlatRect moved = {0, 0, 0, 0};
  int nCursor = 0;
  bool keys[256] = {};
  bool bMainActive = true;
  int nInvalidated = 0;
  std::deque<PlatMsg> queue;
  // message boxes
  struct Box { std::string text, caption; int flags; };
  std::vector<Box> boxes;
  int nBoxAnswer = ID_NO;
  // With bOwnBoxes a box is our own modal dialog (PlatDialogMessageBox), and the
  // user presses the keys of userKeys into the focused modal dialog, one every
  // nPeeksPerKey times the message queue is found empty.
  bool bOwnBoxes = false;
  struct Key { int nKey; bool bShift; };
  std::deque<Key> userKeys;
  int nPeeksPerKey = 1, nPeeks = 0;
  // picture
  int nPrimaryBits = 32;
  u32 nPrimaryGreen = 0xFF00;
  bool bModeFails = false;
  int nModeSet = 0;
  bool bPrimaryLost = false;
  std::vector<FakeSurface*> surfaces;
  int nBlits = 0;
  PlatRect blitRect = {0, 0, 0, 0};
  // sound
  bool bAudioFails = false;
  bool bAudioOpen = false, bAudioPlaying = false;
  bool bAudioRealTime = true, bAudioSilent = false;
  std::vector<u8> audio;
  u32 nAudioPos = 0;
  struct Write { u32 offset, bytes; };
  std::vector<Write> writes;
  // notices
  std::string sNotice;
  std::vector<std::string> notices;  // every one shown, in order
};
extern FakePlat fake;
void FakeReset();  // a fresh platform: everything as constructed above
