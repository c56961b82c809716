// The YM2151: tables, register map and the per-sample synthesis.
#include "sound/ym2151.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

using u8 = std::uint8_t;
using s16 = std::int16_t;
using u32 = std::uint32_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

constexpr int kLevelLen = 13 * 2 * 256;  // 6,656: 13 octaves of attenuation, sign in bit 0
// Zeros past the end cover every index an audible operator can form (env < 832
// plus the largest sine entry), so the lookup needs no bounds check.
constexpr int kLevelPadded = 832 * 8 + 4608;
constexpr int kSineLen = 1024;
constexpr int kFreqCopies = 11;          // octave copies base * 2^(j - 3), j = 0..10
constexpr int kFreqLen = kFreqCopies * 768;
constexpr s32 kEnvSilent = 0x3FFFFFF;    // envelope level, 16.16; 0 is full volume
constexpr s32 kEnvInstant = 0x4000000;   // an attack step that covers the whole range

enum State { kOff = 0, kRelease = 1, kDecay2 = 2, kDecay1 = 3, kAttack = 4 };

// Shared tables, built once.
s32 gLevel[kLevelPadded];
u32 gSine[kSineLen];
s32 gD1l[16];
u32 gLfoAm[4][512], gLfoPm[4][512];  // log-form waveform steps
u32 gLfoDepth[128];
bool gShared = false;

// What changes only on register writes; the per-sample values live in Chip's arrays.
struct Operator {
  s32 dt1;          // detune-1 step at the current key code
  u32 dt1Row;       // register value 0..7
  u32 dt2;          // 0, 384, 500 or 608 added to the key-code index
  u32 mul;          // MUL * 2, or 1 for MUL 0
  u32 ksShift;      // 5 - KS
  u32 ar, d1r, d2r, rr;
  s32 arStep, d1rStep, d2rStep, rrStep;
  s32 d1l;
  int state;
  bool key;
  // M1 only: feedback shift (0: none) and its last two outputs.
  int fbShift;
  s32 fb[2];
};

struct Chip;
using ChannelCalc = s32 (*)(Chip&, int ch);

struct Chip {
  // Per operator, as arrays so the per-sample passes over all 32 vectorise.
  u32 phase[32], inc[32];
  s32 level[32];              // envelope, 16.16
  s32 envStep[32], envLimit[32];  // the current state's step and the level that ends it
  u32 tl[32];                 // TL * 8
  u32 amMask[32];
  u32 env[32];                // this sample's attenuation, TL + envelope + AM
  u32 envBase[32];            // TL + AM, remade when the LFO's AM value or a register moves
  s32 envBaseAm;              // the LFO AM value envBase was made for; -1: remake
  u32 attacking;              // operators in attack, one bit each
  Operator op[32];
  u32 kc[8], kf[8], kci[8];  // key code, key fraction, key-code index
  u32 pms[8], ams[8];
  s32 pmLast[8];           // the pitch offset pmDelta was made for
  u32 pmDelta[8][4];       // per slot: modulated increment minus the plain one
  u32 lmask[8], rmask[8];
  u32 alg[8];
  ChannelCalc calc[8];

  u32 lfoPhase, lfoInc, lfoWave;
  u32 amDepth, pmDepth;
  s32 lfoAm, lfoPm;
  u32 test;

  u32 noiseOn, noiseInc, noisePhase, noiseSr;

  u32 timerAVal, timerBVal, timerCtl;
  bool timerAOn, timerBOn;
  s64 timerACnt, timerBCnt;
  u32 status, irqFlag;
  bool csmKeyOn, csmKeyOff;

  // Clock-dependent tables.
  u32 freq[kFreqLen];
  s32 dt1Step[8][32];
  s32 rate[128];
  s32 timerA[1024], timerB[256];
  u32 noiseTab[32];
  u32 lfoTab[256];

  u8 reg[256];  // the last value written to each register, for the state

  void (*irq)(int);
  void (*port)(int);
};

Chip* gChips = nullptr;
int gChipCount = 0;

// Registers outside the map go to a debug hook that has no effect.
void DebugLog(const char*, int, int) {}

int Halve(double x) {
  int v = static_cast<int>(x);
  return (v & 1) ? v / 2 + 1 : v / 2;
}

// Table values that huge or tiny output rates would push out of range are held at the bounds.
s32 ClampS32(double x) {
  if (!(x > -2147483648.0)) return INT32_MIN;
  if (x >= 2147483647.0) return INT32_MAX;
  return static_cast<s32>(x);
}
u32 ClampU32(double x) {
  if (!(x > 0)) return 0;
  if (x >= 4294967295.0) return UINT32_MAX;
  return static_cast<u32>(x);
}

