#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Counts of values in bins of equal width, for the histograms of a tolerance spread.
struct Histogram {
  double Lo = 0;  // the first bin's lower edge
  double Hi = 0;  // the last bin's upper edge
  std::vector<std::int32_t> Counts;
};

// bins bins spanning the smallest to the largest finite value (the largest counts in the last
// bin); NaN and infinite values are left out. When every value is the same, the bins span
// 1e-6 of it (or 1e-6 around zero) either side. No bins without a finite value or for bins < 1.
Histogram CalcHistogram(std::span<const double> values, std::int32_t bins);
