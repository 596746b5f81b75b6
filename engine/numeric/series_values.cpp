#include "engine/numeric/series_values.h"

#include <algorithm>
#include <cmath>

#include "engine/numeric/e_series.h"

namespace {

// Powers of ten that a Double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLowestDecade = -20;
constexpr int kHighestDecade = 22;
constexpr double kBoundSlack = 1e-9;

// hundredths * 10^(decade - 2), correctly rounded: both factors are exact, so the one operation
// rounds once.
double DecimalValue(double hundredths, int decade) {
  const int power = decade - 2;
  return power >= 0 ? hundredths * kExactPowersOfTen[power]
                    : hundredths / kExactPowersOfTen[-power];
}

}  // namespace

bool IsStandardESeries(std::int32_t n) {
  return n == 3 || n == 6 || n == 12 || n == 24 || n == 48 || n == 96 || n == 192;
}

std::vector<double> SeriesValuesInRange(std::int32_t n, double min, double max) {
  std::vector<double> values;
  if (n <= 0 || !(min > 0) || !(max >= min) || !std::isfinite(max)) return values;
  const double low = min * (1 - kBoundSlack);
  const double high = max * (1 + kBoundSlack);
  // The decades that can hold a value of the range, one more on either side for safety.
  const int first = std::max(kLowestDecade, static_cast<int>(std::floor(std::log10(min))) - 1);
  const int last = std::min(kHighestDecade, static_cast<int>(std::floor(std::log10(max))) + 1);
  for (int decade = first; decade <= last; ++decade) {
    for (std::int32_t i = 0; i < n; ++i) {
      // Series mantissas have at most two decimals.
      const double hundredths = std::round(ESeriesValue(i, n) * 100);
      const double v = DecimalValue(hundredths, decade);
      if (v >= low && v <= high) values.push_back(v);
    }
  }
  return values;
}
