#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/aids/needed_gbw.h"
#include "tests/engine/needed_gbw_cases.h"

namespace {

class NeededGbwOf : public testing::TestWithParam<GbwCase> {};

// At the needed GBW fo and Q lie at the tolerance from ideal (to the search's bracket of 1e-9),
// within it at every faster op-amp, and beyond it just below.
TEST_P(NeededGbwOf, IsWhereTheDeviationReachesTheToleranceAndStaysBelowIt) {
  const GbwCase& c = GetParam();
  for (const double tolerance : {0.01, 0.05}) {
    SCOPED_TRACE(tolerance);
    const double g = CalcNeededGbw(c.kind, c.form, c.parts, tolerance);
    ASSERT_TRUE(std::isfinite(g));
    const auto deviation = [&](double gbw) { return GbwDeviation(c.kind, c.form, c.parts, gbw); };
    EXPECT_LE(deviation(g), tolerance);
    EXPECT_NEAR(deviation(g), tolerance, tolerance * 1e-7);
    EXPECT_GT(deviation(g * (1 - 1e-6)), tolerance);
    for (int k = 1; k <= 96; ++k) EXPECT_LE(deviation(g * std::pow(10.0, k / 16.0)), tolerance);
  }
  // To first order the deviation falls as 1/GBW: 5 % needs about a fifth of the bandwidth.
  const NeededGbw both = CalcNeededGbws(c.kind, c.form, c.parts);
  EXPECT_EQ(both.Gbw1Percent, CalcNeededGbw(c.kind, c.form, c.parts, 0.01));
  EXPECT_GT(both.Gbw1Percent / both.Gbw5Percent, 4.0);
  EXPECT_LT(both.Gbw1Percent / both.Gbw5Percent, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Stages, NeededGbwOf, testing::ValuesIn(kGbwCases),
                         [](const testing::TestParamInfo<GbwCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(NeededGbw, NoFigureWithoutAStableStageOrAPositiveTolerance) {
  const GbwCase& c = kGbwCases[0];
  EXPECT_TRUE(std::isnan(CalcNeededGbw(c.kind, c.form, c.parts, 0)));
  StageParts missing = c.parts;
  missing.C1 = kNoValue;
  EXPECT_TRUE(std::isnan(CalcNeededGbw(c.kind, c.form, missing, 0.01)));
  // An equal-component stage with H = 3 oscillates with any op-amp.
  const StageParts oscillating{10e3, 10e3, 10e3, 20e3, 10e-9, 10e-9};
  EXPECT_TRUE(std::isnan(
      CalcNeededGbw(FilterKind::LowPass, StageForm::EqualComponents, oscillating, 0.01)));
}

}  // namespace
