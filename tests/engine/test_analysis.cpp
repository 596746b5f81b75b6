#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/calculator/analysis.h"
#include "engine/calculator/calc_state.h"
#include "engine/numeric/fp_exceptions.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Marks an expected result that must still hold the value from before the analysis.
constexpr double kEarlier = -12345.0;
constexpr double kEarlierFo = 777.0;
constexpr double kEarlierH = 55.0;

enum Mode { Lpf, Hpf };

struct AnalysisCase {
  const char* name;
  Mode mode;
  bool equalMode;
  double hIn;
  double r1, r2, r3, r4, c1, c2;
  double fo, foTol;  // tolerance 0: exactly
  double h, hTol;
  double q, qTol;
  bool valid;
};

void PrintTo(const AnalysisCase& c, std::ostream* os) { *os << c.name; }

void ExpectResult(const char* what, double actual, double expected, double tol, double earlier) {
  SCOPED_TRACE(what);
  if (expected == kEarlier) {
    EXPECT_EQ(actual, earlier);
  } else if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else if (tol == 0) {
    EXPECT_EQ(actual, expected);
  } else {
    EXPECT_NEAR(actual, expected, tol);
  }
}

class Analysis : public testing::TestWithParam<AnalysisCase> {
 protected:
  void SetUp() override {
    SetFloatingPointExceptionMask();
    CalcState = TCalcState{};
    CalcState.FoOut = kEarlierFo;
    CalcState.HOut = kEarlierH;
    CalcState.QOut = 99.0;
    CalcState.ResultValid = true;  // as the callers set it before the analysis
  }
};

TEST_P(Analysis, GivesFoQAndHOrKeepsWhatWasAssignedBeforeTheFailure) {
  const AnalysisCase& c = GetParam();
  CalcState.IsLPF = c.mode == Lpf;
  CalcState.EqualMode = c.equalMode;
  CalcState.HIn = c.hIn;
  EXPECT_NO_THROW(CalcTransferFunction(c.r1, c.r2, c.r3, c.r4, c.c1, c.c2));
  ExpectResult("FoOut", CalcState.FoOut, c.fo, c.foTol, kEarlierFo);
  ExpectResult("HOut", CalcState.HOut, c.h, c.hTol, kEarlierH);
  ExpectResult("QOut", CalcState.QOut, c.q, c.qTol, 0.0);
  EXPECT_EQ(CalcState.ResultValid, c.valid);
  ExpectResult("HIn is never written", CalcState.HIn, c.hIn, 0, 0.0);
}

constexpr double k = 1e3;
constexpr double n = 1e-9;

