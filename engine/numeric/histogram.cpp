/*
 * Counts finite values into equal-width bins: one pass finds the finite range, and a second maps
 * each value to its bin.
 */
#include "engine/numeric/histogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

Histogram CalcHistogram(std::span<const double> values, std::int32_t bins) {
  Histogram h;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // No finite value leaves lo at +inf and hi at -inf, so this test fails.
  if (bins < 1 || !(lo <= hi)) return h;
  if (lo == hi) {
    const double half = lo != 0 ? std::fabs(lo) * 1e-6 : 1e-6;
    lo -= half;
    hi += half;
  }
  h.Lo = lo;
  h.Hi = hi;
  h.Counts.assign(static_cast<std::size_t>(bins), 0);
  const double width = (hi - lo) / bins;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    // v == hi gives exactly bins (lo 0, hi 10, 5 bins: 5), which is clamped into the last bin.
    const auto bin = std::clamp(static_cast<std::int64_t>(std::floor((v - lo) / width)),
                                std::int64_t{0}, std::int64_t{bins - 1});
    ++h.Counts[static_cast<std::size_t>(bin)];
  }
  return h;
}
