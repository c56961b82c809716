// m68k-conformance: runs the single-instruction 68000 vectors (.json.bin files)
// on the core through its board interface, a flat 16 MB map plus handlers.
//
//   m68k-conformance DIR [--limit K] [--verbose]
//
// One line per file, then "N passed, N failed" over register and memory
// results of every test. Cycle counts are a figure of their own; the rows
// that the core's timing tables mark Off (and exception entries, which charge
// the core's own table) are counted apart, and the tests whose instruction
// ends in an address error (their transactions show one) have a cycle figure
// of their own too. The exit code is 1 when a test fails or a cycle count
// differs outside the marked rows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cpu/m68k/m68k.h"
#include "cpu/m68k/m68k_core.h"

namespace {

constexpr int kSkip = 77;  // ctest SKIP_RETURN_CODE

struct Reader {
  const u8* p;
  const u8* end;
  bool ok = true;
  u32 U32() {
    if (end - p < 4) { ok = false; p = end; return 0; }
    u32 v = u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
    p += 4;
    return v;
  }
  u16 U16() {
    if (end - p < 2) { ok = false; p = end; return 0; }
    u16 v = u16(p[0] | p[1] << 8);
    p += 2;
    return v;
  }
  u8 U8() {
    if (end - p < 1) { ok = false; return 0; }
    return *p++;
  }
};

struct State {
  u32 reg[19];  // D0-D7, A0-A6, USP, SSP, SR, PC
  u32 prefetch[2];
  std::vector<std::pair<u32, u16>> mem;
};

struct Test {
  std::string name;
  State in, out;
  u32 cycles;
  bool addressError;
};

bool ReadState(Reader& r, State& s) {
  r.U32();
  if (r.U32() != 0x01234567) return false;
  for (u32& v : s.reg) v = r.U32();
  s.prefetch[0] = r.U32();
  s.prefetch[1] = r.U32();
  u32 n = r.U32();
  if (n > 0x100000) return false;
  for (u32 i = 0; i < n && r.ok; i++) {
    u32 a = r.U32();
    s.mem.push_back({a, r.U16()});
  }
  return r.ok;
}

bool ReadTest(Reader& r, Test& t) {
  r.U32();
  if (r.U32() != 0xABC12367) return false;
  r.U32();
  if (r.U32() != 0x89ABCDEF) return false;
  u32 len = r.U32();
  if (len > u32(r.end - r.p)) return false;
  t.name.assign(reinterpret_cast<const char*>(r.p), len);
  r.p += len;
  if (!ReadState(r, t.in) || !ReadState(r, t.out)) return false;
  r.U32();
  if (r.U32() != 0x456789AB) return false;
  t.cycles = r.U32();
  u32 n = r.U32();
  t.addressError = false;
  for (u32 i = 0; i < n && r.ok; i++) {
    u8 kind = r.U8();
    r.U32();
    if (kind == 0) continue;
    for (int k = 0; k < 5; k++) r.U32();
    if (kind == 4 || kind == 5) t.addressError = true;
  }
  return r.ok;
}

u8* ram = nullptr;  // 16 MB, host-order words

void Poke16(u32 a, u16 v) { std::memcpy(ram + (a & 0xFFFFFE), &v, 2); }
u16 Peek16(u32 a) {
  u16 v;
  std::memcpy(&v, ram + (a & 0xFFFFFE), 2);
  return v;
}

// Where the core departs from the 68000 by design: a short branch with
// displacement 0xFF is illegal below the 68020.
bool Departure(u16 op) { return (op & 0xF000) == 0x6000 && (op & 0xFF) == 0xFF; }

// RESET lets the following instruction run before the end-of-run test, so a
// run cannot stop right after it: these tests get a NOP there, which is then
// taken back out of the results.
bool RunsOn(u16 op, u32 sr) { return op == 0x4E70 && (sr & 0x2000); }

struct Totals {
  int passed = 0, failed = 0, departures = 0, cycOk = 0, cycListed = 0, cycBad = 0, aeCycOk = 0, aeCycBad = 0;
};

// Runs one test; returns true when registers and memory match.
bool Run(const Test& t, bool& cyclesOk, bool& listed, std::string& why) {
  for (const auto& [a, v] : t.in.mem) Poke16(a, v);
  const u32 pc0 = t.in.reg[18] - 4;
  Poke16(pc0, u16(t.in.prefetch[0]));
  Poke16(pc0 + 2, u16(t.in.prefetch[1]));
  const bool runsOn = RunsOn(u16(t.in.prefetch[0]), t.in.reg[17]);
  if (runsOn) Poke16(pc0 + 2, 0x4E71);

  M68kOpen(0);
  for (int i = 0; i < 15; i++) M68kLive.nReg[i] = t.in.reg[i];
  const u32 sr = t.in.reg[17];
  const bool s = sr & 0x2000;
  M68kLive.nReg[15] = s ? t.in.reg[16] : t.in.reg[15];
  M68kLive.nUsp = t.in.reg[15];
  M68kLive.nSsp = t.in.reg[16];
  M68kLive.nSr = (sr >> 8) & 0xA7;
  M68kLive.nFlags = (sr & 1 ? M68K_FLAG_C : 0u) | (sr & 2 ? M68K_FLAG_V : 0u) | (sr & 4 ? M68K_FLAG_Z : 0u) |
                    (sr & 8 ? M68K_FLAG_N : 0u);
  M68kLive.nX = (sr >> 4) & 1;
  M68kLive.nIrq = 0;
  M68kSetPc(pc0);
  const int done = M68kRun(0) - (runsOn ? 4 : 0);
  M68kClose();
  M68kOpen(0);  // the block as a state file would hold it
  const M68kRegs r = M68kLive;
  M68kClose();

  const u32 f = r.nFlags;
  const u32 gotSr = r.nSr << 8 | (r.nX & 1) << 4 | (f & M68K_FLAG_N ? 8u : 0u) | (f & M68K_FLAG_Z ? 4u : 0u) |
                    (f & M68K_FLAG_V ? 2u : 0u) | (f & M68K_FLAG_C ? 1u : 0u);
  const bool gotS = r.nSr & 0x20;
  u32 got[19];
  for (int i = 0; i < 15; i++) got[i] = r.nReg[i];
  got[15] = gotS ? r.nUsp : r.nReg[15];
  got[16] = gotS ? r.nReg[15] : r.nSsp;
  got[17] = gotSr;
  // The reference prefetches the next two words, except after STOP.
  got[18] = r.nPc + ((r.nIrq & 0x80) ? 0 : 4) - (runsOn ? 2 : 0);
  static const char* kNames[19] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "A0", "A1",
                                   "A2", "A3", "A4", "A5", "A6", "USP", "SSP", "SR", "PC"};
  bool ok = true;
  char buf[128];
  for (int i = 0; i < 19; i++) {
    // The program counter is a 24-bit address here; the reference keeps 32 bits.
    const u32 mask = i == 18 ? 0xFFFFFF : 0xFFFFFFFF;
    if ((got[i] & mask) != (t.out.reg[i] & mask)) {
      std::snprintf(buf, sizeof buf, " %s=%08X want %08X", kNames[i], got[i], t.out.reg[i]);
      why += buf;
      ok = false;
    }
  }
  for (const auto& [a, v] : t.out.mem) {
    if (runsOn && a == pc0 + 2) continue;
    if (Peek16(a) != v) {
      std::snprintf(buf, sizeof buf, " [%06X]=%04X want %04X", a, Peek16(a), v);
      why += buf;
      ok = false;
    }
  }
  // Clean the touched words for the next test.
  for (const auto& [a, v] : t.in.mem) Poke16(a, 0);
  for (const auto& [a, v] : t.out.mem) Poke16(a, 0);
  Poke16(pc0, 0);
  Poke16(pc0 + 2, 0);

