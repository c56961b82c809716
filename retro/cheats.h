// cheats.h - cheat codes as writes to the 68000's work RAM, made before every
// frame.
//
// A code is "ADDRESS:VALUE" in hexadecimal, the address as the 68000 sees it:
// "FF1234:05" writes a byte, "FF1234:0105" (three or four digits) a word at an
// even address. A line holds several codes joined by '+'; blanks around them
// are ignored.
#pragma once
#include <string>
#include <vector>

#include "morv.h"

struct RetroCheatWrite {
  u32 nAddress;
  u16 nValue;
  bool bWord;
};

// The writes of a line of codes, for RAM at 68000 addresses nBase to
// nBase + nSize - 1. A code that is malformed or falls outside the RAM is left
// out and added to *pRefused (when given); the others are kept.
std::vector<RetroCheatWrite> RetroCheatParse(const char* szLine, u32 nBase, u32 nSize,
                                             std::vector<std::string>* pRefused);
// Makes the writes into pRam, a block of 16-bit words in host order (68000
// byte a is host byte a XOR 1), which starts at nBase; writes outside
// nBase to nBase + nSize - 1 are skipped.
void RetroCheatApply(const std::vector<RetroCheatWrite>& Writes, u8* pRam, u32 nBase, u32 nSize);
