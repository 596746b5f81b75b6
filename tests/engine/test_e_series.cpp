#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/numeric/e_series.h"
#include "engine/numeric/fp_checked.h"
#include "engine/numeric/fp_exceptions.h"

namespace {

constexpr int kOfferedSeries[] = {3, 6, 12, 24, 48, 96, 192};

// ---------------------------------------------------------------------------------------------
// Series values

struct OneDecimalSeries {
  int n;
  std::vector<double> values;  // indices -1 to n + 1
};

const OneDecimalSeries kOneDecimalSeries[] = {
    {3, {0.5, 1.0, 2.2, 4.7, 10.0, 21.5}},
    {6, {0.7, 1.0, 1.5, 2.2, 3.3, 4.7, 6.8, 10.0, 14.7}},
    {12, {0.8, 1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2, 10.0, 12.1}},
    {24, {0.9, 1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7,  3.0, 3.3,
          3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1, 10.0, 11.0}},
};

class OneDecimalSeriesTest : public testing::TestWithParam<OneDecimalSeries> {};

TEST_P(OneDecimalSeriesTest, EveryIndexFromBelowTheDecadeToAboveIt) {
  const OneDecimalSeries& s = GetParam();
  ASSERT_EQ(s.values.size(), static_cast<std::size_t>(s.n + 3));
  for (int i = -1; i <= s.n + 1; ++i) {
    EXPECT_EQ(ESeriesValue(i, s.n), s.values[static_cast<std::size_t>(i + 1)])
        << "E" << s.n << " index " << i;
  }
}

std::string SeriesName(const testing::TestParamInfo<OneDecimalSeries>& param) {
  std::string name(1, 'E');
  name += std::to_string(param.param.n);
  return name;
}

INSTANTIATE_TEST_SUITE_P(E3ToE24, OneDecimalSeriesTest, testing::ValuesIn(kOneDecimalSeries),
                         SeriesName);

// The two-decimal series are 10^(i/n) rounded to hundredths, checked against a wider-precision
// reference; E192 alone keeps the two values 4.58 and 9.2 of the printed tables.
TEST(TwoDecimalSeries, PlainRoundingExceptTheTwoE192Values) {
  for (int n : {48, 96, 192}) {
    std::vector<int> exceptions;
    for (int i = -1; i <= n + 1; ++i) {
      const long double exact = std::pow(10.0L, static_cast<long double>(i) / n);
      const double hundredths = static_cast<double>(std::nearbyint(exact * 100));
      const double got = ESeriesValue(i, n);
      if (got != hundredths / 100) {
        exceptions.push_back(i);
        EXPECT_EQ(n, 192) << "index " << i;
      }
    }
    if (n == 192) {
      EXPECT_EQ(exceptions, (std::vector<int>{127, 185}));
      EXPECT_EQ(ESeriesValue(127, 192), 4.58);
      EXPECT_EQ(ESeriesValue(185, 192), 9.2);
    } else {
      EXPECT_TRUE(exceptions.empty()) << "E" << n;
    }
  }
}

TEST(ESeriesValue, SeriesZeroNamesNoSeries) {
  EXPECT_TRUE(std::isnan(ESeriesValue(1, 0)));
  EXPECT_TRUE(std::isnan(ESeriesValue(0, 0)));
}

// ---------------------------------------------------------------------------------------------
// Rounding

struct RoundCase {
  double x;
  int n;
  double expected;
};

class RoundWorkedExample : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundWorkedExample, GivesTheListedValue) {
  const RoundCase& c = GetParam();
  EXPECT_EQ(RoundToESeries(c.x, c.n), c.expected) << c.x << " in E" << c.n;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoundWorkedExample,
    testing::Values(RoundCase{4200, 12, 3900}, RoundCase{4300, 12, 4700}, RoundCase{2.45, 12, 2.7},
                    RoundCase{5.5, 12, 5.6}, RoundCase{9.8, 12, 10},
                    // The rounded index points at 2.7; the lower neighbour 2.4 is nearer.
                    RoundCase{2.5, 24, 2.4}, RoundCase{2.35, 24, 2.4},
                    RoundCase{15915.49, 24, 16000}, RoundCase{999.9, 24, 1000},
                    RoundCase{-2.5, 3, -2.2}, RoundCase{0.1, 6, 0.1}, RoundCase{4587, 192, 4580},
                    RoundCase{9187, 192, 9200}, RoundCase{123, 0, 123}, RoundCase{0, 12, 0}));

TEST(RoundToESeries, OutsideTheExactDecadesTheFactorIsExpBased) {
  const double r = RoundToESeries(4.7e-9, 12);
  EXPECT_EQ(r, 4.7 * std::exp(-9 * 2.30258509299405));
  EXPECT_LT(r, 4.7e-9);
}

TEST(RoundToESeries, ASeriesValueComesBackAsValueTimesDecade) {
  EXPECT_EQ(RoundToESeries(4700, 12), 4700.0);
  // 2.2 * 100 is the Double just above 220.
  EXPECT_EQ(RoundToESeries(220, 12), 2.2 * 100);
  EXPECT_GT(RoundToESeries(220, 12), 220.0);
}

TEST(RoundToESeries, PowersOfTenRoundToThemselvesInEverySeries) {
  for (int n : kOfferedSeries) {
    for (double x : {0.01, 0.1, 1.0, 10.0, 100.0, 1000.0, 1000000.0}) {
      EXPECT_EQ(RoundToESeries(x, n), x) << x << " in E" << n;
    }
    // The logarithm of 0.001 comes out as exactly -3, which puts it in the decade below with the
    // mantissa 10 and an Exp-based factor: close, but not the same Double.
    EXPECT_NEAR(RoundToESeries(0.001, n), 0.001, 1e-16) << "E" << n;
  }
}

