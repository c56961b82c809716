// state.h - save-state files: a 32-byte header and one zlib stream of the
// driver's state areas in scan order (the non-volatile part, then, for a
// whole state, the volatile part).
//
// A load inflates and checks the whole stream before anything reaches the
// machine: a short, long or damaged file, or one with bytes after its
// stream, leaves the machine as it was. Only a regular file is read.
// A save replaces the old file only once the new one is complete.
#pragma once
#include <string>

// StateFileRead results.
enum : int {
  STATE_OK = 0,
  STATE_FAILED = 1,
  STATE_NOT_A_STATE = 2,
  STATE_WRONG_GAME = 3,
  STATE_TOO_OLD = 4,
  STATE_NEEDS_NEWER = 5,
  STATE_CANNOT_OPEN = 6,
  STATE_NOT_A_FILE = 7,  // a folder, FIFO or device
  STATE_DAMAGED = 8,     // too short or too long, or its stream is damaged
};

// 0, or 1 with errno saying why (ENODATA: the game has nothing to save).
int StateFileWrite(const char* szName, bool bAll);
int StateFileRead(const char* szName, bool bAll);
// The automatic state "cfg/NAME.qs": whole when bDrvSaveAll; a failed whole
// load falls back to the non-volatile part. Silent either way.
int AutoState(bool bSave);
// The headline the state dialogs show for a StateFileRead result (null for 0).
const char* StateReadMessage(int nResult);
// The whole message for a failed load: the headline, then the file's name and
// why it was refused.
std::string StateLoadMessage(const char* szName, int nResult);
