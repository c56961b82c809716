// The registration list: fills the dispatch table in the opcode's own bit
// pattern, one line (or one family) per row of the opcode map.
#include <bitset>
#include <cassert>
#include <string>
#include <string_view>

#include "cpu/m68k/m68k_ops.h"

namespace m68k {

// Indexed directly by the 16-bit opcode word. While the table is being built, a null slot means
// the word is still unclaimed; BuildTable ends by replacing the nulls with Illegal, so the run
// loop can call through any slot without a test. BuildTable therefore has to run before the first
// instruction is dispatched.
Handler table[0x10000];

namespace {

// The opcode words whose handler charges a count marked Off.
std::bitset<0x10000> timingOff;

// A pattern is 16 characters of 0, 1 and free bits (any other letter), spaces
// ignored; "eeeeee" is the mode/register field of a source, "EEEEEE" the
// register/mode field of a MOVE destination.
struct Pattern {
  // nFixed has a bit set where the pattern spells 0 or 1, nValue only where it spells 1. "1010
  // xxxx xxxx xxxx" gives nFixed 0xF000 and nValue 0xA000, and so covers 4096 words.
  u16 nValue = 0, nFixed = 0;
};

// Indexed by addressing mode, so the order must agree with the mode constants such as An and Imm.
// The last five entries share mode field 111 and differ in the register field, which leaves them
// no free bits.
constexpr const char* kModeBits[kModes] = {"000rrr", "001rrr", "010rrr", "011rrr", "100rrr", "101rrr",
                                           "110rrr", "111000", "111001", "111010", "111011", "111100"};

// src and dst are mode indexes; -1 leaves the placeholder alone, and its letters then count as
// free bits. "0001 EEEEEE eeeeee" with src 0 and dst 2 becomes 0001 rrr 010 000 rrr, that is
// nValue 0x1080 and nFixed 0xF1F8.
Pattern Parse(const char* pat, int src, int dst) {
  char bits[17];
  int n = 0;
  for (const char* p = pat; *p && n < 16; p++) {
    if (*p == ' ') continue;
    bits[n++] = *p;
  }
  bits[n] = 0;
  // The inserted mode bits contain neither e nor E, so a field that has been replaced cannot match
  // again as the window moves on.
  for (int i = 0; i + 6 <= n; i++) {
    if (src >= 0 && std::string_view(bits + i, 6) == "eeeeee") {
      std::memcpy(bits + i, kModeBits[src], 6);
    } else if (dst >= 0 && std::string_view(bits + i, 6) == "EEEEEE") {
      // A MOVE destination holds the register before the mode, so the two halves go in swapped:
      // "111001" is written as "001111".
      std::memcpy(bits + i, kModeBits[dst] + 3, 3);
      std::memcpy(bits + i + 3, kModeBits[dst], 3);
    }
  }
  Pattern r;
  // All 16 positions are read whatever n reached, so a pattern must spell 16 characters besides
  // its spaces.
  for (int i = 0; i < 16; i++) {
    const u16 bit = u16(0x8000 >> i);
    if (bits[i] == '0' || bits[i] == '1') r.nFixed |= bit;
    if (bits[i] == '1') r.nValue |= bit;
  }
  return r;
}

// Calls f with every opcode word that matches p.
template <typename F>
void ForEachWord(const Pattern& p, F f) {
  const u16 nFree = u16(~p.nFixed);
  // Walk every combination of the free bits.
  u16 sub = 0;
  // The test comes last so that a pattern with no free bits still yields its single word.
  do {
    f(u16(p.nValue | sub));
    // Subtracting nFree lets the carry ripple across the fixed bits, which counts upwards in the
    // free bits alone. With nFree 0x0005, sub runs 0, 1, 4, 5 and then returns to 0, which ends
    // the loop.
    sub = u16((sub - nFree) & nFree);
  } while (sub != 0);
}

int EnterWords(Handler* tbl, const Pattern& p, Handler h, bool bOver) {
  int nBroken = 0;
  ForEachWord(p, [&](u16 w) {
    // Counts a word that is already taken when bOver is false, or still empty when bOver is true.
    // An overlap must therefore be registered after the wider pattern it cuts into.
    nBroken += (tbl[w] != nullptr) != bOver;
    tbl[w] = h;
  });
  assert(nBroken == 0 && "an opcode word entered twice outside the declared overlaps");
  return nBroken;
}

}  // namespace

// Works on the caller's own table of 0x10000 entries, whose unclaimed slots must be null. It
// leaves the Off marks untouched and returns the number of words that broke the overlap rule.
int Enter(Handler* tbl, const char* pat, Handler h, bool bOver, int src, int dst) {
  return EnterWords(tbl, Parse(pat, src, dst), h, bOver);
}

// The mask keeps the index inside the bitset. Words that only received Illegal as the final filler
// were never marked and give false.
bool TimingIsOff(u32 op) { return timingOff[op & 0xFFFF]; }

namespace {

// A handler with the Off mark of the timing-table count it charges: a family
// whose table marks a count Off registers with that count.
struct Op {
  Handler h;
  bool bOff = false;
  // Left implicit so that a bare handler address can be passed to Reg or returned from a make
  // lambda; it then counts as not Off.
  Op(Handler f) : h(f) {}
  Op(Handler f, Cycles c) : h(f), bOff(c.bOff) {}
};

void Register(const char* pat, const Op& op, bool bOver, int src, int dst) {
  const Pattern p = Parse(pat, src, dst);
  EnterWords(table, p, op.h, bOver);
  // Assigns the mark instead of merging it, so a narrower pattern that takes over a word also
  // replaces the mark left by the wider one.
  ForEachWord(p, [&](u16 w) { timingOff[w] = op.bOff; });
}

void Reg(const char* pat, const Op& op, int src = -1, int dst = -1) { Register(pat, op, false, src, dst); }

// For the overlaps the opcode map has: a narrower pattern that takes over
// some of the words of a wider one registered before it.
void RegOver(const char* pat, const Op& op) { Register(pat, op, true, -1, -1); }

template <int... I, typename F>
void ForEach(std::integer_sequence<int, I...>, F f) {
  (f.template operator()<I>(), ...);
}

// Registers make<M>() for every mode M in the set.
template <u32 Modes, typename F>
void RegEa(const char* pat, F make) {
  ForEach(std::make_integer_sequence<int, kModes>{}, [&]<int M>() {
    // The test is made at compile time, so a handler is not instantiated for a mode outside the
    // set.
    if constexpr ((Modes & (1u << M)) != 0) Reg(pat, make.template operator()<M>(), M);
  });
}

constexpr int kSizes[3] = {1, 2, 4};
// The fourth code, "11", is not a size here; the opcode map uses it for other instructions in the
// same rows, such as MoveFromSr beside UnaryOp.
constexpr const char* kSizeBits[3] = {"00", "01", "10"};

// The pattern with the first occurrence of what (same length) replaced.
std::string Fill(const char* pat, const char* what, const char* with) {
  std::string s(pat);
  const size_t at = s.find(what);
  if (at != std::string::npos) {
    for (size_t i = 0; what[i] && with[i]; i++) s[at + i] = with[i];
  }
  return s;
}

// A pattern with "ss" replaced by the standard size field.
std::string Sized(const char* pat, int i) { return Fill(pat, "ss", kSizeBits[i]); }

template <u32 Modes, typename F>
void RegSized(const char* pat, F make) {
  ForEach(std::make_integer_sequence<int, 3>{}, [&]<int I>() {
    constexpr int S = kSizes[I];
    // Address registers are never byte operands.
    constexpr u32 kModesOfSize = S == 1 ? Modes & ~(1u << An) : Modes;
    // The temporary string lives until the whole call has finished, so the pointer from c_str()
    // stays valid throughout the registration.
    RegEa<kModesOfSize>(Sized(pat, I).c_str(), [&]<int M>() { return make.template operator()<S, M>(); });
  });
}

template <int O, u32 SrcModes>
void RegAlu(const char* toD, const char* toEa, const char* toA) {
  RegSized<SrcModes>(toD, []<int S, int M>() { return Op(&AluToD<O, S, M>, At<S, M>(kAluToDTimes<O>)); });
  // Register modes must stay out of kMemAlt, because modes 000 and 001 of these rows belong to the
  // ExtArith and Exg patterns. Compare has no such form, which is why its toEa may be null.
  if constexpr (O != kCmp) RegSized<kMemAlt>(toEa, []<int S, int M>() { return &AluToEa<O, S, M>; });
  if constexpr (O == kAdd || O == kSub || O == kCmp) {
    // Only add, subtract and compare reach this, so the others may pass a null toA. The single s
    // picks the size: "1001 rrrs 11" becomes "1001 rrr0 11" for words and "1001 rrr1 11" for
    // longs.
    const std::string w = Fill(toA, "s", "0"), l = Fill(toA, "s", "1");
    RegEa<kAll>(w.c_str(), []<int M>() { return &AluToA<O, 2, M>; });
    RegEa<kAll>(l.c_str(), []<int M>() { return &AluToA<O, 4, M>; });
  }
}

// ADDX and SUBX in three sizes; ABCD and SBCD bytes only.
template <int O>
void RegExt(const char* reg, const char* mem) {
  ForEach(std::make_integer_sequence<int, 3>{}, [&]<int I>() {
    constexpr int S = kSizes[I];
    if constexpr (O == kAddX || O == kSubX) {
      Reg(Sized(reg, I).c_str(), &ExtArith<O, S, false>);
      Reg(Sized(mem, I).c_str(), &ExtArith<O, S, true>);
    } else if constexpr (S == 1) {
      // The decimal patterns have no size field to fill in, so they are entered on the byte pass
      // alone; entering them on each pass would trip the double-entry assertion.
      Reg(reg, &ExtArith<O, S, false>);
      Reg(mem, &ExtArith<O, S, true>);
    }
  });
}

template <int Cc>
void RegCond() {
  // Spells the condition as four binary digits after 0101: Cc 6 gives "01010110".
  const std::string cc = std::string("0101") + char('0' + ((Cc >> 3) & 1)) + char('0' + ((Cc >> 2) & 1)) +
                         char('0' + ((Cc >> 1) & 1)) + char('0' + (Cc & 1));
  RegEa<kDataAlt>((cc + "11eeeeee").c_str(), []<int M>() { return &Scc<Cc, M>; });
  // This is mode 001 of the Scc row above, so kDataAlt must not include An.
  Reg((cc + "11001rrr").c_str(), &Dbcc<Cc>);
  if constexpr (Cc != 1) {  // BSR sits where "branch never" would be
    const std::string b = "0110" + cc.substr(4);
    Reg((b + "xxxxxxxx").c_str(), &Bcc8<Cc>);
    // The 8-bit form has just claimed all 256 displacement values; 0x00 and 0xFF are then handed
    // to the longer forms. RegOver expects the words to be taken already, so the order matters.
    RegOver((b + "00000000").c_str(), &Bcc16<Cc>);
    RegOver((b + "11111111").c_str(), &Bcc32<Cc>);
  }
}

template <int T, bool Left>
void RegShift() {
  const char dir = Left ? '1' : '0';
  const char t1 = char('0' + (T >> 1)), t0 = char('0' + (T & 1));
  ForEach(std::make_integer_sequence<int, 3>{}, [&]<int I>() {
    constexpr int S = kSizes[I];
    std::string imm = std::string("1110ccc") + dir + kSizeBits[I] + "0" + t1 + t0 + "rrr";
    std::string reg = std::string("1110ccc") + dir + kSizeBits[I] + "1" + t1 + t0 + "rrr";
    Reg(imm.c_str(), &ShiftReg<T, Left, S, false>);
    Reg(reg.c_str(), &ShiftReg<T, Left, S, true>);
  });
  // The memory form has 11 in the size field, which the register forms do not use, and carries the
  // type in bits 10 and 9. Type 3 with Left false starts at 0xE6C0.
  const std::string mem = std::string("11100") + t1 + t0 + dir + "11eeeeee";
  RegEa<kMemAlt>(mem.c_str(), []<int M>() { return &ShiftMem<T, Left, M>; });
}

template <int B>
void RegBit() {
  const std::string t = std::string(1, char('0' + (B >> 1))) + char('0' + (B & 1));
  constexpr u32 kDst = B == kBtst ? kData : kDataAlt;
  RegEa<kDst>(("0000rrr1" + t + "eeeeee").c_str(), []<int M>() { return &BitOp<B, true, M>; });
  // The immediate mode is removed for this form even where kDst is the wider set used by kBtst.
  RegEa<kDst & ~(1u << Imm)>(("00001000" + t + "eeeeee").c_str(), []<int M>() { return &BitOp<B, false, M>; });
}

template <bool ToMem>
void RegMovem() {
  // Storing adds predecrement to the control modes and loading adds postincrement. Bit 10 of the
  // opcode holds the direction and bit 6 the size.
  constexpr u32 kToMem = kCtrlAlt | 1u << Pd;
  constexpr u32 kToReg = kCtrl | 1u << Pi;
  const char* w = ToMem ? "0100100010eeeeee" : "0100110010eeeeee";
  const char* l = ToMem ? "0100100011eeeeee" : "0100110011eeeeee";
  RegEa<ToMem ? kToMem : kToReg>(w, []<int M>() { return &Movem<ToMem, 2, M>; });
  RegEa<ToMem ? kToMem : kToReg>(l, []<int M>() { return &Movem<ToMem, 4, M>; });
}

template <int S>
void RegMove(const char* pat) {
  ForEach(std::make_integer_sequence<int, kModes>{}, [&]<int Src>() {
    if constexpr (S != 1 || Src != An) {  // no byte moves from An
      // Destinations stop at mode 8, "111001"; the PC-relative and immediate modes can only be
      // sources.
      ForEach(std::make_integer_sequence<int, 9>{}, [&]<int Dst>() {
        if constexpr (Dst != An) Reg(pat, Op(&Move<S, Src, Dst>, kMoveTime<S, Src, Dst>), Src, Dst);
        else if constexpr (S != 1) Reg(pat, Op(&Movea<S, Src>, kMoveTime<S, Src, Dst>), Src, Dst);
      });
    }
  });
}

}  // namespace

void BuildTable() {
  static bool bBuilt = false;
  if (bBuilt) return;
  bBuilt = true;
  // EnterWords reads null as unclaimed, so the table must be empty before the first registration.
  for (Handler& h : table) h = nullptr;
  Reg("1010 xxxx xxxx xxxx", LineA);
  Reg("1111 xxxx xxxx xxxx", LineF);

  // Immediate operations, bit operations, MOVEP
  RegSized<kDataAlt>("0000 0000 ss eeeeee", []<int S, int M>() { return &AluImm<kOr, S, M>; });
  RegSized<kDataAlt>("0000 0010 ss eeeeee", []<int S, int M>() { return &AluImm<kAnd, S, M>; });
  RegSized<kDataAlt>("0000 0100 ss eeeeee", []<int S, int M>() { return &AluImm<kSub, S, M>; });
  RegSized<kDataAlt>("0000 0110 ss eeeeee", []<int S, int M>() { return &AluImm<kAdd, S, M>; });
  RegSized<kDataAlt>("0000 1010 ss eeeeee", []<int S, int M>() { return &AluImm<kEor, S, M>; });
  RegSized<kDataAlt>("0000 1100 ss eeeeee", []<int S, int M>() { return &AluImm<kCmp, S, M>; });
  // These words, such as 0x003C, are the immediate mode used as a destination, which kDataAlt must
  // therefore exclude from the rows above.
  Reg("0000 0000 0011 1100", &LogicToSr<kOr, false>);
  Reg("0000 0000 0111 1100", &LogicToSr<kOr, true>);
  Reg("0000 0010 0011 1100", &LogicToSr<kAnd, false>);
  Reg("0000 0010 0111 1100", &LogicToSr<kAnd, true>);
  Reg("0000 1010 0011 1100", &LogicToSr<kEor, false>);
  Reg("0000 1010 0111 1100", &LogicToSr<kEor, true>);
  RegBit<kBtst>();
  RegBit<kBchg>();
  RegBit<kBclr>();
  RegBit<kBset>();
  // MOVEP occupies mode 001 of the bit operations that take their bit number from a register.
  Reg("0000 rrr1 0000 1rrr", &Movep<0>);
  Reg("0000 rrr1 0100 1rrr", &Movep<1>);
  Reg("0000 rrr1 1000 1rrr", &Movep<2>);
  Reg("0000 rrr1 1100 1rrr", &Movep<3>);

  // MOVE, MOVEA
  RegMove<1>("0001 EEEEEE eeeeee");
  // MOVE has its own size code, 01 byte, 11 word and 10 long, so the sizes are written into the
  // patterns and kSizeBits is not used.
  RegMove<4>("0010 EEEEEE eeeeee");
  RegMove<2>("0011 EEEEEE eeeeee");

  // Miscellaneous
  RegSized<kDataAlt>("0100 0000 ss eeeeee", []<int S, int M>() { return &UnaryOp<kNegX, S, M>; });
  RegSized<kDataAlt>("0100 0010 ss eeeeee", []<int S, int M>() { return &UnaryOp<kClr, S, M>; });
  RegSized<kDataAlt>("0100 0100 ss eeeeee", []<int S, int M>() { return &UnaryOp<kNeg, S, M>; });
  RegSized<kDataAlt>("0100 0110 ss eeeeee", []<int S, int M>() { return &UnaryOp<kNot, S, M>; });
  RegEa<kDataAlt>("0100 0000 11 eeeeee", []<int M>() { return &MoveFromSr<false, M>; });
  RegEa<kDataAlt>("0100 0010 11 eeeeee", []<int M>() { return &MoveFromSr<true, M>; });
  RegEa<kData>("0100 0100 11 eeeeee", []<int M>() { return &MoveToCcr<M>; });
  RegEa<kData>("0100 0110 11 eeeeee", []<int M>() { return &MoveToSr<M>; });
  RegEa<kData>("0100 rrr1 10 eeeeee", []<int M>() { return &Chk<M>; });
  RegEa<kCtrl>("0100 rrr1 11 eeeeee", []<int M>() { return Op(&Lea<M>, kLeaCycles[M]); });
  RegEa<kDataAlt>("0100 1000 00 eeeeee", []<int M>() { return &Nbcd<M>; });
  RegEa<kCtrl>("0100 1000 01 eeeeee", []<int M>() { return &Pea<M>; });
  RegMovem<true>();
  RegMovem<false>();
  Reg("0100 1000 0100 0rrr", &Swap);
  Reg("0100 1000 1000 0rrr", &Ext<2>);
  Reg("0100 1000 1100 0rrr", &Ext<4>);
  RegSized<kDataAlt>("0100 1010 ss eeeeee", []<int S, int M>() { return &Tst<S, M>; });
  RegEa<kDataAlt>("0100 1010 11 eeeeee", []<int M>() { return Op(&Tas<M>, kTasCycles[M]); });
  // The word 0x4AFC is the immediate mode of the TAS row. Entering it explicitly makes the
  // assertion catch any other pattern that claims it.
  Reg("0100 1010 1111 1100", Illegal);
  Reg("0100 1110 0100 xxxx", &Trap);
  Reg("0100 1110 0101 0rrr", &Link);
  Reg("0100 1110 0101 1rrr", &Unlk);
  Reg("0100 1110 0110 0rrr", &MoveUsp<true>);
  Reg("0100 1110 0110 1rrr", &MoveUsp<false>);
  Reg("0100 1110 0111 0000", Op(&Reset, kResetCycles));
  Reg("0100 1110 0111 0001", &Nop);
  Reg("0100 1110 0111 0010", &Stop);
  Reg("0100 1110 0111 0011", &Rte);
  Reg("0100 1110 0111 0100", &Rtd);
  Reg("0100 1110 0111 0101", &Rts);
  Reg("0100 1110 0111 0110", &Trapv);
  Reg("0100 1110 0111 0111", &Rtr);
  Reg("0100 1110 0111 1010", &Movec<false>);
  Reg("0100 1110 0111 1011", &Movec<true>);
  RegEa<kCtrl>("0100 1110 10 eeeeee", []<int M>() { return Op(&Jsr<M>, kJsrCycles[M]); });
  RegEa<kCtrl>("0100 1110 11 eeeeee", []<int M>() { return Op(&Jmp<M>, kJmpCycles[M]); });

  // ADDQ, SUBQ, Scc, DBcc; Bcc, BSR; MOVEQ
  RegSized<kAlt>("0101 ddd0 ss eeeeee", []<int S, int M>() { return &AluQuick<kAdd, S, M>; });
  RegSized<kAlt>("0101 ddd1 ss eeeeee", []<int S, int M>() { return &AluQuick<kSub, S, M>; });
  ForEach(std::make_integer_sequence<int, 16>{}, []<int Cc>() { RegCond<Cc>(); });
  // RegCond skips condition 1 for branches, which leaves 0x6100 to 0x61FF free for this.
  Reg("0110 0001 xxxx xxxx", &Bsr<1>);
  RegOver("0110 0001 0000 0000", &Bsr<2>);
  RegOver("0110 0001 1111 1111", &Bsr<4>);
  Reg("0111 xxxx xxxx xxxx", &Moveq);

  // OR, DIVU, DIVS, SBCD
  RegAlu<kOr, kData>("1000 rrr0 ss eeeeee", "1000 rrr1 ss eeeeee", nullptr);
  RegEa<kData>("1000 rrr0 11 eeeeee", []<int M>() { return Op(&Div<false, M>, kDivCycles[0][M]); });
  RegEa<kData>("1000 rrr1 11 eeeeee", []<int M>() { return Op(&Div<true, M>, kDivCycles[1][M]); });
  RegExt<kSbcd>("1000 xxx1 0000 0yyy", "1000 xxx1 0000 1yyy");

  // SUB, SUBA, SUBX
  RegAlu<kSub, kAll>("1001 rrr0 ss eeeeee", "1001 rrr1 ss eeeeee", "1001 rrrs 11 eeeeee");
  RegExt<kSubX>("1001 xxx1 ss00 0yyy", "1001 xxx1 ss00 1yyy");

  // CMP, CMPA, EOR, CMPM
  RegAlu<kCmp, kAll>("1011 rrr0 ss eeeeee", nullptr, "1011 rrrs 11 eeeeee");
  // EOR takes the half of the compare row with bit 8 set; its mode 001 is left for CMPM below.
  RegSized<kDataAlt>("1011 rrr1 ss eeeeee", []<int S, int M>() { return &AluToEa<kEor, S, M>; });
  Reg("1011 xxx1 0000 1yyy", &Cmpm<1>);
  Reg("1011 xxx1 0100 1yyy", &Cmpm<2>);
  Reg("1011 xxx1 1000 1yyy", &Cmpm<4>);

  // AND, MULU, MULS, ABCD, EXG
  RegAlu<kAnd, kData>("1100 rrr0 ss eeeeee", "1100 rrr1 ss eeeeee", nullptr);
  RegEa<kData>("1100 rrr0 11 eeeeee", []<int M>() { return Op(&Mul<false, M>, kMulCycles[M]); });
  RegEa<kData>("1100 rrr1 11 eeeeee", []<int M>() { return Op(&Mul<true, M>, kMulCycles[M]); });
  RegExt<kAbcd>("1100 xxx1 0000 0yyy", "1100 xxx1 0000 1yyy");
  Reg("1100 xxx1 0100 0yyy", &Exg<0>);
  Reg("1100 xxx1 0100 1yyy", &Exg<1>);
  Reg("1100 xxx1 1000 1yyy", &Exg<2>);

  // ADD, ADDA, ADDX
  RegAlu<kAdd, kAll>("1101 rrr0 ss eeeeee", "1101 rrr1 ss eeeeee", "1101 rrrs 11 eeeeee");
  RegExt<kAddX>("1101 xxx1 ss00 0yyy", "1101 xxx1 ss00 1yyy");

  // Shifts and rotates
  RegShift<kAs, false>();
  RegShift<kAs, true>();
  RegShift<kLs, false>();
  RegShift<kLs, true>();
  RegShift<kRox, false>();
  RegShift<kRox, true>();
  RegShift<kRo, false>();
  RegShift<kRo, true>();

  // This has to come last: once a gap holds Illegal, EnterWords would take the word as claimed.
  for (Handler& h : table) {
    if (!h) h = Illegal;
  }
}

}  // namespace m68k