TEST(RoundToESeries, SeriesZeroAndZeroValueReturnTheInput) {
  for (double x : {123.0, -4.2, 1e-300, 5e-324, 1e300, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    const double r = RoundToESeries(x, 0);
    EXPECT_TRUE(r == x || (std::isnan(r) && std::isnan(x))) << x;
  }
  for (int n : kOfferedSeries) {
    EXPECT_EQ(RoundToESeries(0.0, n), 0.0);
    EXPECT_TRUE(std::signbit(RoundToESeries(-0.0, n)));
  }
}

// Against a brute-force search: on a fine grid over one decade, in every offered series, the
// result is the series value nearest on a log scale, and it carries the exact decade factor in
// decades -3 to 6. Points within a hair of a geometric midpoint are skipped.
TEST(RoundToESeries, PicksTheNearestValueOnALogScale) {
  const double decades[] = {0.001, 0.01, 0.1, 1, 10, 100, 1000, 10000, 100000, 1000000};
  for (int n : kOfferedSeries) {
    std::vector<double> values;
    for (int i = -1; i <= n + 1; ++i) values.push_back(ESeriesValue(i, n));
    // The decade ends are left out: 0.001 falls into the decade below (see above).
    for (int k = 1; k < 2000; ++k) {
      const double h = std::pow(10.0, k / 2000.0);
      double best = 0;
      double bestDistance = INFINITY;
      double secondDistance = INFINITY;
      for (double v : values) {
        const double distance = std::fabs(std::log(h / v));
        if (distance < bestDistance) {
          secondDistance = bestDistance;
          bestDistance = distance;
          best = v;
        } else if (distance < secondDistance) {
          secondDistance = distance;
        }
      }
      if (secondDistance - bestDistance < 1e-9) continue;
      for (std::size_t e = 0; e < std::size(decades); ++e) {
        const double x = h * decades[e];
        ASSERT_EQ(RoundToESeries(x, n), best * decades[e]) << x << " in E" << n;
        ASSERT_EQ(RoundToESeries(-x, n), -best * decades[e]) << -x << " in E" << n;
      }
    }
  }
}

// The series number is whatever integer the user typed in the list.
TEST(RoundToESeries, AnyTypedSeriesNumberIsSafe) {
  const double values[] = {std::numeric_limits<double>::denorm_min(),
                           1e-320,
                           1e-300,
                           std::numeric_limits<double>::min(),
                           0.00123,
                           4.7e-9,
                           0.999999,
                           9.99999,
                           15915.49,
                           1e15,
                           1e300};
  for (int n : {INT_MIN, -192, -12, -1}) {
    for (double x : values) {
      EXPECT_EQ(RoundToESeries(x, n), x) << x << " in E" << n;
      EXPECT_EQ(RoundToESeries(-x, n), -x) << -x << " in E" << n;
    }
  }
  // Positive series outside the list round within their own spacing; the widest, E1, is
  // {1, 10} per decade. The bottom of the subnormal range only has to come out finite.
  struct Bound {
    int n;
    double maxLog10Error;
  };
  for (Bound b :
       {Bound{1, 0.5}, Bound{2, 0.26}, Bound{10, 0.07}, Bound{25, 0.03}, Bound{1000, 0.003},
        Bound{1 << 24, 0.003}, Bound{INT_MAX - 1, 0.003}, Bound{INT_MAX, 0.003}}) {
    for (double x : values) {
      const double r = RoundToESeries(x, b.n);
      ASSERT_TRUE(std::isfinite(r)) << x << " in E" << b.n;
      EXPECT_EQ(RoundToESeries(-x, b.n), -r);
      if (x >= 1e-300) {
        EXPECT_LE(std::fabs(std::log10(r / x)), b.maxLog10Error) << x << " in E" << b.n;
      }
    }
  }
}

// The design rounds every part as one checked step, which raises on any invalid-operation,
// division-by-zero or overflow flag that the rounding leaves set. A value whose result is finite
// must leave none, down to the bottom of the subnormal range, where the value comes back as it is.
TEST(RoundToESeries, LeavesNoFloatingPointErrorForAFiniteResult) {
  SetFloatingPointExceptionMask();
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    double x;
    double expected;  // NaN: any finite value
  };
  const double any = std::numeric_limits<double>::quiet_NaN();
  for (int n : {1, 3, 12, 24, 192, INT_MAX}) {
    for (Case c : {Case{tiny, tiny}, Case{2 * tiny, 2 * tiny}, Case{3 * tiny, any},
                   Case{1e-320, any}, Case{1e-300, any}, Case{4.7e-9, any}, Case{1e300, any}}) {
      for (double sign : {1.0, -1.0}) {
        double r = 0;
        EXPECT_NO_THROW(r = CheckedCall(RoundToESeries, sign * c.x, n))
            << sign * c.x << " in E" << n;
        EXPECT_TRUE(std::isfinite(r)) << sign * c.x << " in E" << n;
        if (!std::isnan(c.expected)) {
          EXPECT_EQ(r, sign * c.expected) << sign * c.x << " in E" << n;
        }
      }
    }
  }
}

TEST(RoundToESeries, NonFiniteValuesStayAsTheyAre) {
  const double inf = std::numeric_limits<double>::infinity();
  for (int n : kOfferedSeries) {
    EXPECT_EQ(RoundToESeries(inf, n), inf);
    EXPECT_EQ(RoundToESeries(-inf, n), -inf);
    EXPECT_TRUE(std::isnan(RoundToESeries(std::numeric_limits<double>::quiet_NaN(), n)));
  }
}

}  // namespace
