// The YM2151 as the chip computes it: one round over the 32 operator slots per
// chip sample (clock / 64), with the chip's own tables, modulation links,
// envelope counter, LFO, noise, output timing and floating-point DAC.
//
// At the chip's own rate one output sample is one round, and the output is the
// chip's sample for sample. At another output rate the operators' phase steps
// are scaled to the output rate when the chip is made (so pitch is exact), and
// the round-clocked parts (envelopes, LFO, noise, timers) run as many rounds as
// have passed at the chip's rate before each output sample.
#include "sound/ym2151.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "sound/ym2151_tables.h"

namespace {

using namespace ym2151;

// Envelope phases.
enum : u8 { kAttack, kDecay, kSustain, kRelease };

// Shared ROMs, built once: log-sine (12 bits) and exponent (11 bits) entries,
// and the PM offsets by 7-bit magnitude and PMS.
u16 gLogSin[256], gExp[256];
u16 gPmOffset[8][128];
bool gShared = false;

// Four u32 fields side by side (of four slots, or four envelope ticks), and
// by a 4-bit mask the lanes it selects (all ones) and not (0).
using Lanes = u32 __attribute__((vector_size(16)));
constexpr auto kLaneMask = [] {
  std::array<Lanes, 16> t{};
  for (u32 m = 0; m < 16; m++)
    t[m] = Lanes{m & 1, m >> 1 & 1, m >> 2 & 1, m >> 3 & 1} * ~0u;
  return t;
}();

// Everything the chip keeps from sample to sample; saved as it is (fields by
// size, so there is no padding).
struct ChipState {
  u64 roundAcc;      // rounds due at other rates, 32.32

  // Per slot (operator), in the chip's order: M1 ch0-7, M2, C1, C2.
  u32 phase[32];     // 20-bit accumulator, 12 more bits of fraction at other rates
  u32 step[32];      // added per output sample (the increment, scaled)
  u32 stepLate;      // slots remade after this round: a DT1/MUL write, M1 after a KC or KF write
  // Output timing: partial sums by output sample, [sample & 3][left M part, left C part, right, right slot 31].
  s32 mix[4][4];
  s32 slot31;        // C2 of channel 7 in the last round (the mix takes it a round late)
  u32 sample;        // output samples since reset
  u32 round;         // rounds since reset
  u32 noiseReg;      // 17-bit shift register
  u32 edges;         // slots with a key-on edge this sample: their phase restarts from 0
  u32 idle;          // slots released to silence with the key off: no round changes them
  u32 audible;       // slots whose attenuation lets them output more than 0
  u32 hold;          // slots held at a rate of 0: no round changes them until a write

  u16 level[32];     // envelope level, 0 loudest, 1023 silent
  u16 atten[32];     // EG output with AM and TL, as the operators use it
  s16 m1Out[8][2];   // per channel: M1(n-1), M1(n-2)
  s16 c1Out[8];      // C1(n-1)
  s16 c2Out[7];      // C2 of channels 0-6 in the last round: a pan written in that round still routes it
  u16 slot31Atten;   // slot 31's attenuation and noise bit in that round
  u16 egCounter;     // envelope ticks so far
  u16 lfoCnt;        // 15-bit counter of LFO base steps
  u16 timerA;        // samples left
  u16 timerB;        // 16-sample units left

