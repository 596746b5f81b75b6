/*
 * Tests CalcCircuitConstants, which reads and writes the global CalcState. Each fixture resets
 * that state by setting the floating-point exception mask and assigning a default TCalcState. A
 * test then fills the request fields as the design command does, calls the design, and checks the
 * rounded parts, the raw working values and the analysed fo, Q and H. The cases cover worked
 * examples, each of the six design branches, zero and negative reference impedances, designs run
 * one after another on shared state, the quadratic solver and a randomised round trip. Because
 * state carries over between calls, the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/calculator/calc_state.h"
#include "engine/calculator/design.h"
#include "engine/numeric/eng_value.h"
#include "engine/numeric/fp_exceptions.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

enum Mode { Lpf, Hpf };

struct Request {
  Mode mode;
  bool equalMode;
  double fo, q, h;
  std::int32_t seriesR, seriesC;
  // Parsed by ParseEngValue; the worked cases show 10K giving R1 = 10k when no rounding applies.
  const char16_t* reference = u"10K";
};

// Runs the design as the design command does: the request in CalcState, ResultValid set true.
void Design(const Request& r) {
  CalcState.IsLPF = r.mode == Lpf;
  CalcState.EqualMode = r.equalMode;
  CalcState.FoIn = r.fo;
  CalcState.QIn = r.q;
  CalcState.HIn = r.h;
  CalcState.ESeriesR = r.seriesR;
  CalcState.ESeriesC = r.seriesC;
  // Must be true before the call; SkipsTheAnalysisWhenResultValidIsFalse shows that false leaves
  // the analysis outputs untouched.
  CalcState.ResultValid = true;
  // The reference goes through ParseEngValue, so these tests exercise the same text path as the
  // user's entry.
  CalcCircuitConstants(r.fo, r.q, r.h, r.seriesR, r.seriesC, r.mode == Lpf,
                       ParseEngValue(r.reference));
}

class DesignFixture {
 protected:
  void Reset() {
    // The zero-reference and quadratic tests rely on this mask for division by zero to surface as
    // FloatingPointError.
    SetFloatingPointExceptionMask();
    // Clears every field left by an earlier test, since CalcState is global.
    CalcState = TCalcState{};
  }
};

// An expected value: within tol, or, with tol < 0, equal up to floating-point error.
struct Expect {
  double value;
  double tol;
};
// A relative tolerance: Fp(10 * k) allows ±1e-8. Fp(0) allows no difference at all, so an expected
// zero must come out exactly zero.
constexpr double kFpError = 1e-12;
Expect Fp(double v) { return {v, -1}; }
Expect Near(double v, double tol) { return {v, tol}; }
// A NaN value makes Check skip the field, for values a case does not pin down.
const Expect kAny{kNaN, 0};

void Check(const char* what, double actual, const Expect& e) {
  if (std::isnan(e.value)) return;
  SCOPED_TRACE(what);
  if (e.tol < 0) {
    EXPECT_NEAR(actual, e.value, std::fabs(e.value) * kFpError) << actual;
  } else {
    EXPECT_NEAR(actual, e.value, e.tol) << actual;
  }
}

struct WorkedCase {
  const char* name;
  Request request;
  Expect r1, r2, r3, r4, c1, c2;
  Expect fo, q, h;
  bool valid;
};

void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.name; }

class WorkedDesign : public testing::TestWithParam<WorkedCase>, protected DesignFixture {
 protected:
  void SetUp() override { Reset(); }
};

TEST_P(WorkedDesign, GivesTheRoundedPartsAndWhatTheyReallyDo) {
  const WorkedCase& c = GetParam();
  Design(c.request);
  Check("R1", CalcState.R1, c.r1);
  Check("R2", CalcState.R2, c.r2);
  Check("R3", CalcState.R3, c.r3);
  Check("R4", CalcState.R4, c.r4);
  Check("C1", CalcState.C1, c.c1);
  Check("C2", CalcState.C2, c.c2);
  Check("FoOut", CalcState.FoOut, c.fo);
  Check("QOut", CalcState.QOut, c.q);
  Check("HOut", CalcState.HOut, c.h);
  EXPECT_EQ(CalcState.ResultValid, c.valid);
}

constexpr double k = 1e3;
constexpr double n = 1e-9;

// Series 0 means no rounding, so fo and Q come back exactly. In the follower designs, the
// capacitor or resistor ratio is 4Q²: 22.5045n / 11.2557n ≈ 1.9994 for Q = 0.707, and 40k / 10k =
// 4 for Q = 1. The equal designs give H = 1 + R4/R3, so 5.6k / 10k gives 1.56, and Q = 1 / (3 - H)
// gives 1 / 1.44 = 0.69444. R4 = 22k gives H = 3.2 and QOut 0 with ResultValid false. R4 = -470
// gives H = 0.953 but stays valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkedDesign,
    testing::Values(
        WorkedCase{"lpf_follower",
                   {Lpf, false, 1000, 0.707, 1, 0, 0},
                   Fp(10 * k),
                   Fp(10 * k),
                   kAny,
                   kAny,
                   Near(22.5045 * n, 5e-14),
                   Near(11.2557 * n, 5e-14),
                   Fp(1000),
                   Fp(0.707),
                   Fp(1),
                   true},
        WorkedCase{"lpf_follower_e24_e6",
                   {Lpf, false, 1000, 0.707, 1, 24, 6},
                   Fp(11 * k),
                   Fp(11 * k),
                   kAny,
                   kAny,
                   Fp(22 * n),
                   Fp(10 * n),
                   Near(975.47, 0.005),
                   Near(0.74162, 5e-6),
                   Fp(1),
                   true},
        WorkedCase{"hpf_follower",
                   {Hpf, false, 1000, 1, 1, 0, 0},
                   Fp(10 * k),
                   Fp(40 * k),
                   kAny,
                   kAny,
                   Near(7.95775 * n, 5e-15),
                   Near(7.95775 * n, 5e-15),
                   Fp(1000),
                   Fp(1),
                   Fp(1),
                   true},
        WorkedCase{"hpf_follower_e24_e6",
                   {Hpf, false, 1000, 0.707, 1, 24, 6},
                   Fp(11 * k),
                   Fp(22 * k),
                   kAny,
                   kAny,
                   Fp(10 * n),
                   Fp(10 * n),
                   Near(1023.09, 0.005),
                   Near(0.70711, 5e-6),
                   Fp(1),
                   true},
        WorkedCase{"lpf_gain",
                   {Lpf, false, 1000, 0.707, 2.5, 0, 0},
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(15 * k),
                   Near(12.3468 * n, 5e-14),
                   Near(20.5157 * n, 5e-14),
                   Fp(1000),
                   Fp(0.707),
                   Fp(2.5),
                   true},
        WorkedCase{"hpf_gain",
                   {Hpf, false, 1000, 0.707, 2.5, 0, 0},
                   Fp(10 * k),
                   Near(6018.2, 0.05),
                   Fp(10 * k),
                   Fp(15 * k),
                   Near(20.5157 * n, 5e-14),
                   Near(20.5157 * n, 5e-14),
                   Fp(1000),
                   Fp(0.707),
                   Fp(2.5),
                   true},
        // Equal components: the requested H plays no part.
        WorkedCase{"lpf_equal",
                   {Lpf, true, 1000, 1, 5, 0, 0},
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(10 * k),
                   Near(15.9155 * n, 5e-14),
                   Near(15.9155 * n, 5e-14),
                   Fp(1000),
                   Fp(1),
                   Fp(2),
                   true},
        WorkedCase{"hpf_equal",
                   {Hpf, true, 1000, 1, 1, 0, 0},
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(10 * k),
                   Near(15.9155 * n, 5e-14),
                   Near(15.9155 * n, 5e-14),
                   Fp(1000),
                   Fp(1),
                   Fp(2),
                   true},
        WorkedCase{"lpf_equal_e24_e6",
                   {Lpf, true, 1000, 0.707, 1, 24, 6},
                   Fp(11 * k),
                   Fp(11 * k),
                   Fp(10 * k),
                   Fp(5.6 * k),
                   Fp(15 * n),
                   Fp(15 * n),
                   Near(964.58, 0.005),
                   Near(0.69444, 5e-6),
                   Fp(1.56),
                   true},
        // The high-pass equal-component design keeps R1 = R2 = Z: the capacitor rounding shows
        // in fo in full.
        WorkedCase{"hpf_equal_e24_e6",
                   {Hpf, true, 1000, 0.707, 1, 24, 6},
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(5.6 * k),
                   Fp(15 * n),
                   Fp(15 * n),
                   Near(1061.03, 0.005),
                   Near(0.69444, 5e-6),
                   Fp(1.56),
                   true},
        WorkedCase{"lpf_equal_q_half",
                   {Lpf, true, 1000, 0.5, 1, 0, 0},
                   kAny,
                   kAny,
                   Fp(10 * k),
                   Fp(0),
                   kAny,
                   kAny,
                   Fp(1000),
                   Fp(0.5),
                   Fp(1),
                   true},
        WorkedCase{"hpf_equal_q_half_e24_e12",
                   {Hpf, true, 1000, 0.5, 1, 24, 12},
                   kAny,
                   kAny,
                   Fp(10 * k),
                   Fp(0),
                   kAny,
                   kAny,
                   kAny,
                   Fp(0.5),
                   Fp(1),
                   true},
        // R4 rounded from 19k up to 22k gives a gain of 3.2: negative damping.
        WorkedCase{"lpf_gain_unstable_after_rounding",
                   {Lpf, false, 1000, 10, 2.9, 6, 6},
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(22 * k),
                   Fp(15 * n),
                   Fp(15 * n),
                   kAny,
                   Fp(0),
                   Fp(3.2),
                   false},
        // Coarse series can leave less damping than Q needs: R4 comes out negative, H below 1.
        WorkedCase{"lpf_gain_negative_r4",
                   {Lpf, false, 1000, 0.707, 1.05, 6, 6},
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(10 * k),
                   Fp(-470),
                   Fp(22 * n),
                   Fp(10 * n),
                   kAny,
                   Near(0.70516, 5e-6),
                   Fp(0.953),
                   true}),
    [](const testing::TestParamInfo<WorkedCase>& param_info) { return param_info.param.name; });

// Working values that are not parts: what each branch leaves in the raw fields.
struct WorkingValueCase {
  const char* name;
  Request request;
  // A pointer to a member of TCalcState, so one test body can read any raw field a case names.
  double TCalcState::*field;
  Expect expected;
};

void PrintTo(const WorkingValueCase& c, std::ostream* os) { *os << c.name; }

class WorkingValue : public testing::TestWithParam<WorkingValueCase>, protected DesignFixture {
 protected:
  void SetUp() override { Reset(); }
};

TEST_P(WorkingValue, HoldsTheValueBeforeRounding) {
  const WorkingValueCase& c = GetParam();
  Design(c.request);
  Check(c.name, CalcState.*(c.field), c.expected);
}

// Shared requests, reused by several cases below.
constexpr Request kLpfFollower{Lpf, false, 1000, 0.707, 1, 24, 6};
constexpr Request kHpfFollower{Hpf, false, 1000, 0.707, 1, 24, 6};
constexpr Request kLpfGain{Lpf, false, 1000, 0.707, 1.05, 6, 6};
constexpr Request kLpfEqual{Lpf, true, 1000, 0.707, 1, 24, 6};

// The raw fields show which values come from rounded parts. The low-pass follower's C2Raw is the
// rounded C1 over 4Q²: 22n / 1.9994 ≈ 11.00332n. The high-pass follower's R2Raw is the rounded R1
// of 11k times 1.9994 ≈ 21993.356. For the low-pass follower, R1Raw and R2Raw both hold
// 115137708.68, as the case names say.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkingValue,
    testing::Values(
        WorkingValueCase{"lpf_follower_c1", kLpfFollower, &TCalcState::C1Raw,
                         Near(22.5045 * n, 5e-14)},
        WorkingValueCase{"lpf_follower_c2_from_rounded_c1", kLpfFollower, &TCalcState::C2Raw,
                         Near(11.00332 * n, 5e-15)},
        WorkingValueCase{"lpf_follower_r1_is_r1_r2_product", kLpfFollower, &TCalcState::R1Raw,
                         Near(115137708.68, 0.01)},
        WorkingValueCase{"lpf_follower_r2_is_r1_r2_product", kLpfFollower, &TCalcState::R2Raw,
                         Near(115137708.68, 0.01)},
        WorkingValueCase{"hpf_follower_c2_unrounded", kHpfFollower, &TCalcState::C2Raw,
                         Near(11.2557 * n, 5e-14)},
        WorkingValueCase{"hpf_follower_r1_from_rounded_c1", kHpfFollower, &TCalcState::R1Raw,
                         Near(11255.65, 0.01)},
        WorkingValueCase{"hpf_follower_r2_from_rounded_r1", kHpfFollower, &TCalcState::R2Raw,
                         Near(21993.356, 0.001)},
        WorkingValueCase{"lpf_gain_r1_keeps_reference", kLpfGain, &TCalcState::R1Raw, Fp(10 * k)},
        WorkingValueCase{"lpf_gain_r3_is_reference", kLpfGain, &TCalcState::R3Raw, Fp(10 * k)},
        WorkingValueCase{"lpf_gain_r4", kLpfGain, &TCalcState::R4Raw, Near(-445.157, 0.001)},
        WorkingValueCase{"lpf_gain_c1", kLpfGain, &TCalcState::C1Raw, Near(21.47974 * n, 5e-15)},
        WorkingValueCase{"lpf_equal_c2_is_rounded_c1", kLpfEqual, &TCalcState::C2Raw, Fp(15 * n)},
        WorkingValueCase{"lpf_equal_r1_keeps_reference", kLpfEqual, &TCalcState::R1Raw,
                         Fp(10 * k)}),
    [](const testing::TestParamInfo<WorkingValueCase>& param_info) {
      return param_info.param.name;
    });

// The six designs: low-pass and high-pass, each as follower, gain design and equal-component.
struct Branch {
  const char* name;
  Mode mode;
  bool equalMode;
  double h;
  // True for both the gain and the equal-component designs, since both write R3 and R4; false only
  // for the followers.
  bool gainResistors;
};

void PrintTo(const Branch& b, std::ostream* os) { *os << b.name; }

// Shared by EachBranch and DesignRoundTrip, so both run over the same six designs.
const auto kBranches = testing::Values(
    Branch{"lpf_follower", Lpf, false, 1.0, false}, Branch{"lpf_gain", Lpf, false, 2.5, true},
    Branch{"lpf_equal", Lpf, true, 1.0, true}, Branch{"hpf_follower", Hpf, false, 1.0, false},
    Branch{"hpf_gain", Hpf, false, 2.5, true}, Branch{"hpf_equal", Hpf, true, 1.0, true});

std::string BranchName(const testing::TestParamInfo<Branch>& param_info) {
  return param_info.param.name;
}

class EachBranch : public testing::TestWithParam<Branch>, protected DesignFixture {
 protected:
  void SetUp() override { Reset(); }
  // Always fo = 1000 and Q = 0.707; only the series and the reference vary per test.
  Request Make(std::int32_t seriesR, std::int32_t seriesC, const char16_t* reference) const {
    const Branch& b = GetParam();
    return {b.mode, b.equalMode, 1000, 0.707, b.h, seriesR, seriesC, reference};
  }
};

// Z = 0 makes R1 = 0, and the first capacitor formula divides by it. The error passes to the
// caller; what was stored before the failing step stays, the rest is untouched.
TEST_P(EachBranch, ZeroReferenceImpedanceRaisesDivisionByZeroAtTheFirstCapacitor) {
  const Branch& b = GetParam();
  // Sentinel values, so the checks below can tell which fields the failing run wrote before it
  // threw.
  CalcState.R2 = 1.5;
  CalcState.R3 = 2.5;
  CalcState.R3Raw = 3.5;
  CalcState.C1Raw = 4.5;
  CalcState.C1 = 5.5;
  CalcState.FoOut = 6.5;
  CalcState.QOut = 7.5;
  try {
    Design(Make(24, 12, u"0"));
    FAIL() << "no FloatingPointError";
  } catch (const FloatingPointError& e) {
    // The exact text of FloatingPointError::what is compared.
    EXPECT_STREQ(e.what(), "浮動小数点演算エラー: ゼロ除算 (division by zero)");
  }
  EXPECT_EQ(CalcState.R1Raw, 0.0);
  EXPECT_EQ(CalcState.R1, 0.0);
  // Every branch but the high-pass follower sets R2 = R1 before its first capacitor.
  EXPECT_EQ(CalcState.R2, b.mode == Hpf && !b.gainResistors ? 1.5 : 0.0);
  // R3 is written from the reference before the first capacitor, and only by branches with gain
  // resistors.
  EXPECT_EQ(CalcState.R3Raw, b.gainResistors ? 0.0 : 3.5);
  EXPECT_EQ(CalcState.R3, b.gainResistors ? 0.0 : 2.5);
  EXPECT_EQ(CalcState.C1Raw, 4.5);
  EXPECT_EQ(CalcState.C1, 5.5);
  EXPECT_EQ(CalcState.FoOut, 6.5);
  EXPECT_EQ(CalcState.QOut, 7.5);
  // The exception does not clear ResultValid, so a caller catching it still sees the value set
  // before the call.
  EXPECT_TRUE(CalcState.ResultValid);
}

// A negative reference impedance is not rejected: the parts come out with the same magnitudes,
// an even number of them negative, and the analysis gives the same results.
TEST_P(EachBranch, NegativeReferenceImpedanceGivesTheSameResults) {
  Design(Make(24, 12, u"10K"));
  // Copies the whole state, so the second design cannot change the values compared below.
  const TCalcState positive = CalcState;
  Design(Make(24, 12, u"-10K"));
  EXPECT_TRUE(CalcState.ResultValid);
  EXPECT_EQ(CalcState.FoOut, positive.FoOut);
  EXPECT_EQ(CalcState.QOut, positive.QOut);
  EXPECT_EQ(CalcState.HOut, positive.HOut);
  int negatives = 0;
  for (double v : {CalcState.R1, CalcState.R2, CalcState.C1, CalcState.C2}) {
    negatives += v < 0 ? 1 : 0;
  }
  // An even count of negative parts keeps the RC products positive, which is why fo, Q and H match
  // exactly; at least one part must be negative.
  EXPECT_EQ(negatives % 2, 0);
  EXPECT_GT(negatives, 0);
  EXPECT_EQ(std::fabs(CalcState.C1), positive.C1);
  EXPECT_EQ(std::fabs(CalcState.R2), positive.R2);
}

TEST_P(EachBranch, StartsFromTheReferenceImpedanceAndTakesItForR3) {
  const Branch& b = GetParam();
  CalcState.IsLPF = b.mode == Lpf;
  CalcState.EqualMode = b.equalMode;
  CalcState.HIn = b.h;
  CalcState.R3 = CalcState.R3Raw = -1;
  CalcState.ResultValid = true;
  // Passes the reference as a number with series 0. R3 is preset to -1 so the test can show the
  // followers leave it unwritten.
  CalcCircuitConstants(1000, 0.707, b.h, 0, 0, b.mode == Lpf, 4700);
  if (b.gainResistors) {
    EXPECT_EQ(CalcState.R3Raw, 4700.0);
    EXPECT_EQ(CalcState.R3, 4700.0);
  } else {
    EXPECT_EQ(CalcState.R3Raw, -1.0);
    EXPECT_EQ(CalcState.R3, -1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, EachBranch, kBranches, BranchName);

class DesignSequence : public testing::Test, protected DesignFixture {
 protected:
  void SetUp() override { Reset(); }
};

// State carries over between designs: a follower leaves R3 and R4 from the earlier gain design in
// place, which is why NegativeGainResistor ignores R4 for a follower.
TEST_F(DesignSequence, FollowerAfterGainDesignKeepsR3AndR4) {
  Design({Lpf, false, 1000, 0.707, 2.5, 24, 12});
  const TCalcState gain = CalcState;
  ASSERT_NE(gain.R4, 0.0);
  Design({Lpf, false, 2000, 1.2, 1, 24, 12});
  EXPECT_EQ(CalcState.R3, gain.R3);
  EXPECT_EQ(CalcState.R4, gain.R4);
  EXPECT_EQ(CalcState.R3Raw, gain.R3Raw);
  EXPECT_EQ(CalcState.R4Raw, gain.R4Raw);
  EXPECT_EQ(CalcState.HOut, 1.0);
  // Shows the second design really ran, so the kept R3 and R4 are not just a skipped call.
  EXPECT_NE(CalcState.C1, gain.C1);  // a new design did run
}

TEST_F(DesignSequence, SkipsTheAnalysisWhenResultValidIsFalse) {
  CalcState.FoOut = 1.25;
  Design({Lpf, false, 1000, 0.707, 1, 24, 12});
  const double designedR1 = CalcState.R1;
  // FoOut is set to 1.25 after the first design, so only a skipped analysis leaves it at that
  // value.
  CalcState.FoOut = 1.25;
  CalcState.IsLPF = true;
  CalcState.ResultValid = false;
  CalcCircuitConstants(1000, 0.707, 1, 24, 12, true, 10e3);
  EXPECT_EQ(CalcState.FoOut, 1.25);
  EXPECT_EQ(CalcState.R1, designedR1);
  EXPECT_FALSE(CalcState.ResultValid);
}

struct QuadraticCase {
  const char* name;
  double a, b, c;
  double first, second;
  // For real roots, first and second are the roots. For complex ones, they are the real part and
  // the magnitude of the imaginary part.
  bool complex;
};

void PrintTo(const QuadraticCase& c, std::ostream* os) { *os << c.name; }

class Quadratic : public testing::TestWithParam<QuadraticCase> {
 protected:
  // Sets only the mask; the solver does not touch CalcState.
  void SetUp() override { SetFloatingPointExceptionMask(); }
};

TEST_P(Quadratic, GivesTheLargerRootFirstWithoutCancellation) {
  const QuadraticCase& c = GetParam();
  const QuadraticRoots roots = SolveQuadratic(c.a, c.b, c.c);
  EXPECT_EQ(roots.Complex, c.complex);
  // A NaN expectation means both roots must be NaN.
  if (std::isnan(c.first)) {
    EXPECT_TRUE(std::isnan(roots.First));
    EXPECT_TRUE(std::isnan(roots.Second));
    return;
  }
  // The tolerance is relative, 1e-15. First is the root of larger magnitude: for 1, 3, 2 it is -2.
  // In far_apart_roots the small root is c / (a · 1e8) = 1e-8, by the product of the roots.
  EXPECT_NEAR(roots.First, c.first, std::fabs(c.first) * 1e-15);
  EXPECT_NEAR(roots.Second, c.second, std::fabs(c.second) * 1e-15);
}

// complex_negative_a: -x² + 2x - 5 has roots 1 ± 2i, so 1 and 2. A NaN b gives NaN roots without a
// throw, with Complex false.
INSTANTIATE_TEST_SUITE_P(
    Cases, Quadratic,
    testing::Values(QuadraticCase{"negative_b", 1, -3, 2, 2, 1, false},
                    QuadraticCase{"positive_b", 1, 3, 2, -2, -1, false},
                    QuadraticCase{"double_root", 1, -2, 1, 1, 1, false},
                    // The small root would lose every digit in (-b + s) / 2a.
                    QuadraticCase{"far_apart_roots", 1, -1e8, 1, 1e8, 1e-8, false},
                    QuadraticCase{"far_apart_roots_positive_b", 2, 1e9, 2, -5e8, -2e-9, false},
                    // Complex: the real part and the magnitude of the imaginary part.
                    QuadraticCase{"complex", 1, 2, 5, -1, 2, true},
                    QuadraticCase{"complex_negative_a", -1, 2, -5, 1, 2, true},
                    QuadraticCase{"nan_b_is_quiet", 1, kNaN, 1, kNaN, kNaN, false}),
    [](const testing::TestParamInfo<QuadraticCase>& param_info) { return param_info.param.name; });

TEST(QuadraticErrors, ZeroLeadingCoefficientRaisesDivisionByZero) {
  SetFloatingPointExceptionMask();
  // With a = 0 the solver divides by zero, which the mask turns into a throw.
  EXPECT_THROW(SolveQuadratic(0, 1, 1), FloatingPointError);
}

// Without rounding the analysis of the designed parts gives the request back, over wide ranges.
class DesignRoundTrip : public testing::TestWithParam<Branch>, protected DesignFixture {
 protected:
  void SetUp() override { Reset(); }
};

// Shortest round-trip text, independent of the locale.
std::string Text(double v) {
  // The shortest text that parses back to exactly v, so ParseEngValue sees the same z that was
  // drawn.
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, end.ptr);
}

// Widens byte by byte, which is exact for the ASCII that to_chars writes.
std::u16string ToU16(const std::string& ascii) {
  std::u16string out;
  for (char ch : ascii) out.push_back(static_cast<char16_t>(ch));
  return out;
}

double LogUniform(std::mt19937_64& rng, double lo, double hi) {
  // Uniform in the logarithm, so each decade is equally likely; lo must be positive.
  std::uniform_real_distribution<double> u(std::log(lo), std::log(hi));
  return std::exp(u(rng));
}

TEST_P(DesignRoundTrip, AnalysisOfTheUnroundedPartsGivesTheRequestBack) {
  const Branch& b = GetParam();
  // A fixed seed with a different offset per branch: 0, 1, 4, 7, 8 and 11 for the six branches.
  // Each branch gets its own repeatable sequence.
  std::mt19937_64 rng(20240611u + static_cast<unsigned>(b.mode) * 7u + (b.equalMode ? 3u : 0u) +
                      (b.gainResistors ? 1u : 0u));
  const bool gainDesign = b.gainResistors && !b.equalMode;
  for (int i = 0; i < 1000; ++i) {
    const double fo = LogUniform(rng, 1, 10e6);
    // Equal-component Q starts at 0.5, since CheckEqualComponentQ refuses anything below that.
    const double q = LogUniform(rng, b.equalMode ? 0.5 : 0.1, 50);
    // Gain designs need H > 1; the follower H = 1 exactly; the equal design ignores H.
    const double h = gainDesign    ? std::uniform_real_distribution<double>(1, 10)(rng) + 1e-9
                     : b.equalMode ? std::uniform_real_distribution<double>(1, 10)(rng)
                                   : 1.0;
    const double z = LogUniform(rng, 100, 1e6);
    const std::u16string reference = ToU16(Text(z));
    CalcState.IsLPF = b.mode == Lpf;
    CalcState.EqualMode = b.equalMode;
    CalcState.HIn = h;
    CalcState.ResultValid = true;
    // Series 0 and 0 turn rounding off, so any difference left comes from the formulas themselves.
    CalcCircuitConstants(fo, q, h, 0, 0, b.mode == Lpf, ParseEngValue(reference));
    SCOPED_TRACE("fo=" + Text(fo) + " Q=" + Text(q) + " H=" + Text(h) + " Z=" + Text(z));
    ASSERT_TRUE(CalcState.ResultValid);
    // Ratios keep the 1e-12 bound relative across fo from 1 Hz to 10 MHz.
    EXPECT_NEAR(CalcState.FoOut / fo, 1.0, 1e-12);
    EXPECT_NEAR(CalcState.QOut / q, 1.0, 1e-12);
    // The equal design's H follows from Q, as 1 + R4/R3, and is not checked here; followers must
    // give exactly 1.
    if (gainDesign) {
      EXPECT_NEAR(CalcState.HOut / h, 1.0, 1e-12);
    } else if (!b.gainResistors) {
      EXPECT_EQ(CalcState.HOut, 1.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, DesignRoundTrip, kBranches, BranchName);

}  // namespace
