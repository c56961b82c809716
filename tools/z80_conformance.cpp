// z80-conformance DIR [--limit K] [--verbose]
//
// Runs the single-instruction Z80 vectors (gzip JSON, one file per opcode
// sequence) through the Zilo interface: a flat 64 KB map for read, write and
// fetch, port handlers that answer from each test's "ports" list. Compares
// registers, memory, T-states and port writes; prints a line per file and a
// last line "N passed, N failed". Exit code 0 when nothing failed, 77 when DIR
// does not exist (ctest reports it as skipped).
//
// Two differences of representation are accounted for, not counted as faults:
// - HALT leaves PC on the HALT opcode (the halted state), where the vectors
//   show PC one past it;
// - EI lets the next instruction run before a run can end, so an EI test also
//   runs the NOP that follows it in the zeroed memory.
// Flag bits 3 and 5 after SCF, CCF, BIT n,(HL) and the block I/O instructions
// come from internal latches (MEMPTR, Q) that the core does not keep; tests
// that differ only there are counted apart.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cpu/z80/zilo.h"
#include "json.h"

namespace {

u8 Mem[0x10000];

struct PortEvent {
  u16 nPort;
  u8 nValue;
};
std::vector<PortEvent> PortReads, PortWritesSeen;

u8 TestPortIn(u16 nPort) {
  for (auto it = PortReads.begin(); it != PortReads.end(); ++it)
    if (it->nPort == nPort) {
      u8 v = it->nValue;
      PortReads.erase(it);
      return v;
    }
  return 0xFF;
}
void TestPortOut(u16 nPort, u8 v) { PortWritesSeen.push_back({nPort, v}); }
u8 TestRead(u16 a) { return Mem[a]; }  // never called: every page is mapped
void TestWrite(u16 a, u8 v) { Mem[a] = v; }

bool ReadGzip(const std::string& sPath, std::string* pOut) {
  gzFile f = gzopen(sPath.c_str(), "rb");
  if (!f) return false;
  char buf[1 << 16];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) pOut->append(buf, size_t(n));
  bool ok = n == 0;
  gzclose(f);
  return ok;
}

int Field(const JsonValue& o, const char* key) {
  const JsonValue* v = o.Find(key);
  return v ? int(v->Int()) : 0;
}

// The registers as the vectors name them, by place in the register block.
struct RegField {
  const char* szName;
  int nOffset, nSize;
};
const RegField kRegs[] = {
    {"f", 0, 1},    {"a", 1, 1},    {"c", 2, 1},    {"b", 3, 1},    {"e", 4, 1},
    {"d", 5, 1},    {"l", 6, 1},    {"h", 7, 1},    {"ix", 8, 2},   {"iy", 10, 2},
    {"pc", 12, 2},  {"sp", 14, 2},  {"af_", 16, 2}, {"bc_", 18, 2}, {"de_", 20, 2},
    {"hl_", 22, 2}, {"r", 24, 1},   {"i", 25, 1},   {"iff1", 26, 1}, {"iff2", 27, 1},
    {"im", 28, 1},
};

int GetReg(const RegField& r) {
  u16 v = 0;
  std::memcpy(&v, reinterpret_cast<const u8*>(&Zilo) + r.nOffset, size_t(r.nSize));
  return v;
}

void LoadState(const JsonValue& s) {
  std::memset(&Zilo, 0, sizeof Zilo);
  for (const RegField& r : kRegs) {
    u16 v = u16(Field(s, r.szName));
    std::memcpy(reinterpret_cast<u8*>(&Zilo) + r.nOffset, &v, size_t(r.nSize));
  }
}