  u8 reg[256];       // the last value written to each register
  u8 dt1Mul[32];     // DT1/MUL in use: a write reaches the phase a round after a KC write
  u8 keyCode[32];    // 5-bit key code after PM and DT2, for key scaling
  u8 eg[32];         // envelope phase
  u8 keyOn[32];      // key-on bit from register 0x08
  u8 keyLast[32];    // the key-on bit the envelope saw last round
  u8 keyPending[3];  // channels 0-2 take a key-on write one round later
  u8 keyPendingSet;
  u8 slot31Noise;
  u8 history;        // channels with an output left in their M1 or C1 store
  u8 egDiv;          // rounds since the last envelope tick
  u8 lfoPre;         // rounds since the last LFO base step
  u8 lfoOvf;         // 4-bit overflow counter (extra clocks)
  u8 lfoExtra;       // an extra clock is due next round
  u8 lfoPhase;
  u8 lfoNoise;       // the noise wave's byte, taken at each LFO clock
  u8 lfoAm;          // applied AM (8 bits)
  u8 lfoAmLast;      // the one before: M operators take a new AM value a round after C operators
  u8 lfoPmMoved;     // M1, M2 and C1 take the new PM value next round
  u8 lfoPmMag;       // applied PM magnitude (7 bits)
  u8 lfoPmNeg;       // and its sign
  u8 lfoPmNextMag, lfoPmNextNeg;  // the PM value taken, applied at the next round 0 of 8
  u8 amd, pmd;
  u8 amdMix;         // bit 7: the AM value under way takes these depth bits
  u8 lfoPmWave;      // the PM wave magnitude taken in round 3
  u8 noiseTimer;     // half rounds counted
  u8 noiseNfrq;      // the NFRQ the noise timer last used
  u8 noiseBit;       // the bit slot 31 uses this round
  u8 noiseRounds;    // rounds run since the noise last moved
  u8 timerBPre;
  u8 timerAOn, timerBOn;
  u8 csm;            // CSM key-on this round (bit 0), due next round (bit 1)
  u8 status, irqFlag;
  u8 pad[3];
};
static_assert(sizeof(ChipState) == YM2151_STATE_LEN);

struct Chip : ChipState {
  // Remade from the state: each slot's effective envelope rate (0-63) by
  // envelope phase, 0 where the rate register is 0 (no step).
  u8 rate[32][4];
  // By h mod 16 (an envelope tick's lowest counter bit), the slots whose phase
  // in force takes a step at such a tick.
  u32 steppers[16];
  // Slots whose key-on bit is not the one their envelope saw last.
  u32 keyMoved;
  // Slots whose last round changed nothing: until the next envelope tick, a
  // key write or a rate or D1L write, their rounds change nothing either.
  u32 settled;
  // Slots whose level, TL, AM enable, AMS or AM value moved since their
  // attenuation was last computed; the others would compute the same again.
  u32 attenStale;
  // From init, not saved.
  u64 roundsPerSample;  // 32.32; 1 << 32 at the chip's own rate
  void (*irq)(int);
  void (*port)(int);
};

Chip* gChips = nullptr;
int gChipCount = 0;

// Registers outside the map go to a debug hook that has no effect.
void DebugLog(const char*, int, int) {}

void BuildShared() {
  if (gShared) return;
  for (int i = 0; i < 256; i++) {
    gLogSin[i] = static_cast<u16>(std::lround(-std::log2(std::sin((i + 0.5) * M_PI / 512)) * 256));
    gExp[i] = static_cast<u16>(std::lround(std::exp2((255 - i) / 256.0) * 1024));
  }
  // PMS 1-5 shift the magnitude; 6 and 7 spread it over the note-code gaps first.
  constexpr u8 kPms7High[8] = {0, 1, 2, 4, 5, 6, 8, 9};
  for (int m = 0; m < 128; m++) {
    for (int p = 1; p <= 5; p++) gPmOffset[p][m] = static_cast<u16>(m >> (6 - p));
    gPmOffset[6][m] = static_cast<u16>((m >= 96 ? m + 32 : m) << 1);
    gPmOffset[7][m] = static_cast<u16>(((kPms7High[m >> 4] << 4) | (m & 15)) << 2);
  }
  gShared = true;
}

// ---- Pitch ----

// Stage 1: the key position moved by the PM offset, with one correction for the
// note codes that do not exist (code 3 of each group of four).
u32 PmPosition(u32 p, u32 d, bool sub) {
  if (sub) {
    s32 s = static_cast<s32>(p) - static_cast<s32>(d);
    if ((p & 0xFF) < (d & 0xFF)) s -= 64;
    return s < 0 ? 0 : static_cast<u32>(s);
  }
  u32 s = p + d;
  if (s > 8191) return 8127;
  if (((s >> 6) & 3) == 3 || (p & 0xFF) + (d & 0xFF) > 0xFF) s += 64;
  return s > 8191 ? 8127 : s;
}

// Stage 2: DT2's offset, skipping the gaps once more.
u32 Dt2Position(u32 p, u32 dt2) {
  constexpr u32 kDt2[4] = {0, 512, 628, 800};
  const u32 b = kDt2[dt2];
  u32 s = p + b;
  if ((p & 0xFF) + (b & 0xFF) > 0xFF || (((s >> 6) & 3) == 3 && ((p >> 6) & 3) != 3)) s += 64;
  return s > 8191 ? 8127 : s;
}

// The slot's phase increment per round, and its key code.
u32 Increment(const Chip& c, int k, u8& keyCode) {
  const int ch = k & 7;
  u32 p = (c.reg[0x28 + ch] & 0x7Fu) << 6 | c.reg[0x30 + ch] >> 2;
  const u32 pms = (c.reg[0x38 + ch] >> 4) & 7;
  if (pms) p = PmPosition(p, gPmOffset[pms][c.lfoPmMag], c.lfoPmNeg);
  else p = PmPosition(p, 0, false);
  const u32 f = Dt2Position(p, c.reg[0xC0 + k] >> 6);
  keyCode = static_cast<u8>(f >> 8);
  u32 inc = (static_cast<u32>(kFnum[f & 1023]) << (f >> 10)) >> 2;
  const u32 dt1 = (c.dt1Mul[k] >> 4) & 7;
  if (dt1 & 3) {
    const u32 d = kDt1[keyCode][(dt1 & 3) - 1];
    inc = (dt1 & 4 ? inc - d : inc + d) & 0x1FFFF;
  }
  const u32 mul = c.dt1Mul[k] & 15;
  return (mul ? inc * mul : inc >> 1) & 0xFFFFF;
}

// The step a slot at effective rate r takes at an envelope tick (h: the
// counter's lowest set bit plus one, p: its phase of four): 0 for none, else
// the size's exponent plus one.
constexpr u32 EgStep(u32 r, u32 h, u32 p) {
  if (!r) return 0;
  if (r >= 48) return std::min<u32>(4, r / 4 - 11 + kEgFastExtra[r & 3][p]);
  const u32 q = (h + r / 4) & 15;
  return q == 12 ? 1 : q == 13 ? (r >> 1) & 1 : q == 14 ? r & 1 : 0;
}

// By rate, the ticks (bit h mod 16) at which a slot takes a step, whatever p.
constexpr auto kStepTicks = [] {
  std::array<u16, 64> t{};
  for (u32 r = 0; r < 64; r++)
    for (u32 h = 0; h < 16; h++)
      if (EgStep(r, h, 0)) t[r] |= static_cast<u16>(1u << h);
  return t;
}();

// A slot's rates or envelope phase changed: the ticks at which it steps.
void UpdateSteppers(Chip& c, int k) {
  const u32 t = kStepTicks[c.rate[k][c.eg[k]]];
  const Lanes bit = Lanes{} + (1u << k);
  for (u32 h = 0; h < 16; h += 4) {
    Lanes v;
    std::memcpy(&v, &c.steppers[h], sizeof v);
    v = (v & ~bit) | (kLaneMask[t >> h & 15] & bit);
    std::memcpy(&c.steppers[h], &v, sizeof v);
  }
}

// A slot's key-on bit or the one its envelope saw changed.
void MarkKey(Chip& c, int k) {
  const u32 bit = 1u << k;
  c.keyMoved = (c.keyMoved & ~bit) | (c.keyOn[k] != c.keyLast[k] ? bit : 0);
}

// The effective rates: 2 R plus the key code scaled by KS, up to 63 (release R = 2 RR + 1).
void UpdateRates(Chip& c, int k) {
  const u32 ks = c.keyCode[k] >> (3 - (c.reg[0x80 + k] >> 6));
  const u32 R[4] = {c.reg[0x80 + k] & 31u, c.reg[0xA0 + k] & 31u, c.reg[0xC0 + k] & 31u, 2 * (c.reg[0xE0 + k] & 15u) + 1};
  for (int i = 0; i < 4; i++) c.rate[k][i] = static_cast<u8>(R[i] ? std::min<u32>(63, 2 * R[i] + ks) : 0);
  UpdateSteppers(c, k);
}

// The rates follow the key code here; a write to a rate register remakes them itself.
void UpdateSlot(Chip& c, int k) {
  const u8 was = c.keyCode[k];
  const u32 inc = Increment(c, k, c.keyCode[k]);
  c.step[k] = static_cast<u32>((static_cast<u64>(inc) * c.roundsPerSample) >> 20);
  if (c.keyCode[k] != was) UpdateRates(c, k);
}

void UpdateChannel(Chip& c, int ch) {
  for (int k = ch; k < 32; k += 8) UpdateSlot(c, k);
}

// ---- Envelope ----

// One round of a slot's envelope; Tick: this round is an envelope tick.
void EnvelopeRound(Chip& c, int k, bool tick, u32 h, u32 p) {
  const bool key = c.keyOn[k] || (c.csm & 1);
  const bool edge = key && !c.keyLast[k];
  const bool keyChanged = key != c.keyLast[k];
  c.keyLast[k] = key;
  MarkKey(c, k);
  const u32 bit = 1u << k;
  c.idle &= ~bit;
  c.hold &= ~bit;
  if (edge) c.edges |= bit;
  const u32 L = c.level[k];
  const u8 ph = c.eg[k];
  const u32 e0 = c.reg[0xE0 + k];
  if (!edge && ph == kRelease && L >= 1008) {  // muted at 1023 until the next key-on
    if (L != 1023) c.attenStale |= bit;
    c.level[k] = 1023;
    if (!key) c.idle |= bit;
    return;
  }

  // The rate of the phase in force (a key-on edge counts as attack); 0: no step.
  const u32 r = c.rate[k][edge ? u8{kAttack} : ph];
  const u32 s = tick ? EgStep(r, h, p) : 0;

  const bool off = L >= 1008;
  const bool zero = L == 0;
  const u32 d1l = e0 >> 4;
  const bool sustainReached = (L >> 4) == 2 * (d1l == 15 ? 31 : d1l);
  const bool rateMax = r >= 62;
  const bool mute = off && ph != kAttack && !edge;
  const bool linear = !edge && !off && ((ph == kDecay && !sustainReached) || ph == kSustain || ph == kRelease);
  const bool attack = ph == kAttack && !rateMax && key && !zero;

  u8 np = ph;
  if (edge) np = kAttack;
  else if (!key) np = kRelease;
  else if (ph == kAttack) { if (zero) np = kDecay; }
  else if (ph == kDecay) { if (off) np = kRelease; else if (sustainReached) np = kSustain; }
  else if (ph == kSustain) { if (off) np = kRelease; }
  c.eg[k] = np;
  if (np != ph) UpdateSteppers(c, k);

  s32 nl = static_cast<s32>(L);
  if (rateMax && edge) nl = 0;
  if (mute) nl = 1023;
  if (s) {
    if (linear) nl += 1 << (s - 1);
    else if (attack) nl += (-(static_cast<s32>(L) + 1) * (1 << s)) >> 5;
  }
  c.level[k] = static_cast<u16>(std::clamp(nl, 0, 1023));
  if (c.level[k] != L) c.attenStale |= bit;
  if (!keyChanged && np == ph && c.level[k] == L) c.settled |= bit;
  else c.settled &= ~bit;
  // Held at a decay or sustain rate of 0 with the key on, no round changes the
  // slot until a write to its key, rates or D1L (or CSM).
  if (c.keyOn[k] && nl == static_cast<s32>(L) && nl < 1008 &&
      ((np == kDecay && !(c.reg[0xA0 + k] & 31) && !sustainReached) || (np == kSustain && !(c.reg[0xC0 + k] & 31))))
    c.hold |= bit;
}

// ---- Noise ----

// The noise generator: a 17-bit shift register (x[k+17] = x[k] XOR x[k+3],
// the new bit in bit 16) kept in serial form, and a 5-bit timer that moves on
// every half round (at cycles 15 and 31). In a half where the timer is at
// 31 - NFRQ the register takes 16 steps; in any other half its bits 1-16
// circulate once round while bit 0 holds, which leaves it as it was. A write
// to NFRQ lands at cycle 25, inside a half: there the register steps for part
// of the half and circulates for the rest, which moves it to another place in
// its sequence. From all zeros it feeds in a 1.
void NoiseCycles(u32& r, bool match, u32 n) {
  if (match) {
    for (; n; n--) r = (r >> 1) | ((r ? (r ^ (r >> 3)) & 1 : 1) << 16);
  } else if (n & 15) {
    const u32 v = r >> 1;
    r = (r & 1) | ((((v >> n) | (v << (16 - n))) & 0xFFFF) << 1);
  }
}

// One half round: the timer moves, then `split` cycles at NFRQ `before` and
// the rest at NFRQ `after`.
[[gnu::always_inline]] inline void NoiseHalf(u32& r, u8& timer, u32 before, u32 after, u32 split) {
  const u32 t = timer == 31 - before ? 0 : (timer + 1) & 31;
  timer = static_cast<u8>(t);
  NoiseCycles(r, t == 31 - before, split);
  NoiseCycles(r, t == 31 - after, 16 - split);
}

// One round of the noise: the half from cycle 31 of the round before, then the
// half from cycle 15, into which an NFRQ write made since falls. Slot 31 takes
// the register's bit 12 as it stands at the end of it.
void NoiseRound(Chip& c, bool write) {
  const u32 nf = c.noiseNfrq, now = write ? c.reg[0x0F] & 31u : nf;
  NoiseHalf(c.noiseReg, c.noiseTimer, nf, nf, 16);
  NoiseHalf(c.noiseReg, c.noiseTimer, nf, now, 10);
  c.noiseNfrq = static_cast<u8>(now);
  c.noiseBit = (c.noiseReg >> 12) & 1;
}

// The byte the LFO's noise wave takes when it is clocked: eight bits of the
// register read one a cycle in the second half of this round, which the noise
// itself runs a round later. They are bits 14-16 and 1-5 of the register at
// rest; in a half that steps the register, the first three are still the old
// bits 14-16 and the other five already the new bits 1-5.
u8 LfoNoiseByte(const Chip& c) {
  u32 r = c.noiseReg;
  u8 timer = c.noiseTimer;
  const u32 nf = c.noiseNfrq;
  for (u32 n = c.noiseRounds; n; n--) {
    NoiseHalf(r, timer, nf, nf, 16);
    NoiseHalf(r, timer, nf, nf, 16);
  }
  NoiseHalf(r, timer, nf, nf, 16);
  const u32 before = r;
  NoiseHalf(r, timer, nf, nf, 16);
  return static_cast<u8>(((before >> 14) & 7) | ((r << 2) & 0xF8));
}

// ---- LFO ----

// The waveform at phase x: AM 0..255, PM magnitude and sign.
void LfoWave(const Chip& c, u32 x, u32& am, u32& pm, bool& neg) {
  switch (c.reg[0x1B] & 3) {
    case 0: am = 255 - x; pm = x < 128 ? x : 255 - x; neg = x >= 128; break;
    case 1: am = x < 128 ? 255 : 0; pm = 128; neg = x >= 128; break;
    case 2: {
      const u32 q = x & 127;
      am = x < 128 ? 255 - 2 * x : 2 * (x - 128);
      pm = q < 64 ? 2 * q : 255 - 2 * q;  // 0 up to 126, then 127 down to 1
      neg = x >= 128;
      break;
    }
    default: {
      // A sawtooth on the noise byte taken at the last LFO clock.
      const u32 n = c.lfoNoise;
      am = 255 - n;
      pm = n < 128 ? n : 255 - n;
      neg = n >= 128;
      break;
    }
  }
}

void LfoClock(Chip& c) {
  if (!(c.reg[0x01] & 2)) c.lfoPhase++;
  c.lfoNoise = LfoNoiseByte(c);
}

// The noise wave's PM magnitude in a round where the wave is clocked (the
// magnitude was taken at round 3, the sign is taken after the clock): the
// byte before the clock as a signed number, times PMD - 1, in ones'
// complement. Measured at PMD 127; no depth, no modulation.
u8 ClockedNoisePm(u8 before, u32 pmd) {
  if (!pmd) return 0;
  const s32 w = static_cast<s8>(before);
  const u32 m = static_cast<u32>(w < 0 ? -w : w) * (pmd - 1) >> 7;
  return static_cast<u8>(std::min<u32>(w < 0 ? m + 1 : m, 127));
}

void LfoRound(Chip& c) {
  if (c.reg[0x01] & 2) c.lfoPhase = 0;
  const u8 noiseBefore = c.lfoNoise;
  bool clocked = c.lfoExtra;
  if (c.lfoExtra) {
    c.lfoExtra = 0;
    LfoClock(c);
  }
  if (++c.lfoPre == 8) {
    c.lfoPre = 0;
    const u32 h = c.reg[0x18] >> 4;
    if (++c.lfoCnt >= 0x8000) {
      c.lfoCnt = static_cast<u16>(0x8000 - (1u << (15 - h)));
      LfoClock(c);
      clocked = true;
      // F adds up to 15 clocks per 16 overflows, by the lowest zero bit of the overflow count.
      const u32 f = c.reg[0x18] & 15;
      const u32 low = static_cast<u32>(__builtin_ctz(~static_cast<u32>(c.lfoOvf) | 16));
      if (low < 4 && (f >> (3 - low)) & 1) c.lfoExtra = 1;
      c.lfoOvf = (c.lfoOvf + 1) & 15;
    }
  }
  // Every 8 rounds the applied AM value and the PM magnitude are taken from the
  // wave (round 3 of 8), and the PM sign 4 rounds later (round 7); the PM
  // value reaches the phase steps in the round after that, like a DT1/MUL write.
  const u32 n = c.round & 7;
  // The C2 operators (slots 24-31) take it in that round, M1, M2 and C1 a
  // round later.
  if (n == 1 && c.lfoPmMoved) {
    c.lfoPmMoved = 0;
    for (int ch = 0; ch < 8; ch++)
      if (c.reg[0x38 + ch] & 0x70)
        for (int k = ch; k < 24; k += 8)
          if (!(c.stepLate >> k & 1)) UpdateSlot(c, k);  // a late slot is remade after the round
  }
  if (n == 0 && (c.lfoPmNextMag != c.lfoPmMag || c.lfoPmNextNeg != c.lfoPmNeg)) {
    c.lfoPmMag = c.lfoPmNextMag;
    c.lfoPmNeg = c.lfoPmNextNeg;
    c.lfoPmMoved = 1;
    for (int ch = 0; ch < 8; ch++)
      if (c.reg[0x38 + ch] & 0x70)
        for (int k = ch + 24; k < 32; k += 8) UpdateSlot(c, k);
  }
  if (n == 3 || n == 7) {
    u32 am, pm;
    bool neg;
    LfoWave(c, c.lfoPhase, am, pm, neg);
    if (n == 3) {
      const u8 v = static_cast<u8>((am * (c.amdMix & 0x80 ? c.amdMix & 0x7F : c.amd)) >> 7);
      if (v != c.lfoAm) c.attenStale |= 0xFFFF0000u;  // the C operators take it first
      c.lfoAm = v;
      c.amdMix = 0;
      c.lfoPmWave = static_cast<u8>(pm);
      c.lfoPmNextMag = static_cast<u8>((pm * c.pmd) >> 7);
    } else {
      c.lfoPmNextNeg = neg;
      if (clocked && (c.reg[0x1B] & 3) == 3) c.lfoPmNextMag = ClockedNoisePm(noiseBefore, c.pmd);
    }
  }
}

// ---- Timers ----

void RaiseFlag(Chip& c, u8 bit) {
  const bool was = c.status != 0;
  c.status |= bit;
  if (!was) {
    c.irqFlag = bit;
    if (c.irq) c.irq(1);
  }
}

void ResetFlag(Chip& c, u8 bit) {
  if (!(c.status & bit)) return;
  c.status &= ~bit;
  if (c.irqFlag == bit) {
    c.irqFlag = 0;
    if (c.irq) c.irq(0);
  }
}

u16 TimerAPeriod(const Chip& c) { return static_cast<u16>(1024 - ((c.reg[0x10] << 2) | (c.reg[0x11] & 3))); }
u16 TimerBPeriod(const Chip& c) { return static_cast<u16>(256 - c.reg[0x12]); }

// A timer counting down runs out at 1 (or 0, from a state) and is reloaded.
bool RunsOut(u16& n) {
  if (n > 1) return n--, false;
  return true;
}

void TimerRound(Chip& c) {
  c.csm >>= 1;  // bit 1: timer A was started in CSM mode
  const u8 ctl = c.reg[0x14];
  if (c.timerAOn && RunsOut(c.timerA)) {
    c.timerA = TimerAPeriod(c);
    if (ctl & 0x04) RaiseFlag(c, 1);
    if (ctl & 0x80) c.csm = 1;
  }
  if (c.timerBOn && ++c.timerBPre == 16) {
    c.timerBPre = 0;
    if (RunsOut(c.timerB)) {
      c.timerB = TimerBPeriod(c);
      if (ctl & 0x08) RaiseFlag(c, 2);
    }
  }
}

// The key-on bits of a channel's slots (bit per slot group M1, M2, C1, C2).
void KeyBits(Chip& c, int ch, u8 bits) {
  for (int s = 0; s < 4; s++) {
    const int k = ch + 8 * s;
    c.keyOn[k] = (bits >> s) & 1;
    MarkKey(c, k);
    c.hold &= ~(1u << k);
    c.settled &= ~(1u << k);
    if (c.keyOn[k]) c.idle &= ~(1u << k);
  }
}

// ---- One round ----

inline s32 OpOut(u32 phase, u32 atten) {
  if (atten >= 832) return 0;  // below the smallest step of the exponent
  u32 i = phase & 255;
  if (phase & 256) i ^= 255;
  const u32 a = std::min<u32>(4095, gLogSin[i] + (atten << 2));
  const s32 m = static_cast<s32>((gExp[a & 255] << 2) >> (a >> 8));
  const s32 neg = -static_cast<s32>(phase >> 9 & 1);  // without a branch: the sign is as good as random
  return (m ^ neg) - neg;
}

// Where each algorithm takes the operators' modulation inputs from, and which
// operators it sums (bit per slot group M1, M2, C1, C2). "Last" is the output
// of the round before: M2 starts before M1's result of the round is through
// the pipeline, and C1's store holds the last round's C1.
struct Links {
  bool m2M1Last, m2C1Last, c1M1, c2M1, c2M2, c2C1Last;
  u8 carriers;
};
constexpr Links kLinks[8] = {
    {false, true, true, false, true, false, 8},     // M1 -> C1, C1 (last) -> M2, M2 -> C2
    {true, true, false, false, true, false, 8},     // M1 (last) + C1 (last) -> M2 -> C2
    {false, true, false, true, true, false, 8},     // C1 (last) -> M2, M1 + M2 -> C2
    {false, false, true, false, true, true, 8},     // M1 -> C1, C1 (last) + M2 -> C2
    {false, false, true, false, true, false, 12},   // M1 -> C1, M2 -> C2
    {true, false, true, true, false, false, 14},    // M1 (last) -> M2, M1 -> C1 and C2
    {false, false, true, false, false, false, 14},  // M1 -> C1, M2 and C2 alone
    {false, false, false, false, false, false, 15}, // four carriers
};

// One channel's four operators in a round, added to the round's mix.
template <int Alg>
void ChannelRound(Chip& c, int ch, s32* mix) {
  constexpr Links L = kLinks[Alg];
  const int m1 = ch, m2 = ch + 8, c1 = ch + 16, c2 = ch + 24;
  const u32 fb = (c.reg[0x20 + ch] >> 3) & 7;
  const s32 m1Last = c.m1Out[ch][0], c1Last = c.c1Out[ch];
  const s32 fbIn = fb ? (m1Last + c.m1Out[ch][1]) >> (10 - fb) : 0;
  const s32 o1 = OpOut((c.phase[m1] >> 22) + static_cast<u32>(fbIn), c.atten[m1]);
  const s32 in2 = (L.m2M1Last ? m1Last : 0) + (L.m2C1Last ? c1Last : 0);
  const s32 o2 = OpOut((c.phase[m2] >> 22) + static_cast<u32>(in2 >> 1), c.atten[m2]);
  const s32 o3 = OpOut((c.phase[c1] >> 22) + static_cast<u32>((L.c1M1 ? o1 : 0) >> 1), c.atten[c1]);
  const s32 in4 = (L.c2M1 ? o1 : 0) + (L.c2M2 ? o2 : 0) + (L.c2C1Last ? c1Last : 0);
  const s32 o4 = OpOut((c.phase[c2] >> 22) + static_cast<u32>(in4 >> 1), c.atten[c2]);
  c.m1Out[ch][1] = static_cast<s16>(m1Last);
  c.m1Out[ch][0] = static_cast<s16>(o1);
  c.c1Out[ch] = static_cast<s16>(o3);
  if (o1 | m1Last | o3) c.history |= static_cast<u8>(1 << ch);
  else c.history &= static_cast<u8>(~(1 << ch));
  const s32 cm = (L.carriers & 1 ? o1 : 0), cm2 = (L.carriers & 2 ? o2 : 0);
  const s32 cc = (L.carriers & 4 ? o3 : 0), cc2 = (L.carriers & 8 ? o4 : 0);
  const u8 rl = c.reg[0x20 + ch];
  if (ch == 7) {
    c.slot31 = cc2;  // reaches the mix a round late (Slot31)
    if (rl & 0x40) {
      mix[0] += cm;
      mix[1] += cm2 + cc;
    }
    if (rl & 0x80) mix[2] += cm + cm2 + cc;
  } else {
    c.c2Out[ch] = static_cast<s16>(cc2);
    if (rl & 0x40) {
      mix[0] += cm + cm2;
      mix[1] += cc + cc2;
    }
    if (rl & 0x80) mix[2] += cm + cm2 + cc + cc2;
  }
}

template <int... A>
constexpr void (*kChannelRound[])(Chip&, int, s32*) = {ChannelRound<A>...};
constexpr auto& kChannelRounds = kChannelRound<0, 1, 2, 3, 4, 5, 6, 7>;

// The operators of one round, from the levels of the last round's update; the
// mix's partial sums go to the sample's place in the output timing. A channel
// with no audible operator and nothing left in its stores outputs 0 and
// changes nothing.
void Operators(Chip& c) {
  s32* mix = c.mix[c.sample & 3];
  mix[0] = mix[1] = mix[2] = mix[3] = 0;
  const u32 a = c.audible;
  c.slot31 = 0;
  std::fill(std::begin(c.c2Out), std::end(c.c2Out), s16{0});
  c.slot31Atten = c.atten[31];
  c.slot31Noise = c.noiseBit;
  for (u32 m = ((a | a >> 8 | a >> 16 | a >> 24) & 0xFF) | c.history; m; m &= m - 1) {
    const int ch = __builtin_ctz(m);
    kChannelRounds[c.reg[0x20 + ch] & 7](c, ch, mix);
  }
}

// Slot 31 reaches the mix last: a noise enable written just before the next
// round still replaces it, with the level and noise bit of its own round.
s32 Slot31(const Chip& c) {
  if (!(c.reg[0x0F] & 0x80)) return c.slot31;
  const u32 v = 1023 - c.slot31Atten, x = v >> 2;
  return c.slot31Noise ? static_cast<s32>(8 * x) : (v <= 1 ? -8 : -static_cast<s32>(8 * x) - 1);
}

// The DAC: 10-bit mantissa, 3-bit exponent; the low bits are dropped toward minus infinity.
s16 Dac(s32 v) {
  v = std::clamp(v, -32768, 32767);
  const u32 m = static_cast<u32>(v < 0 ? ~v : v) >> 8 | 1;  // bits 14-9 as bits 6-1
  const int drop = 31 - __builtin_clz(m);                   // e - 1: 0 to 6
  return static_cast<s16>((v >> drop) * (1 << drop));
}

void Round(Chip& c) {
  const bool tick = ++c.egDiv == 3;
  u32 h = 0, p = 0;
  if (tick) {
    c.egDiv = 0;
    const u32 u = c.egCounter++;
    h = u ? static_cast<u32>(__builtin_ctz(u)) + 1 : 0;
    p = (u & 3) ^ 1;
  }
  TimerRound(c);
  // At a tick, a settled slot that takes no step changes nothing either,
  // unless a CSM key-on left its key to be released.
  const u32 skip = c.idle | c.hold | (tick ? c.settled & ~c.keyMoved & ~c.steppers[h & 15] : c.settled);
  for (u32 m = c.csm & 1 ? ~0u : ~skip; m; m &= m - 1) EnvelopeRound(c, __builtin_ctz(m), tick, h, p);
  if (c.keyPendingSet) {
    for (int ch = 0; ch < 3; ch++)
      if (c.keyPendingSet & (1 << ch)) KeyBits(c, ch, c.keyPending[ch]);
    c.keyPendingSet = 0;
  }
  LfoRound(c);
}

// The attenuation each operator uses next: EG level, AM, TL.
void Attenuations(Chip& c, u32 slots) {
  slots &= c.attenStale;
  c.attenStale &= ~slots;
  for (; slots; slots &= slots - 1) {
    const int k = __builtin_ctz(slots);
    u32 e = c.level[k];
    if (c.reg[0xA0 + k] & 0x80) {
      const u32 ams = c.reg[0x38 + (k & 7)] & 3;
      if (ams) e += static_cast<u32>(k < 16 ? c.lfoAmLast : c.lfoAm) << (ams - 1);
    }
    e = std::min<u32>(1023, e);
    c.atten[k] = static_cast<u16>(std::min<u32>(1023, e + 8 * (c.reg[0x60 + k] & 0x7F)));
    if (c.atten[k] < 832) c.audible |= 1u << k;  // else below the exponent's smallest step
    else c.audible &= ~(1u << k);
  }
}

void Sample(Chip& c, s16* pl, s16* pr) {
  // The noise runs a round behind: a write made since the last sample falls in
  // the last of the rounds it has to catch up.
  for (u32 n = c.noiseRounds; n; n--) NoiseRound(c, n == 1);
  c.noiseRounds = 0;
  {
    const s32 v = Slot31(c), rl = c.reg[0x27];
    s32* last = c.mix[(c.sample - 1) & 3];
    if (rl & 0x40) last[1] += v;
    if (rl & 0x80) last[3] += v;
  }
  Operators(c);
  const s32* a = c.mix[(c.sample - 2) & 3];
  const s32* b = c.mix[(c.sample - 3) & 3];
  c.sample++;
  *pl = Dac(a[0] + b[1]);
  *pr = Dac(a[2] + b[3]);
  c.roundAcc += c.roundsPerSample;
  const u32 idleBefore = c.idle;
  c.edges = 0;
  while (c.roundAcc >= (u64{1} << 32)) {
    c.roundAcc -= u64{1} << 32;
    Round(c);
    c.noiseRounds++;
    c.round++;
  }
  // An idle slot's phase does not matter: its next key-on edge restarts it.
  // Four slots at a time, with lane masks for the bits of the idle and edge masks.
  const u32 idle = c.idle, clear = c.edges & ~idle;
  for (u32 k = 0; k < 32; k += 4) {
    if ((idle >> k & 15) == 15) continue;
    Lanes p, s;
    std::memcpy(&p, &c.phase[k], sizeof p);
    std::memcpy(&s, &c.step[k], sizeof s);
    p = (p + (s & ~kLaneMask[idle >> k & 15])) & ~kLaneMask[clear >> k & 15];
    std::memcpy(&c.phase[k], &p, sizeof p);
  }
  for (u32 m = c.stepLate; m; m &= m - 1) {
    const int k = __builtin_ctz(m);
    c.dt1Mul[k] = c.reg[0x40 + k];
    UpdateSlot(c, k);
  }
  c.stepLate = 0;
  // A slot idle all along is silent at any AM: it is computed when it wakes.
  Attenuations(c, ~(idleBefore & c.idle));
  if (c.lfoAmLast != c.lfoAm) c.attenStale |= 0xFFFFu;
  c.lfoAmLast = c.lfoAm;
}

// A depth written while the LFO multiplies by it. The depth multiplies the
// wave one bit a round, highest bit first: AM's bits in rounds 5, 6, 7, 0, 1,
// 2 and 3 (its value is taken in round 3), PM's in rounds 3 to 7, 0 and 1. A
// write lands late in a round, so that round's bit and those after it are the
// new depth's. (PM values are applied from round 0: a PMD written in rounds 0
// and 1 counts from the next value.)
void LfoDepth(Chip& c, bool pm, u32 d) {
  if (c.round == 0) {  // before the first round no value is under way
    (pm ? c.pmd : c.amd) = static_cast<u8>(d);
    return;
  }
  const u32 n = (c.round - 1) & 7;  // the round the write lands in
  // The bits already taken, by the place of this round in the product.
  const auto taken = [](u32 pos) { return 0x7Fu & ~((0x80u >> pos) - 1); };
  if (!pm) {
    const u32 pos = (n + 3) & 7;  // round 5: bit 6 ... round 3: bit 0; 7: between values
    const u32 was = c.amdMix & 0x80 ? c.amdMix & 0x7F : c.amd;
    c.amd = static_cast<u8>(d);
    if (pos == 7) return;
    const u32 mix = (was & taken(pos)) | (d & ~taken(pos));
    if (pos < 6) {
      c.amdMix = static_cast<u8>(0x80 | mix);
      return;
    }
    // Round 3 itself: the value was taken this round.
    u32 am, pmv;
    bool neg;
    LfoWave(c, c.lfoPhase, am, pmv, neg);
    c.lfoAm = c.lfoAmLast = static_cast<u8>((am * mix) >> 7);
    c.attenStale = ~0u;
    Attenuations(c, 0xFFFF0000u);  // the C operators take it in that round
  } else {
    const u32 pos = (n + 5) & 7;  // round 3: bit 6 ... round 7: bit 2
    const u32 was = c.pmd;
    c.pmd = static_cast<u8>(d);
    if (pos > 4) return;
    const u32 mix = (was & taken(pos)) | (d & ~taken(pos));
    c.lfoPmNextMag = static_cast<u8>(std::min<u32>(127, (c.lfoPmWave * mix) >> 7));
  }
}

// ---- Register map ----

// A pan written late in a round is in time for that round's C2 outputs,
// which the mix takes last (channel 7's always a round late, Slot31).
void Repan(Chip& c, int ch, u32 was, u32 now) {
  const s32 v = c.c2Out[ch];
  s32* last = c.mix[(c.sample - 1) & 3];
  last[1] += ((now & 0x40) ? v : 0) - ((was & 0x40) ? v : 0);
  last[2] += ((now & 0x80) ? v : 0) - ((was & 0x80) ? v : 0);
}

void WriteReg(Chip& c, u32 r, u32 v) {
  if (r >= 0x20 && r < 0x27) Repan(c, static_cast<int>(r & 7), c.reg[r], v);
  c.reg[r] = static_cast<u8>(v);
  if (r >= 0x28) {
    if ((r & 0xE0) == 0x60 || (r & 0xE0) == 0xA0) c.attenStale |= 1u << (r & 0x1F);  // TL, AM enable
    if (r < 0x38) {
      // M1 follows a new key code or fraction a round after the other three.
      for (int k = (r & 7) + 8; k < 32; k += 8) UpdateSlot(c, k);
      c.stepLate |= 1u << (r & 7);
    } else if (r < 0x40) {
      c.attenStale |= 0x01010101u << (r & 7);  // AMS
      UpdateChannel(c, r & 7);
      Attenuations(c, 0x01010000u << (r & 7));  // AMS: the C operators use it this round
    } else if ((r & 0xE0) == 0x40) {
      c.stepLate |= 1u << (r & 0x1F);
    } else {
      if ((r & 0xE0) == 0xC0) UpdateSlot(c, r & 0x1F);  // DT2
      UpdateRates(c, r & 0x1F);
      if (r >= 0x80) c.settled &= ~(1u << (r & 0x1F));
      if (r >= 0xA0) c.hold &= ~(1u << (r & 0x1F));  // D1R, D2R, D1L
    }
    return;
  }
  if (r >= 0x20) return;
  switch (r) {
    case 0x01: break;
    case 0x08: {
      const u32 ch = v & 7;
      // Bits 3-6 key M1, C1, M2, C2; kept by slot group M1, M2, C1, C2.
      const u8 bits = static_cast<u8>(((v >> 3) & 1) | ((v >> 4) & 2) | ((v >> 2) & 4) | ((v >> 3) & 8));
      if (ch < 3) {
        c.keyPending[ch] = bits;
        c.keyPendingSet |= static_cast<u8>(1 << ch);
      } else {
        KeyBits(c, static_cast<int>(ch), bits);
      }
      break;
    }
    case 0x0F: case 0x10: case 0x11: case 0x12: break;
    case 0x14:
      if (v & 0x20) ResetFlag(c, 2);
      if (v & 0x10) ResetFlag(c, 1);
      if ((v & 1) && !c.timerAOn) {
        c.timerA = static_cast<u16>(TimerAPeriod(c) + 1);  // the start's own round does not count
        if (v & 0x80) c.csm |= 2;  // starting timer A in CSM mode keys every slot at once
      }
      if ((v & 2) && !c.timerBOn) {
        c.timerB = TimerBPeriod(c);
        c.timerBPre = 0;
      }
      c.timerAOn = v & 1;
      c.timerBOn = (v >> 1) & 1;
      break;
    case 0x18:
      c.lfoCnt = static_cast<u16>(0x8000 - (1u << (15 - (v >> 4))));
      break;
    case 0x19:
      LfoDepth(c, v & 0x80, v & 0x7F);
      break;
    case 0x1B:
      if ((v & 0xC0) && c.port) c.port(static_cast<int>(v >> 6));
      break;
    default:
      DebugLog("YM2151 Write %02x to undocumented register #%02x\n", static_cast<int>(v), static_cast<int>(r));
      break;
  }
}

void Reset(Chip& c) {
  static_cast<ChipState&>(c) = ChipState{};
  c.settled = 0;
  c.keyMoved = 0;
  c.attenStale = ~0u;
  for (int k = 0; k < 32; k++) {
    c.level[k] = 1023;
    c.atten[k] = 1023;
    c.eg[k] = kRelease;
  }
  c.slot31Atten = 1023;
  c.idle = ~0u;
  c.noiseTimer = 31;  // the first half round of the timer moves it to 0
  for (u32 r = 0x20; r < 0x100; r++) WriteReg(c, r, 0);
}

// ---- State ----

// Any bytes load: every value is held in the range the chip keeps it in, and
// the phase steps are remade for this chip's output rate.
void Load(Chip& c, const ChipState& s) {
  static_cast<ChipState&>(c) = s;
  c.settled = 0;
  c.attenStale = ~0u;
  c.roundAcc &= 0xFFFFFFFFu;
  for (auto& row : c.mix)
    for (s32& v : row) v = std::clamp(v, -8 * 4 * 8192, 8 * 4 * 8192);
  c.slot31 = std::clamp(c.slot31, -8192, 8192);
  c.noiseReg &= 0x1FFFF;
  for (int k = 0; k < 32; k++) {
    c.level[k] = std::min<u16>(c.level[k], 1023);
    c.atten[k] = std::min<u16>(c.atten[k], 1023);
    c.eg[k] = std::min<u8>(c.eg[k], kRelease);
    c.keyOn[k] &= 1;
    c.keyLast[k] &= 1;
    MarkKey(c, k);
  }
  // The masks of idle, held, audible slots and channels with outputs in their
  // stores are taken as saved: any bits only decide what is computed.
  for (auto& ch : c.m1Out)
    for (s16& v : ch) v = std::clamp<s16>(v, -8191, 8191);
  for (s16& v : c.c1Out) v = std::clamp<s16>(v, -8191, 8191);
  for (s16& v : c.c2Out) v = std::clamp<s16>(v, -8191, 8191);
  c.slot31Atten = std::min<u16>(c.slot31Atten, 1023);
  c.lfoCnt &= 0x7FFF;
  c.timerA = std::min<u16>(c.timerA, 1025);
  c.timerB = std::min<u16>(c.timerB, 256);
  for (u8& v : c.keyPending) v &= 15;
  c.egDiv %= 3;
  c.lfoPmWave = std::min<u8>(c.lfoPmWave, 128);
  // As many rounds as one output sample can run (at least 2, as at 44,100 Hz).
  const u64 mostRounds = std::max<u64>(2, (c.roundsPerSample + 0xFFFFFFFFu) >> 32);
  c.noiseRounds = static_cast<u8>(std::min<u64>(c.noiseRounds, mostRounds));
  // The small counters and flags, each to its bits.
  static constexpr struct {
    u8 ChipState::*field;
    u8 mask;
  } kBits[] = {
      {&ChipState::keyPendingSet, 7}, {&ChipState::slot31Noise, 1}, {&ChipState::lfoPre, 7},
      {&ChipState::lfoOvf, 15},       {&ChipState::lfoExtra, 1},    {&ChipState::lfoPmMag, 0x7F},
      {&ChipState::lfoPmNeg, 1},      {&ChipState::lfoPmMoved, 1},      {&ChipState::lfoPmNextMag, 0x7F}, {&ChipState::lfoPmNextNeg, 1},
      {&ChipState::amd, 0x7F},      {&ChipState::pmd, 0x7F},
      {&ChipState::noiseTimer, 31},   {&ChipState::noiseNfrq, 31},  {&ChipState::noiseBit, 1},    {&ChipState::timerBPre, 15},
      {&ChipState::timerAOn, 1},      {&ChipState::timerBOn, 1},    {&ChipState::csm, 3},
      {&ChipState::status, 3},        {&ChipState::irqFlag, 3},
  };
  for (const auto& b : kBits) c.*b.field &= b.mask;
  // A slot remade after this round keeps the step it had for it.
  for (int k = 0; k < 32; k++) {
    if (!(c.stepLate >> k & 1)) UpdateSlot(c, k);
    c.keyCode[k] &= 31;
    UpdateRates(c, k);
  }
}

Chip* ChipAt(int n) { return gChips && n >= 0 && n < gChipCount ? &gChips[n] : nullptr; }

}  // namespace