constexpr u8 kDt1Rows[3][32] = {
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};
constexpr u32 kDt2[4] = {0, 384, 500, 608};

int LogForm(double ratio) { return 2 * Halve(512.0 * std::log2(ratio)); }

void BuildShared() {
  if (gShared) return;
  for (int x = 0; x < 256; x++) {
    int m = static_cast<int>(std::floor(65536.0 / std::pow(2.0, (x + 1) / 256.0)));
    int n = Halve(m >> 4) * 4;
    for (int i = 0; i < 13; i++) {
      gLevel[2 * x + 512 * i] = n >> i;
      gLevel[2 * x + 1 + 512 * i] = -(n >> i);
    }
  }
  for (int i = 0; i < kSineLen; i++) {
    double s = std::sin((2 * i + 1) * M_PI / 1024.0);
    gSine[i] = 2 * Halve(512.0 * std::log2(1.0 / std::fabs(s))) + (s < 0 ? 1 : 0);
  }
  for (int i = 0; i < 16; i++) gD1l[i] = (i < 15 ? i : 31) * 32 << 16;

  // LFO waveforms as (a, b) pairs in log form: a 0..255 attenuation, b -128..127 pitch.
  auto amLog = [](int a) { return static_cast<u32>(LogForm(a ? 255.0 / a : 25500.0)); };
  auto pmLog = [](int b) {
    if (b > 0) return static_cast<u32>(LogForm(127.0 / b));
    if (b < 0) return static_cast<u32>(LogForm(-128.0 / b) + 1);
    return static_cast<u32>(LogForm(12700.0));
  };
  u32 seed = 0x1234567u;  // noise waveform: any fixed sequence of random bytes
  for (int n = 0; n < 512; n++) {
    const int a[4] = {255 - n / 2, n < 256 ? 255 : 0, n < 256 ? 255 - n : n - 256, 0};
    const int b[4] = {n < 256 ? n / 2 : n / 2 - 256, n < 256 ? 127 : -128,
                      n < 128 ? n : (n < 384 ? 255 - n : n - 511), 0};
    for (int w = 0; w < 3; w++) {
      gLfoAm[w][n] = amLog(a[w]);
      gLfoPm[w][n] = pmLog(b[w]);
    }
    seed = seed * 1103515245u + 12345u;
    gLfoAm[3][n] = amLog((seed >> 16) & 0xFF);
    seed = seed * 1103515245u + 12345u;
    gLfoPm[3][n] = pmLog(static_cast<int>((seed >> 16) & 0xFF) - 128);
  }
  for (int d = 0; d < 128; d++) gLfoDepth[d] = LogForm(d ? 8192.0 / (2 * d) : 819200.0);
  gShared = true;
}

// One octave of phase increments, C# upwards, from 1299 to 2593 on a gently stretched
// exponential (the chip's own table is not quite equal-tempered).
double OctaveStep(int i) { return std::round(1299.0 * std::pow(2593.0 / 1299.0, i / 767.0)); }

void BuildChipTables(Chip& c, double clock, double rate) {
  for (int i = 0; i < 768; i++) {
    u32 base = (ClampU32(OctaveStep(i) * (clock / 64.0) / rate * 64.0) >> 6 & 0x3FFFFFF) * 64;
    for (int j = 0; j < kFreqCopies; j++)
      c.freq[768 * j + i] = j < 3 ? (base >> (3 - j)) & ~63u : base << (j - 3);
  }
  for (int row = 0; row < 4; row++)
    for (int k = 0; k < 32; k++) {
      double v = row ? kDt1Rows[row - 1][k] : 0;
      s32 step = ClampS32(v * (clock / 64.0) * std::ldexp(1.0, -20) * 1024.0 / rate * 65536.0);
      c.dt1Step[row][k] = step;
      c.dt1Step[row + 4][k] = -step;
    }
  const double r = clock / rate;
  for (int i = 0; i < 34; i++) c.rate[i] = 0;
  for (int w = 2; w < 64; w++) {
    double x = r * std::ldexp(1.0, w >> 2) * 65536.0 / 786432.0;
    if (w < 60) x *= 1.0 + (w & 3) / 4.0;
    s32 v = ClampS32(x);
    c.rate[w + 32] = v < kEnvInstant ? v : kEnvInstant;
  }
  for (int i = 96; i < 128; i++) c.rate[i] = c.rate[63 + 32];
  // Periods are at least one sixteenth-sixteenth of a sample so that reloads always progress.
  for (int i = 0; i < 1024; i++)
    c.timerA[i] = std::max<s32>(1, ClampS32((1024 - i) * 64.0 / clock * rate * 65536.0));
  for (int i = 0; i < 256; i++)
    c.timerB[i] = std::max<s32>(1, ClampS32((256 - i) * 1024.0 / clock * rate * 65536.0));
  for (int n = 0; n < 32; n++) {
    int m = n == 31 ? 30 : n;
    double steps = static_cast<int>(65536.0 / ((32 - m) * 32));
    c.noiseTab[n] = ClampU32(steps * 64.0 * (clock / 64.0) / rate);
  }
  for (int v = 0; v < 256; v++) {
    int k = 255 - v, j = k & 15, w = k >> 4;
    double f = std::fabs(clock / 65536.0 / std::ldexp(1.0, w) -
                         (j + 1) * clock / std::ldexp(1.0, 21) / std::ldexp(1.0, w));
    c.lfoTab[v] = ClampU32(f * 512.0 / rate * std::ldexp(1.0, 23));
  }
}

