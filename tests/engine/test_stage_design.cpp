/*
 * Tests stage design and analysis through their outcomes. DesignStage turns a DesignRequest into
 * rounded parts, the fo, Q and H those parts give, and a problem or warnings; AnalyseStage takes
 * typed parts to fo, Q and H or a problem; RunStageAnalysis applies that analysis to a TCalcState,
 * with the form chosen from the state's last design. Every fixture sets the floating-point
 * exception mask in SetUp, so a floating-point error can surface as FloatingPointError. Worked
 * examples pin exact parts, a seeded random sweep checks the rounding, and parameterised tables
 * name each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "engine/calculator/calc_state.h"
#include "engine/calculator/stage_analysis.h"
#include "engine/calculator/stage_design.h"
#include "engine/numeric/e_series.h"
#include "engine/numeric/fp_exceptions.h"

namespace {

// Test names from the cases' own names.
struct CaseName {
  // Names each instantiated test after its case; gtest accepts only letters, digits and
  // underscores, which every name here keeps to.
  template <typename Info>
  std::string operator()(const Info& param) const {
    return param.param.name;
  }
};

// Marks an absent part or an unchecked result.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Unit multipliers: 11 * k is 11 kΩ and 22 * n is 22 nF.
constexpr double k = 1e3;
constexpr double n = 1e-9;

// Sets the exception mask before each test.
class StageDesign : public testing::Test {
 protected:
  void SetUp() override { SetFloatingPointExceptionMask(); }
};

// A request at fo 1 kHz with a 10 kΩ reference; er and ec are the resistor and capacitor series,
// and 0 leaves a part unrounded, as the sweep below relies on.
DesignRequest Request(FilterKind kind, double q, double h, std::int32_t er, std::int32_t ec,
                      bool equal = false) {
  DesignRequest r;
  r.Kind = kind;
  r.Fo = 1000;
  r.Q = q;
  r.H = h;
  r.ReferenceZ = 10 * k;
  r.ESeriesR = er;
  r.ESeriesC = ec;
  r.EqualComponents = equal;
  return r;
}

TEST_F(StageDesign, WorkedExamplesGiveTheRoundedPartsAndWhatTheyDo) {
  {
    // R1 = R2 = 11k, C1 = 22n and C2 = 10n give fo = 1/(2π·11k·√(22n·10n)) ≈ 975.47 Hz and Q =
    // 11k·√(C1·C2)/(C2·22k) ≈ 0.74162, both moved from the request by rounding.
    const DesignOutcome o = DesignStage(Request(FilterKind::LowPass, 0.707, 1, 24, 6));
    ASSERT_TRUE(o.Valid);
    EXPECT_EQ(o.Form, StageForm::Follower);
    // Relative tolerances of 1e-12, so each part must be the series value itself.
    EXPECT_NEAR(o.Parts.C1, 22 * n, 22 * n * 1e-12);
    EXPECT_NEAR(o.Parts.C2, 10 * n, 10 * n * 1e-12);
    EXPECT_NEAR(o.Parts.R1, 11 * k, 11 * k * 1e-12);
    EXPECT_NEAR(o.Parts.R2, 11 * k, 11 * k * 1e-12);
    // A follower has no gain resistors, so both stay NaN.
    EXPECT_TRUE(std::isnan(o.Parts.R3) && std::isnan(o.Parts.R4));
    EXPECT_NEAR(o.Result.Fo, 975.47, 0.005);
    EXPECT_NEAR(o.Result.Q, 0.74162, 5e-6);
    EXPECT_EQ(o.Result.H, 1.0);
    EXPECT_TRUE(o.Warnings.empty());
  }
  {
    // The same request as a high-pass swaps the roles: the capacitors are 10n and the resistors
    // 11k and 22k, which puts fo at 1023.09 Hz.
    const DesignOutcome o = DesignStage(Request(FilterKind::HighPass, 0.707, 1, 24, 6));
    ASSERT_TRUE(o.Valid);
    EXPECT_NEAR(o.Parts.C1, 10 * n, 10 * n * 1e-12);
    EXPECT_NEAR(o.Parts.R1, 11 * k, 11 * k * 1e-12);
    EXPECT_NEAR(o.Parts.R2, 22 * k, 22 * k * 1e-12);
    EXPECT_NEAR(o.Result.Fo, 1023.09, 0.005);
  }
  {
    // Equal components ignore the requested H.
    const DesignOutcome o = DesignStage(Request(FilterKind::LowPass, 0.707, 7, 24, 6, true));
    ASSERT_TRUE(o.Valid);
    EXPECT_EQ(o.Form, StageForm::EqualComponents);
    EXPECT_NEAR(o.Parts.C1, 15 * n, 15 * n * 1e-12);
    EXPECT_NEAR(o.Parts.R1, 11 * k, 11 * k * 1e-12);
    EXPECT_NEAR(o.Parts.R3, 10 * k, 10 * k * 1e-12);
    EXPECT_NEAR(o.Parts.R4, 5.6 * k, 5.6 * k * 1e-12);
    // H = 1 + R4/R3 = 1 + 5.6k/10k = 1.56 and Q = 1/(3 − H) = 1/1.44 ≈ 0.69444.
    EXPECT_NEAR(o.Result.H, 1.56, 1e-12);
    EXPECT_NEAR(o.Result.Q, 0.69444, 5e-6);
  }
}

TEST_F(StageDesign, StopsAtTheFirstProblemWithTheDefaultGainAlreadyApplied) {
  struct Case {
    const char* name;
    DesignRequest request;
    std::optional<ProblemId> problem;
  };
  // H is NaN here, so the end of the test can show that the default gain was set before fo was
  // found missing.
  DesignRequest noFo = Request(FilterKind::LowPass, 1, kNaN, 24, 12);
  noFo.Fo = kNaN;
  DesignRequest noZ = Request(FilterKind::LowPass, 1, 2, 24, 12);
  noZ.ReferenceZ = kNaN;
  DesignRequest zeroZ = Request(FilterKind::HighPass, 1, 2, 24, 12);
  zeroZ.ReferenceZ = 0;
  // Zero reference is a different problem from a missing one. With equal components, Q = 1/(3 − H)
  // and H = 1 + R4/R3 ≥ 1, so Q is at least ½ and 0.49 is refused.
  for (const Case& c : {
           Case{"fo_missing", noFo, ProblemId::FoMissing},
           Case{"reference_missing", noZ, ProblemId::ReferenceMissing},
           Case{"reference_zero", zeroZ, ProblemId::ReferenceNotPositive},
           Case{"equal_q_below_half", Request(FilterKind::LowPass, 0.49, 1, 24, 12, true),
                ProblemId::EqualQBelowHalf},
           // R4 rounds from 19k to 22k: the gain 3.2 makes the damping negative.
           Case{"negative_damping", Request(FilterKind::LowPass, 10, 2.9, 6, 6),
                ProblemId::NotRealisable},
           // R4 comes out at -470 ohms, which cannot be bought.
           Case{"negative_r4", Request(FilterKind::LowPass, 0.707, 1.05, 6, 6),
                ProblemId::NotRealisable},
       }) {
    SCOPED_TRACE(c.name);
    const DesignOutcome o = DesignStage(c.request);
    // The exact ProblemId must match, and Valid must be false alongside it.
    EXPECT_EQ(o.Problem, c.problem);
    EXPECT_FALSE(o.Valid);
  }
  // Even though fo is missing, the NaN gain has already been replaced by 1.
  const DesignOutcome o = DesignStage(noFo);
  EXPECT_TRUE(o.HReplaced);
  EXPECT_EQ(o.H, 1.0);
}

TEST_F(StageDesign, DefaultGainMakesAFollowerAndAnExactOneIsKept) {
  // NaN, zero, a gain below one and a negative gain all give way to the default and a follower;
  // exactly 1 is kept as given, and 1.5 takes the gain form.
  for (const double h : {kNaN, 0.0, 0.5, -2.0}) {
    const DesignOutcome o = DesignStage(Request(FilterKind::LowPass, 0.707, h, 24, 12));
    EXPECT_TRUE(o.HReplaced);
    EXPECT_EQ(o.Form, StageForm::Follower);
    EXPECT_TRUE(o.Valid);
  }
  const DesignOutcome exact = DesignStage(Request(FilterKind::LowPass, 0.707, 1, 24, 12));
  EXPECT_FALSE(exact.HReplaced);
  EXPECT_EQ(exact.Form, StageForm::Follower);
  EXPECT_EQ(DesignStage(Request(FilterKind::LowPass, 0.707, 1.5, 24, 12)).Form, StageForm::Gain);
}

TEST_F(StageDesign, WarnsOfTheQErrorBeyondEitherLimitAndKeepsTheResult) {
  // Equal components with E3 resistors and unrounded capacitors: R4 rounds to 10k, so the
  // resulting Q is exactly 1 and the ratio is the requested Q.
  struct Case {
    double q;
    bool warned;
  };
  // With a result of exactly 1, Q 1.3 and 0.76923 sit just inside the limits and 1.31 and 0.7692
  // just outside, so the limits lie near a factor of 1.3 each way.
  for (const Case& c : {Case{1.3, false}, Case{1.31, true}, Case{0.76923, false},
                        Case{0.7692, true}, Case{1.0, false}}) {
    SCOPED_TRACE(c.q);
    const DesignOutcome o = DesignStage(Request(FilterKind::LowPass, c.q, 1, 3, 0, true));
    ASSERT_TRUE(o.Valid);
    // A warning leaves the designed result in place.
    EXPECT_EQ(o.Result.Q, 1.0);
    EXPECT_EQ(o.Warnings.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(o.Warnings[0], ProblemId::QErrorTooLarge);
    }
  }
}

TEST_F(StageDesign, AZeroReferenceImpedanceThatSlipsPastTheChecksRaises) {
  // Only a reference impedance whose product underflows gets past the sign check to a division
  // by zero; the error reaches the caller as in the window.
  DesignRequest r = Request(FilterKind::LowPass, 1, 1, 0, 0);
  // 1e-320 is a positive subnormal, so it passes the check that refuses zero.
  r.ReferenceZ = 1e-320;
  r.Fo = 1e-10;
  // The fixture's mask lets the division raise FloatingPointError out through DesignStage.
  EXPECT_THROW(DesignStage(r), FloatingPointError);
}

// Each rounded part is its unrounded value rounded to its series; without rounding the two are
// the same, and both give the request back.
TEST_F(StageDesign, UnroundedPartsAreWhatEachPartWasRoundedFrom) {
  // A fixed seed, so the 600 requests are the same on each run.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0, 1);
  // Uniform in the logarithm: u = 0.5 over 0.5 to 20 gives 0.5·√40 ≈ 3.16.
  const auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(rng)); };
  for (int i = 0; i < 600; ++i) {
    // Kind alternates with i. Form 0 asks H = 1, form 1 asks H from 1.1 to 6, and form 2 asks for
    // equal components. Every fourth request sets both series to 0.
    const FilterKind kind = i % 2 == 0 ? FilterKind::LowPass : FilterKind::HighPass;
    const int form = (i / 2) % 3;
    DesignRequest r = Request(kind, logUniform(0.5, 20), form == 1 ? 1 + logUniform(0.1, 5) : 1,
                              i % 4 == 0 ? 0 : 96, i % 4 == 0 ? 0 : 24, form == 2);
    r.Fo = logUniform(1, 1e6);
    r.ReferenceZ = logUniform(100, 1e6);
    SCOPED_TRACE(testing::Message() << "i=" << i << " Q=" << r.Q << " H=" << r.H);
    const DesignOutcome o = DesignStage(r);
    // Requests the design refuses are skipped.
    if (!o.Valid) continue;
    // Each of the four parts that every form has must equal its unrounded value rounded to its own
    // series.
    for (auto [rounded, unrounded, series] : {std::tuple{o.Parts.R1, o.Unrounded.R1, r.ESeriesR},
                                              std::tuple{o.Parts.R2, o.Unrounded.R2, r.ESeriesR},
                                              std::tuple{o.Parts.C1, o.Unrounded.C1, r.ESeriesC},
                                              std::tuple{o.Parts.C2, o.Unrounded.C2, r.ESeriesC}}) {
      EXPECT_EQ(rounded, RoundToESeries(unrounded, series));
    }
    // Only the gain and equal-component forms have R3 and R4 to round; a follower leaves their
    // unrounded values NaN.
    if (o.Form != StageForm::Follower) {
      EXPECT_EQ(o.Parts.R3, RoundToESeries(o.Unrounded.R3, r.ESeriesR));
      EXPECT_EQ(o.Parts.R4, RoundToESeries(o.Unrounded.R4, r.ESeriesR));
    } else {
      EXPECT_TRUE(std::isnan(o.Unrounded.R3) && std::isnan(o.Unrounded.R4));
    }
    // Without rounding, the design must give the request back to 1e-12.
    if (r.ESeriesR == 0) {
      EXPECT_NEAR(o.Result.Fo / r.Fo, 1, 1e-12);
      EXPECT_NEAR(o.Result.Q / r.Q, 1, 1e-12);
    }
  }
}

// One row of the analysis table, named for its test.
struct AnalysisCase {
  const char* name;
  FilterKind kind;
  StageForm form;
  StageParts parts;
  std::optional<ProblemId> problem;
  double fo, q, h;  // NaN: not checked
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const AnalysisCase& c, std::ostream* os) { *os << c.name; }

class StageAnalysis : public testing::TestWithParam<AnalysisCase> {
 protected:
  void SetUp() override { SetFloatingPointExceptionMask(); }
};

TEST_P(StageAnalysis, GivesFoQAndHOrTheProblem) {
  const AnalysisCase& c = GetParam();
  // Valid must be exactly the absence of a problem; Fo is checked to 0.005 Hz, Q to 5e-6, and H
  // exactly.
  const AnalysisOutcome o = AnalyseStage(c.kind, c.form, c.parts);
  EXPECT_EQ(o.Problem, c.problem);
  EXPECT_EQ(o.Valid, !c.problem.has_value());
  if (!o.Valid) return;
  if (!std::isnan(c.fo)) {
    EXPECT_NEAR(o.Result.Fo, c.fo, 0.005);
  }
  if (!std::isnan(c.q)) {
    EXPECT_NEAR(o.Result.Q, c.q, 5e-6);
  }
  if (!std::isnan(c.h)) {
    EXPECT_EQ(o.Result.H, c.h);
  }
}

// A follower with 10k, 10k, 22n and 10n gives fo = 1/(2π·10k·√(22n·10n)) ≈ 1073.02 Hz and Q ≈
// 0.74162 as either kind. Equal components of 10k and 10n give fo = 1/(2π·10k·10n) ≈ 1591.55 Hz, H
// = 2 and Q = 1/(3 − 2) = 1. R4 5k over R3 10k gives H = 1.5. R4 30k gives H = 4, so 3 − H is
// negative, and a zero R1 is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageAnalysis,
    testing::Values(AnalysisCase{"lpf_follower_ignores_r3_r4",
                                 FilterKind::LowPass,
                                 StageForm::Follower,
                                 {10 * k, 10 * k, kNaN, kNaN, 22 * n, 10 * n},
                                 std::nullopt,
                                 1073.02,
                                 0.74162,
                                 1.0},
                    AnalysisCase{"hpf_follower",
                                 FilterKind::HighPass,
                                 StageForm::Follower,
                                 {10 * k, 22 * k, kNaN, kNaN, 10 * n, 10 * n},
                                 std::nullopt,
                                 1073.02,
                                 0.74162,
                                 1.0},
                    AnalysisCase{"equal_components",
                                 FilterKind::LowPass,
                                 StageForm::EqualComponents,
                                 {10 * k, 10 * k, 10 * k, 10 * k, 10 * n, 10 * n},
                                 std::nullopt,
                                 1591.55,
                                 1.0,
                                 2.0},
                    AnalysisCase{"gain_uses_r4_over_r3",
                                 FilterKind::HighPass,
                                 StageForm::Gain,
                                 {10 * k, 10 * k, 10 * k, 5 * k, 10 * n, 10 * n},
                                 std::nullopt,
                                 1591.55,
                                 kNaN,
                                 1.5},
                    AnalysisCase{"gain_needs_r3",
                                 FilterKind::LowPass,
                                 StageForm::Gain,
                                 {10 * k, 10 * k, kNaN, 5 * k, 10 * n, 10 * n},
                                 ProblemId::PartsMissingWithGain,
                                 kNaN,
                                 kNaN,
                                 kNaN},
                    AnalysisCase{"follower_needs_c1",
                                 FilterKind::LowPass,
                                 StageForm::Follower,
                                 {10 * k, 10 * k, kNaN, kNaN, kNaN, 10 * n},
                                 ProblemId::PartsMissing,
                                 kNaN,
                                 kNaN,
                                 kNaN},
                    AnalysisCase{"negative_damping",
                                 FilterKind::LowPass,
                                 StageForm::Gain,
                                 {10 * k, 10 * k, 10 * k, 30 * k, 10 * n, 10 * n},
                                 ProblemId::OutOfRange,
                                 kNaN,
                                 kNaN,
                                 kNaN},
                    AnalysisCase{"zero_r1",
                                 FilterKind::HighPass,
                                 StageForm::Follower,
                                 {0, 10 * k, kNaN, kNaN, 10 * n, 10 * n},
                                 ProblemId::OutOfRange,
                                 kNaN,
                                 kNaN,
                                 kNaN}),
    CaseName());

// The analysis command's step on the program's state: which parts it asks for follows the form
// the analysis will take from the last design (its requested gain and mode), not the caller.
struct CommandAnalysisCase {
  const char* name;
  double hIn;  // requested gain of the last design; 0 before the first
  // Copied into the state's equal-component mode.
  bool equalMode;
  // The parts typed for the analysis.
  StageParts parts;
  std::optional<ProblemId> problem;
  double h;  // the analysed gain when there is no problem
};

// Lets gtest print a case by its name.
void PrintTo(const CommandAnalysisCase& c, std::ostream* os) { *os << c.name; }

class CommandAnalysis : public testing::TestWithParam<CommandAnalysisCase> {
 protected:
  void SetUp() override { SetFloatingPointExceptionMask(); }
};

TEST_P(CommandAnalysis, AsksForThePartsOfTheFormItTakes) {
  const CommandAnalysisCase& c = GetParam();
  TCalcState s;
  // Every case analyses a high-pass.
  s.IsLPF = false;
  s.HIn = c.hIn;
  s.EqualMode = c.equalMode;
  // Returns the problem or nullopt, and ResultValid must agree with it.
  EXPECT_EQ(RunStageAnalysis(s, c.parts), c.problem);
  EXPECT_EQ(s.ResultValid, !c.problem.has_value());
  // The parts typed stay as the working values either way.
  EXPECT_EQ(s.R1Raw, c.parts.R1);
  // NaN never equals NaN, so R3 is compared by whether it is absent.
  EXPECT_EQ(std::isnan(s.R3Raw), std::isnan(c.parts.R3));
  if (c.problem) return;
  EXPECT_EQ(s.HOut, c.h);
  // Only a finite, positive Q is required here.
  EXPECT_TRUE(std::isfinite(s.QOut) && s.QOut > 0) << s.QOut;
}

// A follower's parts: R3 and R4 are absent.
const StageParts kWithoutGainResistors{10 * k, 10 * k, kNaN, kNaN, 10 * n, 10 * n};

// HIn 0 or 1 keeps the follower's four parts. A gain of 2, or even 1.0000001, takes the gain form
// and needs R3 and R4, and equal mode needs them even at unity gain. A missing C1 is reported as
// the problem of whichever form is taken. With all six parts, R4 5k over R3 10k gives H = 1.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandAnalysis,
    testing::Values(CommandAnalysisCase{"no_design_yet_is_a_follower", 0, false,
                                        kWithoutGainResistors, std::nullopt, 1.0},
                    CommandAnalysisCase{"after_a_follower_design", 1, false, kWithoutGainResistors,
                                        std::nullopt, 1.0},
                    CommandAnalysisCase{"after_a_gain_design_r3_r4_missing", 2, false,
                                        kWithoutGainResistors, ProblemId::PartsMissingWithGain,
                                        kNaN},
                    CommandAnalysisCase{"after_a_gain_design_r4_missing", 2, false,
                                        StageParts{10 * k, 10 * k, 10 * k, kNaN, 10 * n, 10 * n},
                                        ProblemId::PartsMissingWithGain, kNaN},
                    CommandAnalysisCase{"gain_just_above_one_takes_the_gain_form", 1.0000001, false,
                                        StageParts{10 * k, 10 * k, 10 * k, kNaN, 10 * n, 10 * n},
                                        ProblemId::PartsMissingWithGain, kNaN},
                    CommandAnalysisCase{"after_a_gain_design_c1_missing_names_all_six", 2, false,
                                        StageParts{10 * k, 10 * k, 10 * k, 10 * k, kNaN, 10 * n},
                                        ProblemId::PartsMissingWithGain, kNaN},
                    CommandAnalysisCase{"after_a_follower_design_c1_missing_names_four", 1, false,
                                        StageParts{10 * k, 10 * k, kNaN, kNaN, kNaN, 10 * n},
                                        ProblemId::PartsMissing, kNaN},
                    CommandAnalysisCase{"equal_components_with_unit_gain_need_r3_r4", 1, true,
                                        kWithoutGainResistors, ProblemId::PartsMissingWithGain,
                                        kNaN},
                    CommandAnalysisCase{"after_a_gain_design_with_all_six", 2, false,
                                        StageParts{10 * k, 10 * k, 10 * k, 5 * k, 10 * n, 10 * n},
                                        std::nullopt, 1.5}),
    CaseName());

}  // namespace
