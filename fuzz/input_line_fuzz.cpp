// The per-game file's input lines: any text after "input" is parsed into the
// bindings, which are then evaluated, written and shown.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "input.h"

namespace {

u8 Bytes[4];
const MorvInputDesc kInputs[] = {
    {"P1 Coin", INPUT_CONTROL, &Bytes[0], "p1 coin"},
    {"P1 Paddle", INPUT_ANALOG, &Bytes[1], "p1 x-axis"},
    {"Dip A", INPUT_SETTING, &Bytes[2], "dip"},
    {"P2 Wheel", INPUT_ANALOG, &Bytes[3], "p2 y-axis"},
};

int Info(MorvInputDesc* pDesc, u32 i) {
  if (i >= 4) return 1;
  if (pDesc) *pDesc = kInputs[i];
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* pData, size_t nSize) {
  InputBindingsCreate(Info);
  // Several lines in one input: the file is read line by line.
  std::string s(reinterpret_cast<const char*>(pData), nSize);
  size_t nPos = 0;
  while (nPos <= s.size()) {
    size_t nEnd = s.find('\n', nPos);
    if (nEnd == std::string::npos) nEnd = s.size();
    InputFileLine(s.substr(nPos, nEnd - nPos).c_str());
    nPos = nEnd + 1;
  }
  InputBindingsDefault();
  for (int i = 0; i < 4; i++) {
    InputPoll();
    InputSliders();
  }
  for (u32 i = 0; i < nInputCount; i++) {
    InputSourceLabel(&pInputBinding[i]);
    // What is written must read back to the same binding.
    InputBinding b = pInputBinding[i];
    std::string text = InputSourceText(&b);
    InputBinding c = b;
    InputSourceParse(&c, text.c_str());
    if (std::strcmp(InputSourceText(&c), text.c_str()) != 0) __builtin_trap();
  }
  static std::FILE* pNull = std::fopen("/dev/null", "w");
  if (pNull) InputFileWrite(pNull);
  InputBindingsFree();
  return 0;
}