int YM2151Init(int nChips, int nClock, int nRate) {
  if (gChips) return -1;
  if (nChips <= 0 || nClock <= 0) return 1;
  if (nRate <= 0) nRate = 44100;
  gChips = new (std::nothrow) Chip[nChips];
  if (!gChips) return 1;
  std::memset(static_cast<void*>(gChips), 0, sizeof(Chip) * nChips);
  gChipCount = nChips;
  BuildShared();
  // At the chip's own rate (clock / 64, to the nearest hertz) one sample is one round.
  const bool native = nRate == (nClock + 32) / 64;
  const double rounds = nClock / 64.0 / nRate;
  const u64 rps = native ? u64{1} << 32 : static_cast<u64>(std::min(rounds, 1024.0) * 4294967296.0);
  for (int i = 0; i < nChips; i++) {
    gChips[i].roundsPerSample = std::max<u64>(rps, 1);
    Reset(gChips[i]);
  }
  return 0;
}

void YM2151Shutdown() {
  delete[] gChips;
  gChips = nullptr;
  gChipCount = 0;
}

void YM2151ResetChip(int nChip) {
  if (Chip* c = ChipAt(nChip)) Reset(*c);
}

void YM2151WriteReg(int nChip, int nReg, int nValue) {
  if (Chip* c = ChipAt(nChip)) WriteReg(*c, static_cast<u32>(nReg) & 0xFF, static_cast<u32>(nValue) & 0xFF);
}