// ---- Per-operator and per-channel updates from the registers ----

// Outside attack the envelope only adds a step until it reaches a limit; keeping
// both at hand makes the per-sample work one add and one compare.
void Refresh(Chip& c, int k) {
  const Operator& o = c.op[k];
  switch (o.state) {
    case kDecay1: c.envStep[k] = o.d1rStep; c.envLimit[k] = o.d1l; break;
    case kDecay2: c.envStep[k] = o.d2rStep; c.envLimit[k] = kEnvSilent + 1; break;
    case kRelease: c.envStep[k] = o.rrStep; c.envLimit[k] = kEnvSilent + 1; break;
    default: c.envStep[k] = 0; c.envLimit[k] = INT32_MAX; break;  // off, or attack (stepped apart)
  }
}

void Enter(Chip& c, int k, int state) {
  c.op[k].state = state;
  if (state == kAttack) c.attacking |= 1u << k;
  else c.attacking &= ~(1u << k);
  Refresh(c, k);
}

s32 RateStep(const Chip& c, u32 index) { return c.rate[index < 128 ? index : 127]; }

void UpdateRates(Chip& c, int n, u32 kc) {
  Operator& o = c.op[n];
  u32 k = kc >> o.ksShift;
  u32 a = o.ar ? 2 * o.ar + 32 + k : k;
  o.arStep = a > 93 ? kEnvInstant : RateStep(c, a);
  o.d1rStep = RateStep(c, o.d1r ? 2 * o.d1r + 32 + k : k);
  o.d2rStep = RateStep(c, o.d2r ? 2 * o.d2r + 32 + k : k);
  o.rrStep = RateStep(c, 4 * o.rr + 34 + k);
  Refresh(c, n);
}

u32 FreqAt(const Chip& c, s32 index) {
  return c.freq[index < 0 ? 0 : (index >= kFreqLen ? kFreqLen - 1 : index)];
}

constexpr s32 kPmStale = INT32_MIN;

void UpdateInc(Chip& c, int k) {
  Operator& o = c.op[k];
  int ch = k & 7;
  o.dt1 = c.dt1Step[o.dt1Row][c.kc[ch] >> 2];
  c.inc[k] = (FreqAt(c, static_cast<s32>(c.kci[ch] + o.dt2)) + static_cast<u32>(o.dt1)) * o.mul / 2;
  c.pmLast[ch] = kPmStale;
}

void UpdateChannel(Chip& c, int ch) {
  c.kci[ch] = (c.kc[ch] - c.kc[ch] / 4) * 64 + 768 + c.kf[ch];
  for (int k = ch; k < 32; k += 8) {
    UpdateInc(c, k);
    UpdateRates(c, k, c.kc[ch]);
  }
}

void KeyOn(Chip& c, int k) {
  if (c.op[k].key) return;
  c.op[k].key = true;
  c.phase[k] = 0;
  Enter(c, k, kAttack);
}

void KeyOff(Chip& c, int k) {
  if (!c.op[k].key) return;
  c.op[k].key = false;
  if (c.op[k].state > kRelease) Enter(c, k, kRelease);
}

void RaiseFlag(Chip& c, u32 bit) {
  if (!c.status && c.irq) c.irq(1);
  if (!c.status) c.irqFlag = bit;
  c.status |= bit;
}