  cyclesOk = u32(done) == t.cycles;
  // An exception entry charges the core's own table: the program counter then
  // holds one of the vectors.
  bool took = false;
  for (u32 v = 2; v < 48 && !took; v++) {
    u32 vec = 0;
    for (const auto& [a, w] : t.in.mem) {
      if (a == 4 * v) vec |= u32(w) << 16;
      if (a == 4 * v + 2) vec |= w;
    }
    took = vec != 0 && (vec & 0xFFFFFF) == r.nPc;
  }
  listed = took || m68k::TimingIsOff(t.in.prefetch[0]);
  if (!cyclesOk) {
    std::snprintf(buf, sizeof buf, " cycles %d want %u", done, t.cycles);
    why += buf;
  }
  return ok;
}

int RunFile(const std::filesystem::path& path, int limit, bool verbose, Totals& all) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return 1;
  std::vector<u8> data;
  u8 chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0) data.insert(data.end(), chunk, chunk + n);
  std::fclose(fp);
  Reader r{data.data(), data.data() + data.size()};
  if (r.U32() != 0x1A3F5D71) {
    std::printf("%s: not a vector file\n", path.filename().c_str());
    return 1;
  }
  const u32 count = r.U32();
  Totals t;
  int shown = 0;
  for (u32 i = 0; i < count && (limit <= 0 || int(i) < limit); i++) {
    Test test;
    if (!ReadTest(r, test)) {
      std::printf("%s: truncated at test %u\n", path.filename().c_str(), i);
      break;
    }
    if (Departure(u16(test.in.prefetch[0]))) {
      t.departures++;
      continue;
    }
    bool cyc = false, listed = false;
    std::string why;
    const bool ok = Run(test, cyc, listed, why);
    (ok ? t.passed : t.failed)++;
    if (test.addressError) (cyc ? t.aeCycOk : t.aeCycBad)++;
    else if (cyc) t.cycOk++;
    else if (listed) t.cycListed++;
    else t.cycBad++;
    if (verbose && (!ok || (!cyc && (!listed || test.addressError))) && shown < 8) {
      std::printf("  %s:%s\n", test.name.c_str(), why.c_str());
      shown++;
    }
  }
  std::printf(
      "%-24s %4d passed %4d failed %4d departures | cycles %4d agree %4d listed %4d differ | address errors %4d agree "
      "%4d differ\n",
      path.filename().c_str(), t.passed, t.failed, t.departures, t.cycOk, t.cycListed, t.cycBad, t.aeCycOk,
      t.aeCycBad);
  all.departures += t.departures;
  all.passed += t.passed;
  all.failed += t.failed;
  all.cycOk += t.cycOk;
  all.cycListed += t.cycListed;
  all.cycBad += t.cycBad;
  all.aeCycOk += t.aeCycOk;
  all.aeCycBad += t.aeCycBad;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int limit = 0;
  bool verbose = false;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) limit = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--verbose")) verbose = true;
    else dir = argv[i];
  }
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
    std::printf("m68k-conformance: no vector folder '%s', skipped\n", dir.c_str());
    return kSkip;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 9 && name.compare(name.size() - 9, 9, ".json.bin") == 0) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::printf("m68k-conformance: no .json.bin files in '%s', skipped\n", dir.c_str());
    return kSkip;
  }

  const auto ramStore = ZeroedArray<u8>(0x1000000);
  ram = ramStore.get();
  if (!ram || M68kInit(1)) return 2;
  M68kOpen(0);
  M68kMapMemory(ram, 0, 0xFFFFFF, M68K_MAP_READ | M68K_MAP_WRITE | M68K_MAP_FETCH);
  M68kClose();

  Totals all;
  for (const auto& f : files) RunFile(f, limit, verbose, all);
  std::printf("cycles: %d agree, %d differ in the listed rows, %d differ elsewhere\n", all.cycOk, all.cycListed,
              all.cycBad);
  std::printf("address-error cycles: %d agree, %d differ\n", all.aeCycOk, all.aeCycBad);
  std::printf("%d tests of designed departures (Bcc.S with displacement 0xFF below the 68020) not run\n",
              all.departures);
  const int nCycleFaults = all.cycBad + all.aeCycBad;
  if (nCycleFaults) std::printf("%d cycle counts differ outside the marked rows\n", nCycleFaults);
  std::printf("%d passed, %d failed\n", all.passed, all.failed);
  M68kExit();
  return all.failed || nCycleFaults ? 1 : 0;
}
