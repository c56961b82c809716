// The board's input bytes and their packing into the eight port bytes.
#include "cps.h"

#include <cstring>

u8 CpsInp000[8], CpsInp001[8], CpsInp010[8], CpsInp011[8];
u8 CpsInp018[8], CpsInp020[8], CpsInp021[8], CpsInp177[8];
u8 CpsInpReset;
u8 CpsDipA, CpsDipB, CpsDipC;

u8 nCpsPort000, nCpsPort001, nCpsPort010, nCpsPort011;
u8 nCpsPort018, nCpsPort020, nCpsPort021, nCpsPort177;

namespace {

struct PortPair {
  u8* pInp;
  u8* pPort;
};

const PortPair kPorts[] = {
    {CpsInp000, &nCpsPort000}, {CpsInp001, &nCpsPort001}, {CpsInp010, &nCpsPort010},
    {CpsInp011, &nCpsPort011}, {CpsInp018, &nCpsPort018}, {CpsInp020, &nCpsPort020},
    {CpsInp021, &nCpsPort021}, {CpsInp177, &nCpsPort177},
};

// Pressing both ends of an axis is impossible on a real stick.
void StopOpposites(u8* p) {
  if (p[0] && p[1]) p[0] = p[1] = 0;  // right, left
  if (p[2] && p[3]) p[2] = p[3] = 0;  // down, up
}

}  // namespace

int CpsInputsMake() {
  for (const PortPair& pp : kPorts) {
    u8 v = 0;
    for (int k = 0; k < 8; k++) v |= static_cast<u8>((pp.pInp[k] & 1) << k);
    *pp.pPort = v;
  }
  return 0;
}

int CpsInputsClear() {
  for (const PortPair& pp : kPorts) {
    std::memset(pp.pInp, 0, 8);
    *pp.pPort = 0;
  }
  return 0;
}

int CpsStopOpposites() {
  StopOpposites(CpsInp001);
  StopOpposites(CpsInp000);
  return 0;
}