INSTANTIATE_TEST_SUITE_P(
    Cases, Analysis,
    testing::Values(
        // The follower ignores R3 and R4, NaN included; H is 1 exactly.
        AnalysisCase{"lpf_follower", Lpf, false, 1.0, 10 * k, 10 * k, kNaN, kNaN, 22 * n, 10 * n,
                     1073.02, 0.005, 1.0, 0, 0.74162, 5e-6, true},
        AnalysisCase{"hpf_follower", Hpf, false, 1.0, 10 * k, 22 * k, kNaN, kNaN, 10 * n, 10 * n,
                     1073.02, 0.005, 1.0, 0, 0.74162, 5e-6, true},
        // Unequal parts with gain tell the modes apart: high-pass t1 and t3 are low-pass t3 and t1.
        AnalysisCase{"hpf_gain_unequal", Hpf, false, 2.0, 22 * k, 11 * k, 10 * k, 10 * k, 10 * n,
                     10 * n, 1023.09, 0.005, 2.0, 0, 0.471405, 5e-7, true},
        AnalysisCase{"lpf_gain_unequal", Lpf, false, 2.0, 22 * k, 11 * k, 10 * k, 10 * k, 10 * n,
                     10 * n, 1023.09, 0.005, 2.0, 0, 1.414214, 5e-7, true},
        // An even number of negative values among R1, R2, C1, C2 analyses as the magnitudes.
        AnalysisCase{"even_negatives", Lpf, false, 1.0, -10 * k, 10 * k, kNaN, kNaN, -22 * n,
                     10 * n, 1073.02, 0.005, 1.0, 0, 0.74162, 5e-6, true},
        // Equal-component mode always uses the gain resistors, whatever HIn says.
        AnalysisCase{"equal_mode_any_h", Lpf, true, 7.5, 10 * k, 10 * k, 10 * k, 10 * k, 10 * n,
                     10 * n, 1591.55, 0.005, 2.0, 0, 1.0, 0, true},
        AnalysisCase{"equal_mode_h_one_uses_gain", Lpf, true, 1.0, 10 * k, 10 * k, 10 * k, 5 * k,
                     10 * n, 10 * n, 1591.55, 0.005, 1.5, 0, 2.0 / 3.0, 1e-15, true},
        AnalysisCase{"nan_h_in_uses_gain", Hpf, false, kNaN, 10 * k, 10 * k, 10 * k, 10 * k, 10 * n,
                     10 * n, 1591.55, 0.005, 2.0, 0, 1.0, 0, true},
        // Before the first design command HIn is 0: a follower, as the window shows it.
        AnalysisCase{"before_any_design_follower", Lpf, false, 0.0, 10 * k, 10 * k, kNaN, kNaN,
                     22 * n, 10 * n, 1073.02, 0.005, 1.0, 0, 0.74162, 5e-6, true},
        AnalysisCase{"before_any_design_equal_mode", Lpf, true, 0.0, 10 * k, 10 * k, 10 * k, 10 * k,
                     10 * n, 10 * n, 1591.55, 0.005, 2.0, 0, 1.0, 0, true},
        // A negative R4 gives a gain below 1 and is no failure.
        AnalysisCase{"negative_r4", Lpf, false, 1.05, 10 * k, 10 * k, 10 * k, -470, 22 * n, 10 * n,
                     1073.02, 0.005, 0.953, 1e-15, 0.70516, 5e-6, true},
        // NaN passes quietly and leaves ResultValid alone.
        AnalysisCase{"nan_r3", Lpf, false, 2.0, 10 * k, 10 * k, kNaN, 10 * k, 10 * n, 10 * n,
                     1591.55, 0.005, kNaN, 0, kNaN, 0, true},
        AnalysisCase{"nan_r1", Lpf, false, 1.0, kNaN, 10 * k, kNaN, kNaN, 10 * n, 10 * n, kNaN, 0,
                     1.0, 0, kNaN, 0, true},
        // Failures in step 1 (fo): FoOut and HOut keep their earlier values.
        AnalysisCase{"zero_r1", Lpf, false, 1.0, 0.0, 10 * k, kNaN, kNaN, 10 * n, 10 * n, kEarlier,
                     0, kEarlier, 0, 0.0, 0, false},
        AnalysisCase{"zero_c2_with_gain", Hpf, false, 2.0, 10 * k, 10 * k, 10 * k, 10 * k, 10 * n,
                     0.0, kEarlier, 0, kEarlier, 0, 0.0, 0, false},
        AnalysisCase{"odd_negatives", Lpf, false, 1.0, -10 * k, 10 * k, kNaN, kNaN, 10 * n, 10 * n,
                     kEarlier, 0, kEarlier, 0, 0.0, 0, false},
        AnalysisCase{"product_overflows", Lpf, false, 1.0, 1e200, 1e200, kNaN, kNaN, 1e200, 1e200,
                     kEarlier, 0, kEarlier, 0, 0.0, 0, false},
        AnalysisCase{"product_underflows_to_zero", Lpf, false, 1.0, 1e-100, 1e-100, kNaN, kNaN,
                     1e-100, 1e-100, kEarlier, 0, kEarlier, 0, 0.0, 0, false},
        // Failures in step 2 (gain): the new FoOut, the earlier HOut.
        AnalysisCase{"zero_r3", Lpf, false, 2.0, 10 * k, 10 * k, 0.0, 10 * k, 10 * n, 10 * n,
                     1591.55, 0.005, kEarlier, 0, 0.0, 0, false},
        AnalysisCase{"zero_r3_and_r4", Lpf, false, 2.0, 10 * k, 10 * k, 0.0, 0.0, 10 * n, 10 * n,
                     1591.55, 0.005, kEarlier, 0, 0.0, 0, false},
        AnalysisCase{"gain_overflows", Hpf, false, 2.0, 10 * k, 10 * k, 1e-300, 1e300, 10 * n,
                     10 * n, 1591.55, 0.005, kEarlier, 0, 0.0, 0, false},
        // Failures in step 3 (Q) and the unstable stage of step 4: the new FoOut and HOut.
        AnalysisCase{"zero_damping", Lpf, false, 2.0, 10 * k, 10 * k, 10 * k, 20 * k, 10 * n,
                     10 * n, 1591.55, 0.005, 3.0, 0, 0.0, 0, false},
        AnalysisCase{"negative_damping", Lpf, false, 2.0, 10 * k, 10 * k, 10 * k, 30 * k, 10 * n,
                     10 * n, 1591.55, 0.005, 4.0, 0, 0.0, 0, false},
        // The product of step 1 is 1, but R2 * C2 of t1 overflows.
        AnalysisCase{"damping_term_overflows", Lpf, false, 1.0, 1e-200, 1e200, kNaN, kNaN, 1e-200,
                     1e200, 1.0 / 6.283185307179586, 1e-15, 1.0, 0, 0.0, 0, false}),
    [](const testing::TestParamInfo<AnalysisCase>& param_info) { return param_info.param.name; });

TEST(AnalysisResultValid, IsNeverSetTrue) {
  SetFloatingPointExceptionMask();
  CalcState = TCalcState{};
  CalcState.IsLPF = true;
  CalcState.HIn = 1.0;
  CalcTransferFunction(10e3, 10e3, kNaN, kNaN, 22e-9, 10e-9);
  EXPECT_FALSE(CalcState.ResultValid);
  EXPECT_NEAR(CalcState.QOut, 0.74162, 5e-6);
}

}  // namespace
