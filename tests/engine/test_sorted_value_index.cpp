/*
 * Checks that SortedValueIndex, built over the values SeriesValuesInRange gives for one E-series
 * and span, counts positions exactly as std::lower_bound and std::upper_bound do on the same
 * sorted vector. Each case probes special doubles (zero, negatives, infinities, NaN, the smallest
 * denormal and the largest double), every value, its two neighbouring doubles and the geometric
 * midpoint of each gap. It then checks Within on an inner range and on a range whose ends are
 * swapped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/numeric/series_values.h"
#include "engine/numeric/sorted_value_index.h"

namespace {

// One case: the E-series number and the lo..hi span to draw from; the single-value case with lo
// equal to hi must still yield a non-empty list.
struct IndexCase {
  const char* name;
  std::int32_t series;
  double lo;
  double hi;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class SortedValueIndexTest : public testing::TestWithParam<IndexCase> {};

// Every value, its neighbouring doubles, the points between values and the numbers outside the
// span land where std::lower_bound and std::upper_bound put them.
TEST_P(SortedValueIndexTest, PlacesAsTheBinarySearchDoes) {
  const IndexCase& c = GetParam();
  const std::vector<double> values = SeriesValuesInRange(c.series, c.lo, c.hi);
  ASSERT_FALSE(values.empty());
  const SortedValueIndex index(values);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // NaN compares false with every value, so lower_bound stops at the start and upper_bound runs to
  // the end: Below(NaN) must be 0 and NotAbove(NaN) must be the full size.
  std::vector<double> probes = {0.0,
                                -1.0,
                                -kInf,
                                kInf,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(),
                                values.front() / 2,
                                values.back() * 2};
  for (std::size_t i = 0; i < values.size(); ++i) {
    probes.push_back(values[i]);
    // The double just below a value and the double just above it must fall on either side of that
    // value: both counts are i below it and i + 1 above it.
    probes.push_back(std::nextafter(values[i], 0.0));
    probes.push_back(std::nextafter(values[i], kInf));
    // The geometric mean of two positive neighbours lies strictly between them, in the middle of
    // the gap on the log scale the series is spaced on.
    if (i + 1 < values.size()) probes.push_back(std::sqrt(values[i] * values[i + 1]));
  }
  for (const double x : probes) {
    SCOPED_TRACE(x);
    // Below is expected to count the values strictly less than x, and NotAbove to count those less
    // than or equal to x.
    const auto below = std::lower_bound(values.begin(), values.end(), x) - values.begin();
    const auto notAbove = std::upper_bound(values.begin(), values.end(), x) - values.begin();
    EXPECT_EQ(index.Below(x), static_cast<std::size_t>(below));
    EXPECT_EQ(index.NotAbove(x), static_cast<std::size_t>(notAbove));
  }
  // A range, and one whose ends cross.
  if (values.size() >= 3) {
    // The range is half-open: it starts at the first value not below lo and ends one past the last
    // value not above hi, so for n values it is [1, n - 1).
    const auto [first, last] = index.Within(values[1], values[values.size() - 2]);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, values.size() - 1);
    // With swapped ends, the test requires only an empty range, not the index it sits at.
    const auto [from, to] = index.Within(values.back(), values.front());
    EXPECT_EQ(from, to);
  }
}

// The spans run from one three-value decade to every E192 value across many decades of resistors
// and capacitors.
INSTANTIATE_TEST_SUITE_P(Series, SortedValueIndexTest,
                         testing::Values(IndexCase{"e3_one_decade", 3, 1e3, 1e4},
                                         IndexCase{"e24_resistors", 24, 1e3, 1e5},
                                         IndexCase{"e192_every_resistor", 192, 0.1, 1e9},
                                         IndexCase{"e192_every_capacitor", 192, 0.1e-12, 1},
                                         IndexCase{"e96_one_value", 96, 4.75e3, 4.75e3}),
                         [](const testing::TestParamInfo<IndexCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