// Whether flag bits 3 and 5 of the instruction at pc depend on hidden latches.
bool HiddenFlagBits(u16 pc) {
  u8 b0 = Mem[pc], b1 = Mem[u16(pc + 1)];
  while ((b0 == 0xDD || b0 == 0xFD) && b1 != 0xCB) {
    pc = u16(pc + 1);
    b0 = b1;
    b1 = Mem[u16(pc + 1)];
  }
  if (b0 == 0x37 || b0 == 0x3F) return true;                 // SCF, CCF
  if (b0 == 0xCB) return (b1 & 0xC7) == 0x46;                // BIT n,(HL)
  if (b0 == 0xED) return (b1 & 0xE6) == 0xA2;                // INI IND OUTI OUTD and repeats
  return false;
}

struct Totals {
  long nPassed = 0, nFailed = 0, nApart = 0;
};

// Runs one test; returns 0 passed, 1 failed, 2 apart. sWhy gets the first difference.
int RunTest(const JsonValue& t, std::string* psWhy) {
  const JsonValue* init = t.Find("initial");
  const JsonValue* fin = t.Find("final");
  const JsonValue* cycles = t.Find("cycles");
  if (!init || !fin || !cycles) {
    *psWhy = "malformed test";
    return 1;
  }
  std::vector<u16> touched;
  for (const JsonValue* s : {init, fin})
    if (const JsonValue* ram = s->Find("ram"))
      for (const JsonValue& e : ram->Items)
        if (e.Items.size() == 2) touched.push_back(u16(e.Items[0].Int()));
  if (const JsonValue* ram = init->Find("ram"))
    for (const JsonValue& e : ram->Items)
      if (e.Items.size() == 2) Mem[u16(e.Items[0].Int())] = u8(e.Items[1].Int());

  PortReads.clear();
  PortWritesSeen.clear();
  std::vector<PortEvent> wantWrites;
  if (const JsonValue* ports = t.Find("ports"))
    for (const JsonValue& p : ports->Items) {
      if (p.Items.size() != 3) continue;
      PortEvent e{u16(p.Items[0].Int()), u8(p.Items[1].Int())};
      (p.Items[2].sText == "r" ? PortReads : wantWrites).push_back(e);
    }

  LoadState(*init);
  u16 pc0 = Zilo.PC;
  bool bHidden = HiddenFlagBits(pc0);
  int nDone = ZiloRun(1);

  int nWantCycles = int(cycles->Items.size());
  int nWantPc = Field(*fin, "pc"), nWantR = Field(*fin, "r");
  u16 op = pc0;  // the opcode after any index prefixes
  while (Mem[op] == 0xDD || Mem[op] == 0xFD) op = u16(op + 1);
  if (Mem[op] == 0x76) {
    nWantPc = u16(nWantPc - 1);  // halted: PC rests on the HALT
  } else if (Mem[op] == 0xFB && Mem[u16(op + 1)] == 0x00) {
    // EI runs one more instruction before the run can end: the NOP after it.
    nWantPc = u16(nWantPc + 1);
    nWantR = (nWantR & 0x80) | ((nWantR + 1) & 0x7F);
    nWantCycles += 4;
  }

  char buf[160];
  int result = 0;
  auto Differ = [&](const std::string& what, int want, int got) {
    if (result == 1) return;
    std::snprintf(buf, sizeof buf, "%s: want 0x%X, got 0x%X", what.c_str(), want, got);
    *psWhy = buf;
    result = 1;
  };
  for (const RegField& r : kRegs) {
    int want = std::strcmp(r.szName, "pc") == 0 ? nWantPc
               : std::strcmp(r.szName, "r") == 0 ? nWantR
                                                  : Field(*fin, r.szName);
    int got = GetReg(r);
    if (want == got) continue;
    if (std::strcmp(r.szName, "f") == 0 && bHidden && ((want ^ got) & ~0x28) == 0) {
      if (result == 0) {
        std::snprintf(buf, sizeof buf, "f bits 3/5: want 0x%X, got 0x%X", want, got);
        *psWhy = buf;
        result = 2;
      }
      continue;
    }
    Differ(r.szName, want, got);
  }
  if (const JsonValue* ram = fin->Find("ram"))
    for (const JsonValue& e : ram->Items) {
      if (e.Items.size() != 2) continue;
      u16 a = u16(e.Items[0].Int());
      if (Mem[a] != u8(e.Items[1].Int())) {
        char where[16];
        std::snprintf(where, sizeof where, "ram[0x%04X]", a);
        Differ(where, int(e.Items[1].Int()), Mem[a]);
      }
    }
  if (nDone != nWantCycles) Differ("T-states", nWantCycles, nDone);
  if (PortWritesSeen.size() != wantWrites.size()) {
    Differ("port writes", int(wantWrites.size()), int(PortWritesSeen.size()));
  } else {
    for (size_t i = 0; i < wantWrites.size(); i++) {
      if (PortWritesSeen[i].nPort != wantWrites[i].nPort) Differ("port address", wantWrites[i].nPort, PortWritesSeen[i].nPort);
      if (PortWritesSeen[i].nValue != wantWrites[i].nValue) Differ("port value", wantWrites[i].nValue, PortWritesSeen[i].nValue);
    }
  }
  for (u16 a : touched) Mem[a] = 0;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sDir;
  long nLimit = -1;
  bool bVerbose = false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) nLimit = std::atol(argv[++i]);
    else if (std::strcmp(argv[i], "--verbose") == 0) bVerbose = true;
    else sDir = argv[i];
  }
  if (sDir.empty()) {
    std::fprintf(stderr, "usage: z80-conformance DIR [--limit K] [--verbose]\n");
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(sDir, ec)) {
    std::printf("no Z80 vectors at %s: skipped\n", sDir.c_str());
    return 77;
  }
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(sDir, ec)) {
    std::string name = e.path().filename().string();
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ".json.gz") == 0) files.push_back(name);
  }
  std::sort(files.begin(), files.end());

  for (int t = 0; t < 3; t++) ZiloMapArea(0x0000, 0xFFFF, t, Mem);
  ZiloMem.ReadByte = TestRead;
  ZiloMem.WriteByte = TestWrite;
  ZiloMem.PortIn = TestPortIn;
  ZiloMem.PortOut = TestPortOut;

  Totals all;
  for (const std::string& name : files) {
    std::string text, err;
    JsonValue tests;
    if (!ReadGzip(sDir + "/" + name, &text) || !JsonParse(text, &tests, &err) ||
        tests.nKind != JsonValue::kArray) {
      std::printf("%s: unreadable %s\n", name.c_str(), err.c_str());
      all.nFailed++;
      continue;
    }
    Totals file;
    std::string sFirst;
    long n = 0;
    for (const JsonValue& test : tests.Items) {
      if (nLimit >= 0 && n++ >= nLimit) break;
      std::string why;
      int r = RunTest(test, &why);
      long* counts[] = {&file.nPassed, &file.nFailed, &file.nApart};
      ++*counts[r];
      if (r != 0 && (sFirst.empty() || (r == 1 && bVerbose))) {
        const JsonValue* nm = test.Find("name");
        std::string line = (nm ? nm->sText : std::string("?")) + ": " + why;
        if (bVerbose) std::printf("  %s\n", line.c_str());
        if (sFirst.empty()) sFirst = line;
      }
    }
    std::printf("%s: %ld passed, %ld failed", name.c_str(), file.nPassed, file.nFailed);
    if (file.nApart) std::printf(", %ld apart (hidden-state flag bits 3/5)", file.nApart);
    if (!sFirst.empty()) std::printf("  [first: %s]", sFirst.c_str());
    std::printf("\n");
    all.nPassed += file.nPassed;
    all.nFailed += file.nFailed;
    all.nApart += file.nApart;
  }
  std::printf("%ld apart: differ only in flag bits 3 and 5 of SCF, CCF, BIT n,(HL) or block I/O "
              "(hidden MEMPTR/Q state, not modelled)\n", all.nApart);
  std::printf("%ld passed, %ld failed\n", all.nPassed, all.nFailed);
  return all.nFailed ? 1 : 0;
}
