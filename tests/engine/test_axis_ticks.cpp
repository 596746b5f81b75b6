// The ticks of the response window's axes: round steps, decades on a logarithmic axis, and
// labels as engineering text that read back to their values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/numeric/axis_ticks.h"

namespace {

struct LinearCase {
  const char* name;
  double lo;
  double hi;
  TickSteps steps;
  std::vector<double> expected;
};

class LinearTicks : public testing::TestWithParam<LinearCase> {};

TEST_P(LinearTicks, RoundStepsWithinTheRange) {
  const LinearCase& c = GetParam();
  EXPECT_EQ(LinearTickValues(c.lo, c.hi, 6, c.steps), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinearTicks,
    testing::Values(
        LinearCase{"gain", -80, 10, TickSteps::Decimal, {-80, -60, -40, -20, 0}},
        LinearCase{
            "ends between steps", -0.13, 1.07, TickSteps::Decimal, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        LinearCase{
            "phase in degrees", -180, 0, TickSteps::Degrees, {-180, -150, -120, -90, -60, -30, 0}},
        LinearCase{"wide phase", -270, 90, TickSteps::Degrees, {-270, -180, -90, 0, 90}},
        LinearCase{
            "milliseconds", 0, 2.5e-3, TickSteps::Decimal, {0, 0.5e-3, 1e-3, 1.5e-3, 2e-3, 2.5e-3}},
        LinearCase{"empty range", 1, 1, TickSteps::Decimal, {}}),
    [](const testing::TestParamInfo<LinearCase>& row) {
      std::string name = row.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST(LogTicks, DecadesOverWideSpansAndOneTwoFiveOverNarrowOnes) {
  // fo/100 to 100·fo around 1 kHz: the decades.
  EXPECT_EQ(LogTickValues(1, 5), (std::vector<double>{10, 100, 1000, 10000, 100000}));
  // Two decades: 1, 2 and 5 of each.
  EXPECT_EQ(LogTickValues(2, 4), (std::vector<double>{100, 200, 500, 1000, 2000, 5000, 10000}));
  // Under a decade: round linear steps.
  EXPECT_EQ(LogTickValues(3, 3.5), (std::vector<double>{1000, 1500, 2000, 2500, 3000}));
  // Very wide: every second decade at most.
  const std::vector<double> wide = LogTickValues(-6, 12);
  EXPECT_LE(wide.size(), 10u);
  EXPECT_EQ(wide.front(), 1e-6);
}

// A span that starts (or ends) well inside a decade labels that partial decade with its 2 and 5,
// so that no long stretch at an end of the axis goes without a label.
TEST(LogTicks, APartialDecadeAtAnEndKeepsItsLabels) {
  struct Case {
    double lo, hi;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      // fo/100 to 100·fo of a stage just above 1 kHz.
      {10.23, 102.3e3, {20, 50, 100, 1e3, 1e4, 1e5}},
      {10, 1e5, {10, 100, 1e3, 1e4, 1e5}},
      // The first decade begins close enough to the edge.
      {40, 1.5e5, {100, 1e3, 1e4, 1e5}},
      // A long stretch after the last decade.
      {1, 9.7e3, {1, 10, 100, 1e3, 2e3, 5e3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogTickValues(std::log10(c.lo), std::log10(c.hi)), c.ticks) << c.lo << " " << c.hi;
  }
}

TEST(TickLabels, EngineeringTextWithTheFewestDecimals) {
  const std::vector<double> values = {-40,       0,        1000,   1500,  2.5e-3, 100e3,
                                      0.1 + 0.2, 1.2345e6, 800e-6, -5e-6, 2e-9};
  const std::vector<std::u16string> expected = {u"-40",       u"0",        u"1k",   u"1.5k",
                                                u"2.5m",      u"100k",     u"300m", u"1.234M",
                                                u"800\u00B5", u"-5\u00B5", u"2n"};
  EXPECT_EQ(EngTickLabels(values), expected);
}

TEST(TickRange, RoundsOutToWholeSteps) {
  const TickRange range = RoundOutToTicks(-83.2, 6.02, 6);
  EXPECT_EQ(range.Lo, -100);
  EXPECT_EQ(range.Hi, 20);
  const TickRange flat = RoundOutToTicks(5, 5, 6);
  EXPECT_LT(flat.Lo, 5);
  EXPECT_GT(flat.Hi, 5);
}

}  // namespace