void ResetFlag(Chip& c, u32 bit) {
  if (!(c.status & bit)) return;
  c.status &= ~bit;
  if (c.irqFlag == bit) {
    c.irqFlag = 0;
    if (c.irq) c.irq(0);
  }
}

// Brings a counter that ran out back above zero with as many periods as needed.
bool Reload(s64& counter, s32 period) {
  if (counter > 0) return false;
  counter += static_cast<s64>(period) * ((-counter) / period + 1);
  return true;
}

// ---- Synthesis ----

// Where M1, C1 and M2 send their output in each algorithm (C2 always goes out).
enum : u8 { kC1 = 1, kM2 = 2, kC2 = 4, kOut = 8 };
constexpr u8 kRoute[8][3] = {
    {kC1, kM2, kC2}, {kM2, kM2, kC2}, {kC2, kM2, kC2}, {kC1, kC2, kC2},
    {kC1, kOut, kC2}, {kC1 | kM2 | kC2, kOut, kOut}, {kC1, kOut, kOut}, {kOut, kOut, kOut},
};

inline s32 OpOut(u32 env, u32 index) {
  if (env >= 832) return 0;
  return gLevel[env * 8 + gSine[index & 1023]];
}

inline s32 Modulated(const Chip& c, int k, s32 x) {
  return OpOut(c.env[k], static_cast<u32>(static_cast<s32>(c.phase[k] >> 16) + (x >> 1)));
}

template <int Alg, bool Noise>
s32 CalcChannel(Chip& c, int ch) {
  constexpr u8 r1 = kRoute[Alg][0], r2 = kRoute[Alg][1], r3 = kRoute[Alg][2];
  s32 acc[4] = {};  // c1, m2, c2, out
  auto route = [&acc](u8 to, s32 v) {
    if (to & kC1) acc[0] += v;
    if (to & kM2) acc[1] += v;
    if (to & kC2) acc[2] += v;
    if (to & kOut) acc[3] += v;
  };
  const int m1 = ch, m2 = ch + 8, c1 = ch + 16, c2 = ch + 24;
  Operator& op1 = c.op[m1];

  route(r1, op1.fb[0]);  // M1 reaches its target one sample late
  u32 index = c.phase[m1] >> 16;
  if (op1.fbShift)
    index = ((c.phase[m1] & ~0xFFFFu) + (static_cast<u32>(op1.fb[0] + op1.fb[1]) << op1.fbShift)) >> 16;
  op1.fb[1] = op1.fb[0];
  op1.fb[0] = OpOut(c.env[m1], index);

  route(r2, Modulated(c, c1, acc[0]));
  route(r3, Modulated(c, m2, acc[1]));
  if constexpr (Noise) {
    u32 env = c.env[c2];
    s32 v = env > 1022 ? 0 : static_cast<s32>((env ^ 0x3FF) * 2);
    acc[3] += (c.noiseSr & 0x10000) ? v : -v;
  } else {
    acc[3] += Modulated(c, c2, acc[2]);
  }
  return acc[3];
}

template <int... A>
constexpr ChannelCalc kCalc[2][8] = {{CalcChannel<A, false>...}, {CalcChannel<A, true>...}};
constexpr auto& kCalcTable = kCalc<0, 1, 2, 3, 4, 5, 6, 7>;

// Channel 7 swaps in the noise form of its algorithm while noise is on.
void SetCalc(Chip& c, int ch) { c.calc[ch] = kCalcTable[ch == 7 && c.noiseOn ? 1 : 0][c.alg[ch]]; }

// Pitch modulation: the channel's phases run at the modulated increment this sample.
void ApplyPm(Chip& c, int ch) {
  s32 pm = c.lfoPm;
  u32 pms = c.pms[ch];
  s32 d = pms > 5 ? pm * (1 << (pms - 5)) : pm >> (6 - pms);
  if (!d) return;
  // The LFO moves the offset only every few hundred samples: keep the increments.
  if (d != c.pmLast[ch]) {
    c.pmLast[ch] = d;
    for (int s = 0; s < 4; s++) {
      const Operator& o = c.op[ch + 8 * s];
      s32 index = static_cast<s32>(c.kci[ch]) + d + static_cast<s32>(o.dt2);
      c.pmDelta[ch][s] = (FreqAt(c, index) + static_cast<u32>(o.dt1)) * o.mul / 2 - c.inc[ch + 8 * s];
    }
  }
  for (int s = 0; s < 4; s++) c.phase[ch + 8 * s] += c.pmDelta[ch][s];
}

