// The YM2151 against renders of a die-level model of the chip: every reference
// patch (an event list and its render at the chip's own rate) rendered through
// our chip and compared sample for sample, as the reference's score.py does:
// SNR = reference energy over difference energy, both channels, no alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sound/ym2151_tables.h"
#include "ym2151_events.h"

namespace {

const std::filesystem::path kPatches = QUARNEL_YM_PATCHES;
const std::filesystem::path kData = kPatches.parent_path() / "data";
constexpr double kGoal = 50.0;  // dB

double Snr(const std::vector<std::int16_t>& ref, const std::vector<std::int16_t>& got) {
  double e = 0, d = 0;
  for (size_t i = 0; i < ref.size(); i++) {
    const double r = ref[i], x = got[i] - r;
    e += r * r;
    d += x * x;
  }
  if (d == 0) return INFINITY;
  return e == 0 ? -INFINITY : 10 * std::log10(e / d);
}

// The rows of one of the chip's tables (CSV, a header line, '#' comments).
std::vector<std::vector<int>> Csv(const std::string& name) {
  std::ifstream f(kData / name);
  std::vector<std::vector<int>> rows;
  std::string line;
  bool header = true;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<int> row;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, ',');) row.push_back(std::stoi(cell));
    rows.push_back(row);
  }
  return rows;
}

// Our copies of the chip's pitch, DT1 and envelope step tables are the chip's.
TEST(Ym2151Reference, TablesAreTheChips) {
  if (!std::filesystem::is_directory(kData)) GTEST_SKIP() << kData << " is not here";
  const auto pitch = Csv("pitch.csv");  // code13, dt2, final13, keycode5, block, fnum, inc_mul1
  ASSERT_EQ(pitch.size(), 32768u);
  for (const auto& r : pitch) ASSERT_EQ(ym2151::kFnum[r[2] & 1023], r[5]) << "key position " << r[2];
  const auto dt1 = Csv("dt1.csv");
  ASSERT_EQ(dt1.size(), 32u);
  for (const auto& r : dt1)
    for (int m = 0; m < 3; m++) EXPECT_EQ(ym2151::kDt1[r[0]][m], r[1 + m]) << "key code " << r[0] << ", DT1 " << m + 1;
  const auto steps = Csv("eg_fast_steps.csv");
  ASSERT_EQ(steps.size(), 4u);
  for (const auto& r : steps)
    for (int p = 0; p < 4; p++) EXPECT_EQ(ym2151::kEgFastExtra[r[0]][p], r[1 + p]) << "rate mod 4 " << r[0] << ", p " << p;
}

TEST(Ym2151Reference, EveryPatchMatchesTheChip) {
  if (!std::filesystem::is_directory(kPatches)) GTEST_SKIP() << kPatches << " is not here";
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(kPatches))
    if (f.path().extension() == ".txt") names.push_back(f.path().stem().string());
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  int nGood = 0;
  for (const std::string& name : names) {
    YmEventList list;
    std::vector<std::int16_t> ref;
    std::string sError;
    ASSERT_TRUE(YmReadEvents((kPatches / (name + ".txt")).string(), list, sError)) << sError;
    ASSERT_TRUE(YmReadWav((kPatches / (name + ".wav")).string(), ref, sError)) << sError;
    const std::vector<std::int16_t> got = YmRenderEvents(list);
    ASSERT_EQ(got.size(), ref.size()) << name;
    const double snr = Snr(ref, got);
    std::printf("%-18s %8.2f dB%s\n", name.c_str(), snr, std::isinf(snr) ? "  (bit for bit)" : "");
    nGood += snr >= kGoal;
    EXPECT_GE(snr, kGoal) << name;
  }
  std::printf("%zu patches, %d at or above %.0f dB\n", names.size(), nGood, kGoal);
}

}  // namespace
