// z80-conformance DIR [--limit K] [--verbose]
//
// Runs the single-instruction Z80 vectors (gzip JSON, one file per opcode
// sequence) through the Zilo interface: a flat 64 KB map for read, write and
// fetch, port handlers that answer from each test's "ports" list. Compares
// registers (with the hidden MEMPTR and Q), memory, T-states and port
// writes; prints a line per file and a last line "N passed, N failed" over
// every test. Exit code 0 when nothing failed, 77 when DIR does not exist
// (ctest reports it as skipped).
//
// Two differences of representation are accounted for, not counted as faults:
// - HALT leaves PC on the HALT opcode (the halted state), where the vectors
//   show PC one past it;
// - EI lets the next instruction run before a run can end, so an EI test also
//   runs the NOP that follows it in the zeroed memory (which sets Q to 0).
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

// The registers as the vectors name them, by their place in the register
// block or, for MEMPTR ("wz") and Q, in the latches beside it.
struct RegField {
  const char* szName;
  void* pPlace;
  int nSize;
};
u8* const kBlock = reinterpret_cast<u8*>(&Zilo);
const RegField kRegs[] = {
    {"f", kBlock + 0, 1},      {"a", kBlock + 1, 1},      {"c", kBlock + 2, 1},
    {"b", kBlock + 3, 1},      {"e", kBlock + 4, 1},      {"d", kBlock + 5, 1},
    {"l", kBlock + 6, 1},      {"h", kBlock + 7, 1},      {"ix", kBlock + 8, 2},
    {"iy", kBlock + 10, 2},    {"pc", kBlock + 12, 2},    {"sp", kBlock + 14, 2},
    {"af_", kBlock + 16, 2},   {"bc_", kBlock + 18, 2},   {"de_", kBlock + 20, 2},
    {"hl_", kBlock + 22, 2},   {"r", kBlock + 24, 1},     {"i", kBlock + 25, 1},
    {"iff1", kBlock + 26, 1},  {"iff2", kBlock + 27, 1},  {"im", kBlock + 28, 1},
    {"wz", &nZiloMemPtr, 2},   {"q", &nZiloQ, 1},
};

int GetReg(const RegField& r) {
  u16 v = 0;
  std::memcpy(&v, r.pPlace, size_t(r.nSize));
  return v;
}

void LoadState(const JsonValue& s) {
  std::memset(&Zilo, 0, sizeof Zilo);
  for (const RegField& r : kRegs) {
    u16 v = u16(Field(s, r.szName));
    std::memcpy(r.pPlace, &v, size_t(r.nSize));
  }
}

struct Totals {
  long nPassed = 0, nFailed = 0;
};

// Runs one test; returns 0 passed, 1 failed. sWhy gets the first difference.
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
  int nDone = ZiloRun(1);

  int nWantCycles = int(cycles->Items.size());
  int nWantPc = Field(*fin, "pc"), nWantR = Field(*fin, "r"), nWantQ = Field(*fin, "q");
  u16 op = pc0;  // the opcode after any index prefixes
  while (Mem[op] == 0xDD || Mem[op] == 0xFD) op = u16(op + 1);
  if (Mem[op] == 0x76) {
    nWantPc = u16(nWantPc - 1);  // halted: PC rests on the HALT
  } else if (Mem[op] == 0xFB && Mem[u16(op + 1)] == 0x00) {
    // EI runs one more instruction before the run can end: the NOP after it.
    nWantPc = u16(nWantPc + 1);
    nWantR = (nWantR & 0x80) | ((nWantR + 1) & 0x7F);
    nWantQ = 0;
    nWantCycles += 4;
  }

  char buf[160];
  int result = 0;
  auto Differ = [&](const std::string& what, int want, int got) {
    if (result) return;
    std::snprintf(buf, sizeof buf, "%s: want 0x%X, got 0x%X", what.c_str(), want, got);
    *psWhy = buf;
    result = 1;
  };
  for (const RegField& r : kRegs) {
    int want = std::strcmp(r.szName, "pc") == 0 ? nWantPc
               : std::strcmp(r.szName, "r") == 0 ? nWantR
               : std::strcmp(r.szName, "q") == 0 ? nWantQ
                                                  : Field(*fin, r.szName);
    int got = GetReg(r);
    if (want != got) Differ(r.szName, want, got);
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
      ++*(r == 0 ? &file.nPassed : &file.nFailed);
      if (r != 0 && (sFirst.empty() || bVerbose)) {
        const JsonValue* nm = test.Find("name");
        std::string line = (nm ? nm->sText : std::string("?")) + ": " + why;
        if (bVerbose) std::printf("  %s\n", line.c_str());
        if (sFirst.empty()) sFirst = line;
      }
    }
    std::printf("%s: %ld passed, %ld failed", name.c_str(), file.nPassed, file.nFailed);
    if (!sFirst.empty()) std::printf("  [first: %s]", sFirst.c_str());
    std::printf("\n");
    all.nPassed += file.nPassed;
    all.nFailed += file.nFailed;
  }
  std::printf("%ld passed, %ld failed\n", all.nPassed, all.nFailed);
  return all.nFailed ? 1 : 0;
}