void StepAttack(Chip& c, int k) {
  s32& level = c.level[k];
  s32 t = level - c.op[k].arStep;
  s32 n = (level >> 16) - (t >> 16);
  if (n > 0) {
    // Whole units fall by 1 + level / 16 each: the attack's exponential approach.
    level = (level & ~0xFFFF) | (t & 0xFFFF);
    for (; n > 0 && level > 0xFFFF; n--) level -= (1 + (level >> 20)) << 16;
  } else {
    level = t;
  }
  if (level <= 0xFFFF) {
    if (level < 0) level = 0;
    Enter(c, k, kDecay1);
  }
}

// Decay and release add their step; the rare operator that reached its limit moves on.
void StepEnvelopes(Chip& c) {
  s32 reached = 0;
  for (int k = 0; k < 32; k++) {
    c.level[k] += c.envStep[k];
    reached |= c.level[k] >= c.envLimit[k];
  }
  if (reached)
    for (int k = 0; k < 32; k++) {
      if (c.level[k] < c.envLimit[k]) continue;
      bool decay1 = c.op[k].state == kDecay1;
      c.level[k] = decay1 ? c.op[k].d1l : kEnvSilent;
      Enter(c, k, decay1 ? kDecay2 : kOff);
    }
  for (u32 a = c.attacking; a; a &= a - 1) StepAttack(c, __builtin_ctz(a));
}

// A channel whose four operators are all below hearing, with no feedback left
// in M1, outputs 0 and changes nothing: most of a tune's channels most of the time.
bool Silent(const Chip& c, int ch) {
  const u32 c2Limit = ch == 7 && c.noiseOn ? 1023 : 832;
  return c.env[ch] >= 832 && c.env[ch + 8] >= 832 && c.env[ch + 16] >= 832 && c.env[ch + 24] >= c2Limit &&
         !c.op[ch].fb[0] && !c.op[ch].fb[1];
}

void Sample(Chip& c, s16* pl, s16* pr) {
  if (c.envBaseAm != c.lfoAm) {
    c.envBaseAm = c.lfoAm;
    for (int k = 0; k < 32; k++) {
      u32 ams = c.ams[k & 7];
      c.envBase[k] = c.tl[k] + ((ams ? static_cast<u32>(c.lfoAm) << (ams - 1) : 0) & c.amMask[k]);
    }
  }
  for (int k = 0; k < 32; k++) c.env[k] = c.envBase[k] + static_cast<u32>(c.level[k] >> 16);
  s32 l = 0, r = 0;
  for (int ch = 0; ch < 8; ch++) {
    if (c.pms[ch]) ApplyPm(c, ch);
    if (Silent(c, ch)) continue;
    s32 out = c.calc[ch](c, ch);
    l += out & static_cast<s32>(c.lmask[ch]);
    r += out & static_cast<s32>(c.rmask[ch]);
  }
  *pl = static_cast<s16>(l < -32768 ? -32768 : (l > 32767 ? 32767 : l));
  *pr = static_cast<s16>(r < -32768 ? -32768 : (r > 32767 ? 32767 : r));

  if (c.timerAOn) {
    c.timerACnt -= 0x10000;
    if (Reload(c.timerACnt, c.timerA[c.timerAVal])) {
      if (c.timerCtl & 0x04) RaiseFlag(c, 1);
      if (c.timerCtl & 0x80) c.csmKeyOn = true;
    }
  }

  if (c.test & 2) {
    c.lfoPhase = 0;
  } else {
    c.lfoPhase += c.lfoInc;
  }
  u32 step = c.lfoPhase >> 23;
  u32 ai = gLfoAm[c.lfoWave][step] + c.amDepth, pi = gLfoPm[c.lfoWave][step] + c.pmDepth;
  c.lfoAm = ai < static_cast<u32>(kLevelLen) ? gLevel[ai] : 0;
  c.lfoPm = pi < static_cast<u32>(kLevelLen) ? gLevel[pi] : 0;

  c.noisePhase += c.noiseInc;
  for (u32 n = c.noisePhase >> 16; n; n--)
    c.noiseSr = ((((c.noiseSr >> 3) ^ ~c.noiseSr) & 1) << 16) | (c.noiseSr >> 1);
  c.noisePhase &= 0xFFFF;

  if (c.csmKeyOff) {
    c.csmKeyOff = false;
    for (int k = 0; k < 32; k++)
      if (!c.op[k].key && c.op[k].state > kRelease) Enter(c, k, kRelease);
  }
  if (c.csmKeyOn) {
    c.csmKeyOn = false;
    c.csmKeyOff = true;
    for (int k = 0; k < 32; k++)
      if (!c.op[k].key) {
        c.phase[k] = 0;
        Enter(c, k, kAttack);
      }
  }

  for (int k = 0; k < 32; k++) c.phase[k] += c.inc[k];
  StepEnvelopes(c);
}

