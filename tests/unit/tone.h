// Measuring rendered sound: the frequency of a steady tone, and the amplitude
// of one frequency in it.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Frequency from the first and last rising zero crossings, interpolated;
// every `step`-th sample of x is used (2 reads the left channel of stereo pairs).
inline double MeasureHz(const std::int16_t* x, size_t n, int rate, size_t step = 1) {
  double first = -1, last = -1;
  int count = 0;
  for (size_t i = step; i < n; i += step) {
    int a = x[i - step], b = x[i];
    if (a < 0 && b >= 0) {
      double t = double(i / step - 1) + double(-a) / (b - a);
      if (first < 0) first = t;
      last = t;
      count++;
    }
  }
  return count > 1 ? (count - 1) * double(rate) / (last - first) : 0;
}

inline double MeasureHz(const std::vector<std::int16_t>& x, int rate) { return MeasureHz(x.data(), x.size(), rate); }

// Peak amplitude of the component at hz in n samples, through a Hann window so
// that a frequency between the analysis bins does not leak into its neighbours.
inline double AmplitudeAt(const std::int16_t* x, size_t n, double hz, int rate) {
  double re = 0, im = 0, sum = 0;
  for (size_t i = 0; i < n; i++) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
    const double t = 2 * M_PI * hz * double(i) / rate;
    re += w * x[i] * std::cos(t);
    im += w * x[i] * std::sin(t);
    sum += w;
  }
  return 2 * std::sqrt(re * re + im * im) / sum;
}
