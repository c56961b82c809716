// Cheat codes as RAM writes.
#include "cheats.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) a++;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) b--;
  return s.substr(a, b - a);
}

// A hexadecimal number of 1 to nMaxDigits digits, without a sign or prefix.
bool Hex(const std::string& s, size_t nMaxDigits, u32* pn) {
  // Callers pass nMaxDigits of at most 8, so the result fits a u32.
  if (s.empty() || s.size() > nMaxDigits) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  *pn = static_cast<u32>(std::strtoul(s.c_str(), nullptr, 16));
  return true;
}

// Compares the offset and the room left, so nBase + nSize is never summed and cannot wrap. With
// nBase 0xFF0000 and nSize 0x10000, address 0xFFFFFF leaves 1 byte: a byte write fits, a word does
// not.
bool Inside(const RetroCheatWrite& w, u32 nBase, u32 nSize) {
  const u32 nLen = w.bWord ? 2 : 1;
  return w.nAddress >= nBase && w.nAddress - nBase <= nSize && nSize - (w.nAddress - nBase) >= nLen;
}

}  // namespace

std::vector<RetroCheatWrite> RetroCheatParse(const char* szLine, u32 nBase, u32 nSize,
                                             std::vector<std::string>* pRefused) {
  std::vector<RetroCheatWrite> v;
  const std::string sLine = szLine ? Trim(szLine) : "";
  for (size_t nAt = 0; nAt < sLine.size();) {
    size_t nEnd = sLine.find('+', nAt);
    if (nEnd == std::string::npos) nEnd = sLine.size();
    const std::string sCode = Trim(sLine.substr(nAt, nEnd - nAt));
    // An empty piece between two '+' has no colon and is refused; a single '+' ending the line
    // just ends the loop.
    nAt = nEnd + 1;
    const size_t nColon = sCode.find(':');
    RetroCheatWrite w{};
    u32 nValue = 0;
    bool bOk = nColon != std::string::npos && Hex(sCode.substr(0, nColon), 8, &w.nAddress);
    if (bOk) {
      const std::string sValue = sCode.substr(nColon + 1);
      bOk = Hex(sValue, 4, &nValue);
      // The digit count, not the value, sets the width: "05" is a byte, "0005" a word.
      w.bWord = sValue.size() > 2;
      w.nValue = static_cast<u16>(nValue);
    }
    if (bOk && (!Inside(w, nBase, nSize) || (w.bWord && (w.nAddress & 1)))) bOk = false;
    if (bOk) v.push_back(w);
    else if (pRefused) pRefused->push_back(sCode);
  }
  return v;
}

void RetroCheatApply(const std::vector<RetroCheatWrite>& Writes, u8* pRam, u32 nBase, u32 nSize) {
  if (!pRam) return;
  for (const RetroCheatWrite& w : Writes) {
    // Tested again because the caller gives the bounds anew, apart from those used in parsing.
    if (!Inside(w, nBase, nSize)) continue;
    const u32 nOffset = w.nAddress - nBase;
    if (w.bWord) {
      std::memcpy(pRam + nOffset, &w.nValue, 2);  // the word in host order
    } else {
      // Address 0xFF1234 with nBase 0xFF0000 gives offset 0x1234, stored at host byte 0x1235.
      pRam[nOffset ^ 1] = static_cast<u8>(w.nValue);
    }
  }
}