int YM2151ReadStatus(int nChip) {
  Chip* c = ChipAt(nChip);
  return c ? static_cast<int>(c->status) : 0;
}

void YM2151UpdateOne(int nChip, s16* pLeft, s16* pRight, int nLength) {
  Chip* c = ChipAt(nChip);
  if (!c || nLength <= 0) return;
  for (int i = 0; i < nLength; i++) Sample(*c, pLeft + i, pRight + i);
}

int YM2151StateSave(int nChip, void* pDest) {
  const Chip* c = ChipAt(nChip);
  if (!c) return 1;
  std::memcpy(pDest, static_cast<const ChipState*>(c), sizeof(ChipState));
  return 0;
}

int YM2151StateLoad(int nChip, const void* pSrc) {
  Chip* c = ChipAt(nChip);
  if (!c) return 1;
  ChipState s;
  std::memcpy(&s, pSrc, sizeof s);
  Load(*c, s);
  return 0;
}

void YM2151SetIrqHandler(int nChip, void (*pHandler)(int)) {
  if (Chip* c = ChipAt(nChip)) c->irq = pHandler;
}

void YM2151SetPortWriteHandler(int nChip, void (*pHandler)(int)) {
  if (Chip* c = ChipAt(nChip)) c->port = pHandler;
}