// ---- Register map ----

void WriteTimerCtl(Chip& c, u32 v) {
  if (v & 0x20) ResetFlag(c, 2);
  if (v & 0x10) ResetFlag(c, 1);
  if (v & 0x02) {
    if (!c.timerBOn) c.timerBCnt = c.timerB[c.timerBVal];
    c.timerBOn = true;
  } else {
    c.timerBOn = false;
  }
  if (v & 0x01) {
    if (!c.timerAOn) c.timerACnt = c.timerA[c.timerAVal];
    c.timerAOn = true;
  } else {
    c.timerAOn = false;
  }
  c.timerCtl = v;
}

void WriteLow(Chip& c, u32 r, u32 v) {
  switch (r) {
    case 0x01: c.test = v; break;
    case 0x08: {
      int ch = v & 7;
      // Bits 3, 4, 5, 6 key M1, C1, M2, C2 (operators 0, 16, 8, 24 of the channel).
      constexpr int kSlot[4] = {0, 16, 8, 24};
      for (int b = 0; b < 4; b++) {
        if (v & (8u << b)) KeyOn(c, ch + kSlot[b]); else KeyOff(c, ch + kSlot[b]);
      }
      break;
    }
    case 0x0F:
      c.noiseOn = v & 0x80;
      c.noiseInc = c.noiseTab[v & 31];
      SetCalc(c, 7);
      break;
    case 0x10: c.timerAVal = (c.timerAVal & 3) | (v << 2); break;
    case 0x11: c.timerAVal = (c.timerAVal & ~3u) | (v & 3); break;
    case 0x12: c.timerBVal = v; break;
    case 0x14: WriteTimerCtl(c, v); break;
    case 0x18: c.lfoInc = c.lfoTab[v]; break;
    case 0x19:
      if (v & 0x80) c.pmDepth = gLfoDepth[v & 0x7F] + 512;
      else c.amDepth = gLfoDepth[v & 0x7F];
      break;
    case 0x1B:
      c.lfoWave = v & 3;
      if ((v & 0xC0) && c.port) c.port(static_cast<int>(v >> 6));
      break;
    default: DebugLog("YM2151 Write %02x to undocumented register #%02x\n", static_cast<int>(v), static_cast<int>(r)); break;
  }
}

// With Update false a write only sets the register's fields: a state load sets
// them all, then remakes what follows from them once per channel.
template <bool Update>
void WriteOperator(Chip& c, u32 r, u32 v) {
  int k = r & 0x1F, ch = r & 7;
  Operator& o = c.op[k];
  switch (r & 0xE0) {
    case 0x40:
      o.dt1Row = (v >> 4) & 7;
      o.mul = (v & 15) ? (v & 15) * 2 : 1;
      if constexpr (Update) UpdateInc(c, k);
      break;
    case 0x60:
      c.tl[k] = (v & 0x7F) * 8;
      c.envBaseAm = -1;
      break;
    case 0x80:
      o.ksShift = 5 - (v >> 6);
      o.ar = v & 31;
      if constexpr (Update) UpdateRates(c, k, c.kc[ch]);
      break;
    case 0xA0:
      c.amMask[k] = (v & 0x80) ? ~0u : 0;
      c.envBaseAm = -1;
      o.d1r = v & 31;
      if constexpr (Update) UpdateRates(c, k, c.kc[ch]);
      break;
    case 0xC0:
      o.dt2 = kDt2[v >> 6];
      o.d2r = v & 31;
      if constexpr (Update) {
        UpdateInc(c, k);
        UpdateRates(c, k, c.kc[ch]);
      }
      break;
    case 0xE0:
      o.d1l = gD1l[v >> 4];
      o.rr = v & 15;
      if constexpr (Update) UpdateRates(c, k, c.kc[ch]);
      break;
  }
}

