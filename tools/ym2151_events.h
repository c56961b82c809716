// ym2151_events.h - register-write event lists for the YM2151, rendered at the
// chip's own rate (clock 3,579,545 Hz / 64 = 55,930 samples a second).
//
// An event list is a text file: the first line "N <samples>", then one write a
// line, "<sample> <register hex> <value hex>", made at the start of that
// output sample, in order of sample.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct YmEvent {
  int nSample, nReg, nValue;
};

struct YmEventList {
  int nSamples = 0;
  std::vector<YmEvent> writes;
};

constexpr int kYmRefClock = 3579545;
constexpr int kYmMaxSamples = 10000000;  // three minutes at the chip's rate
constexpr int kYmRefRate = 55930;

// Reads an event list; false with the reason in sError.
bool YmReadEvents(const std::string& sPath, YmEventList& list, std::string& sError);
// Renders the list through the project's chip: stereo pairs, left first. At
// another output rate than the chip's, writes are made at the output sample
// where their chip sample falls.
std::vector<std::int16_t> YmRenderEvents(const YmEventList& list, int nRate = kYmRefRate);
// Reads a 16-bit stereo WAV's samples (pairs, left first); false with the reason.
bool YmReadWav(const std::string& sPath, std::vector<std::int16_t>& samples, std::string& sError);