template <bool Update = true>
void WriteReg(Chip& c, u32 r, u32 v) {
  c.reg[r] = static_cast<u8>(v);
  if (r < 0x20) return WriteLow(c, r, v);
  if (r >= 0x40) return WriteOperator<Update>(c, r, v);
  int ch = r & 7;
  switch (r & 0x38) {
    case 0x20: {
      c.rmask[ch] = (v & 0x80) ? ~0u : 0;
      c.lmask[ch] = (v & 0x40) ? ~0u : 0;
      u32 fb = (v >> 3) & 7;
      c.op[ch].fbShift = fb ? static_cast<int>(fb) + 6 : 0;
      c.alg[ch] = v & 7;
      SetCalc(c, ch);
      break;
    }
    case 0x28:
      c.kc[ch] = v & 0x7F;
      if constexpr (Update) UpdateChannel(c, ch);
      break;
    case 0x30:
      c.kf[ch] = v >> 2;
      if constexpr (Update) UpdateChannel(c, ch);
      break;
    case 0x38:
      c.pms[ch] = (v >> 4) & 7;
      c.ams[ch] = v & 3;
      c.envBaseAm = -1;
      break;
  }
}

void Reset(Chip& c) {
  for (int k = 0; k < 32; k++) {
    c.op[k] = Operator{};
    c.op[k].mul = 1;
    c.op[k].ksShift = 5;
    c.phase[k] = c.inc[k] = c.tl[k] = c.amMask[k] = 0;
    c.level[k] = kEnvSilent;
    Enter(c, k, kOff);
  }
  std::memset(c.kc, 0, sizeof c.kc);
  std::memset(c.kf, 0, sizeof c.kf);
  std::memset(c.pms, 0, sizeof c.pms);
  std::memset(c.ams, 0, sizeof c.ams);
  c.lfoPhase = c.lfoInc = c.lfoWave = 0;
  c.amDepth = c.pmDepth = gLfoDepth[0];
  c.pmDepth += 512;
  c.lfoAm = c.lfoPm = 0;
  c.envBaseAm = -1;
  c.test = c.timerCtl = c.timerAVal = c.timerBVal = 0;
  c.timerAOn = c.timerBOn = false;
  c.timerACnt = c.timerBCnt = 0;
  c.status = c.irqFlag = 0;
  c.csmKeyOn = c.csmKeyOff = false;
  c.noiseOn = c.noisePhase = c.noiseSr = 0;
  c.noiseInc = c.noiseTab[0];
  for (int ch = 0; ch < 8; ch++) {
    c.alg[ch] = 0;
    SetCalc(c, ch);
  }
  std::memset(c.reg, 0, sizeof c.reg);
  WriteReg(c, 0x1B, 0);
  for (u32 r = 0x20; r < 0x100; r++) WriteReg(c, r, 0);
}

// ---- State ----

// What the registers alone do not tell: phases, envelopes, feedback, LFO,
// noise and timers. Everything else is rebuilt from the register image.
struct Saved {
  u8 reg[256];
  u32 amDepth, pmDepth;  // register 0x19 sets one or the other: the image keeps only the last
  u32 phase[32];
  s32 level[32];
  u32 envBase[32];
  s32 envBaseAm;
  s32 fb[8][2];
  u8 state[32], key[32];
  u32 lfoPhase;
  s32 lfoAm, lfoPm;
  u32 noisePhase, noiseSr;
  s64 timerACnt, timerBCnt;
  u32 status, irqFlag;
  u8 csmKeyOn, csmKeyOff;
  u8 lfoUnset;  // 1: the LFO stands as reset left it, register 0x18 not yet written
  u8 pad[5];
};
static_assert(sizeof(Saved) == YM2151_STATE_LEN);

constexpr s32 kOutMax = 8192;          // above any operator output or LFO value
constexpr s64 kTimerMax = s64{1} << 40;  // far above any period in 16.16 samples

void Save(const Chip& c, Saved& s) {
  std::memset(&s, 0, sizeof s);
  std::memcpy(s.reg, c.reg, sizeof s.reg);
  s.amDepth = c.amDepth;
  s.pmDepth = c.pmDepth;
  std::memcpy(s.phase, c.phase, sizeof s.phase);
  std::memcpy(s.level, c.level, sizeof s.level);
  std::memcpy(s.envBase, c.envBase, sizeof s.envBase);
  s.envBaseAm = c.envBaseAm;
  for (int k = 0; k < 32; k++) {
    s.state[k] = static_cast<u8>(c.op[k].state);
    s.key[k] = c.op[k].key;
  }
  for (int ch = 0; ch < 8; ch++) {
    s.fb[ch][0] = c.op[ch].fb[0];
    s.fb[ch][1] = c.op[ch].fb[1];
  }
  s.lfoUnset = c.lfoInc == 0 && c.lfoTab[c.reg[0x18]] != 0;
  s.lfoPhase = c.lfoPhase;
  s.lfoAm = c.lfoAm;
  s.lfoPm = c.lfoPm;
  s.noisePhase = c.noisePhase;
  s.noiseSr = c.noiseSr;
  s.timerACnt = c.timerACnt;
  s.timerBCnt = c.timerBCnt;
  s.status = c.status;
  s.irqFlag = c.irqFlag;
  s.csmKeyOn = c.csmKeyOn;
  s.csmKeyOff = c.csmKeyOff;
}

// The register image is replayed without the writes' side effects (no key-on,
// no timer start or flag reset, no callbacks): with the running values put
// back after it, each held in the range the chip itself keeps it in, that
// sets every field that Reset would.
void Load(Chip& c, const Saved& s) {
  for (u32 r = 0x20; r < 0x100; r++) WriteReg<false>(c, r, s.reg[r]);
  for (int ch = 0; ch < 8; ch++) UpdateChannel(c, ch);
  for (u32 r : {0x0Fu, 0x10u, 0x11u, 0x12u, 0x18u}) WriteLow(c, r, s.reg[r]);
  std::memcpy(c.reg, s.reg, sizeof c.reg);
  c.test = s.reg[0x01];
  c.lfoWave = s.reg[0x1B] & 3;
  c.timerCtl = s.reg[0x14];
  c.timerAOn = c.timerCtl & 0x01;
  c.timerBOn = c.timerCtl & 0x02;
  c.amDepth = s.amDepth;
  c.pmDepth = s.pmDepth;
  std::memcpy(c.phase, s.phase, sizeof c.phase);
  std::memcpy(c.envBase, s.envBase, sizeof c.envBase);
  c.envBaseAm = s.envBaseAm;
  for (int k = 0; k < 32; k++) {
    c.level[k] = std::clamp<s32>(s.level[k], 0, kEnvSilent);
    c.op[k].key = s.key[k] != 0;
    Enter(c, k, s.state[k] <= kAttack ? static_cast<int>(s.state[k]) : static_cast<int>(kOff));
  }
  for (int ch = 0; ch < 8; ch++) {
    c.op[ch].fb[0] = std::clamp<s32>(s.fb[ch][0], -kOutMax, kOutMax);
    c.op[ch].fb[1] = std::clamp<s32>(s.fb[ch][1], -kOutMax, kOutMax);
    c.pmLast[ch] = kPmStale;
  }
  if (s.lfoUnset) c.lfoInc = 0;
  c.lfoPhase = s.lfoPhase;
  c.lfoAm = std::clamp<s32>(s.lfoAm, -kOutMax, kOutMax);
  c.lfoPm = std::clamp<s32>(s.lfoPm, -kOutMax, kOutMax);
  c.noisePhase = s.noisePhase & 0xFFFF;
  c.noiseSr = s.noiseSr & 0x1FFFF;
  c.timerACnt = std::clamp<s64>(s.timerACnt, -kTimerMax, kTimerMax);
  c.timerBCnt = std::clamp<s64>(s.timerBCnt, -kTimerMax, kTimerMax);
  c.status = s.status & 3;
  c.irqFlag = s.irqFlag & 3;
  c.csmKeyOn = s.csmKeyOn != 0;
  c.csmKeyOff = s.csmKeyOff != 0;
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
  for (int i = 0; i < nChips; i++) {
    BuildChipTables(gChips[i], nClock, nRate);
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
  if (c->timerBOn) {
    c->timerBCnt -= static_cast<s64>(nLength) << 16;
    if (Reload(c->timerBCnt, c->timerB[c->timerBVal]) && (c->timerCtl & 0x08)) RaiseFlag(*c, 2);
  }
  for (int i = 0; i < nLength; i++) Sample(*c, pLeft + i, pRight + i);
}

int YM2151StateSave(int nChip, void* pDest) {
  const Chip* c = ChipAt(nChip);
  if (!c) return 1;
  Saved s;
  Save(*c, s);
  std::memcpy(pDest, &s, sizeof s);
  return 0;
}

int YM2151StateLoad(int nChip, const void* pSrc) {
  Chip* c = ChipAt(nChip);
  if (!c) return 1;
  Saved s;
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
