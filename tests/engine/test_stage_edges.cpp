// Stages at the edges of the double range: parts that the analysis accepts but whose curves,
// step and figures cannot be computed are refused everywhere; very stiff and very sharp stages
// keep their exact step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/aids/needed_gbw.h"
#include "engine/aids/sensitivity.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/response/response_figures.h"
#include "engine/response/spice_netlist.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/stage/part_range.h"
#include "engine/stage/stage_transfer.h"
#include "engine/tolerance/tolerance_box.h"
#include "engine/tolerance/tolerance_spread.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr FilterKind Lpf = FilterKind::LowPass;
constexpr FilterKind Hpf = FilterKind::HighPass;
constexpr double kPi = std::numbers::pi;

struct AbsurdCase {
  const char* name;
  FilterKind kind;
  StageForm form;
  StageParts parts;
  OpAmpModel opAmp;
};

// Parts that the analysis takes, but whose stage lies beyond the double range somewhere.
const AbsurdCase kAbsurd[] = {
    // fo = 5.3e-151 Hz, Q = 3.8e-155: the poles lie 1e309 apart.
    {"gain_lpf_tiny_r3_huge_c2",
     Lpf,
     StageForm::Gain,
     {3917, 3917, 1e-300, 0, 5.8e-9, 1e300},
     OpAmpModel::Ideal()},
    {"follower_hpf_huge_c1",
     Hpf,
     StageForm::Follower,
     {100e6, 1, kNaN, kNaN, 1e300, 10e-15},
     OpAmpModel::Ideal()},
    // fo of 1e-290 Hz: its sweep reaches below the smallest normal number.
    {"follower_lpf_fo_far_down",
     Lpf,
     StageForm::Follower,
     {1e300, 1e300, kNaN, kNaN, 1e280, 1e280},
     OpAmpModel::Ideal()},
    // fo of 1e291 Hz: four decades above it overflow.
    {"follower_lpf_fo_far_up",
     Lpf,
     StageForm::Follower,
     {1e-150, 1e-150, kNaN, kNaN, 1e-142, 1e-142},
     OpAmpModel::Ideal()},
    {"follower_lpf_huge_r1_single_pole",
     Lpf,
     StageForm::Follower,
     {1e308, 0.1, kNaN, kNaN, 1e-9, 1e-9},
     OpAmpModel::SinglePole(1e6)},
};

class AbsurdParts : public ::testing::TestWithParam<AbsurdCase> {};

TEST_P(AbsurdParts, AreRefusedByEveryFunctionThatTakesParts) {
  const AbsurdCase& c = GetParam();
  for (const OpAmpModel& opAmp : {c.opAmp, OpAmpModel::Ideal()}) {
    EXPECT_FALSE(StageTransferFromParts(c.kind, c.form, c.parts, opAmp));
    EXPECT_FALSE(SpiceNetlist(c.kind, c.form, c.parts, opAmp));
    EXPECT_FALSE(StageFigures(c.kind, c.form, c.parts, opAmp));
    const WorstCase w = CalcWorstCase(c.kind, c.form, c.parts, 0.01, 0.05, opAmp);
    EXPECT_TRUE(std::isnan(w.Fo.Min) && std::isnan(w.Q.Max));
    ToleranceRequest request;
    request.Kind = c.kind;
    request.Form = c.form;
    request.Parts = c.parts;
    request.Samples = 20;
    request.OpAmp = opAmp;
    EXPECT_EQ(CalcToleranceSpread(request).Problem, ToleranceProblem::InvalidParts);
  }
  EXPECT_FALSE(CalcSensitivities(c.kind, c.form, c.parts).Valid);
  EXPECT_TRUE(std::isnan(CalcNeededGbw(c.kind, c.form, c.parts, 0.01)));
}

INSTANTIATE_TEST_SUITE_P(Table, AbsurdParts, ::testing::ValuesIn(kAbsurd),
                         [](const auto& c) { return std::string(c.param.name); });

// Parts whose analysis overflows on the way to a finite fo, Q and H: the aids give the analysis's
// verdict of the window and the command line (no stage) whether or not the process has set the
// exception mask.
TEST(IntermediateOverflow, GivesTheSameVerdictWithAndWithoutTheMask) {
  const StageParts p{1.2233925131832927e-296, 4.4417230418076605e+291, 4.4417230418076605e+291,
                     4.4417230418076605e+291, 4.4417219034742602e+291, 7.3177143894894556e-306};
  for (const bool masked : {false, true}) {
    SCOPED_TRACE(masked ? "mask set" : "no mask");
    if (masked) SetFloatingPointExceptionMask();
    EXPECT_NO_THROW({
      EXPECT_FALSE(StageFigures(Hpf, StageForm::Gain, p, OpAmpModel::Ideal()));
      EXPECT_TRUE(std::isnan(CalcWorstCase(Hpf, StageForm::Gain, p, 0.01, 0.01).Fo.Min));
    });
  }
  FpRaisingFlags = 0;
}

// An op-amp so slow that its pole, A0/(2π·GBW) seconds, overflows: no stage, and no netlist with
// an infinite pole capacitor.
TEST(OpAmpBeyondTheRange, GivesNoStage) {
  const StageParts p{10553.392255063116, 1e7,  9482620.2533459589,
                     10553.392255063116, 1e-5, 9.4766250222966059e-06};
  const OpAmpModel slow = OpAmpModel::SinglePole(2.9332581500998532e-306, 74231.5);
  EXPECT_FALSE(StageTransferFromParts(Hpf, StageForm::Gain, p, slow));
  EXPECT_FALSE(SpiceNetlist(Hpf, StageForm::Gain, p, slow));
  EXPECT_FALSE(StageFigures(Hpf, StageForm::Gain, p, slow));
  EXPECT_TRUE(SpiceNetlist(Hpf, StageForm::Gain, p, OpAmpModel::SinglePole(1e6, 74231.5)));
}

// The same verdict whether or not the floating-point exceptions raise, and nothing thrown.
TEST(AbsurdPartsWithExceptionsRaising, GiveTheSameVerdict) {
  SetFloatingPointExceptionMask();
  for (const AbsurdCase& c : kAbsurd) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW({
      EXPECT_FALSE(StageFigures(c.kind, c.form, c.parts, c.opAmp));
      EXPECT_FALSE(SpiceNetlist(c.kind, c.form, c.parts, c.opAmp));
      EXPECT_FALSE(CalcSensitivities(c.kind, c.form, c.parts).Valid);
    });
  }
  FpRaisingFlags = 0;
}

// A transfer whose numbers are broken (built by hand, not from parts) gives no step: no hang,
// no conversion of NaN to a count.
struct BrokenTransferCase {
  const char* name;
  double StageTransfer::*field;
  double value;
};

class BrokenTransfer : public ::testing::TestWithParam<BrokenTransferCase> {};

TEST_P(BrokenTransfer, HasNoStepFigures) {
  std::optional<StageTransfer> t = StageTransferFromRequest(Lpf, {1e3, 0.7, 1});
  ASSERT_TRUE(t);
  (*t).*GetParam().field = GetParam().value;
  EXPECT_TRUE(std::isnan(StepSettlingTimeS(*t, 0.01)));
  EXPECT_TRUE(std::isnan(StepOvershootPercent(*t)));
  EXPECT_TRUE(std::isnan(DefaultStepDurationS(*t)));
  EXPECT_TRUE(StepResponse(*t, 1e-3, 11).empty());
  const ResponseFigures f = CalcResponseFigures(*t);
  EXPECT_TRUE(std::isnan(f.OvershootPercent) && std::isnan(f.SettlingTimeS));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenTransfer,
    ::testing::Values(BrokenTransferCase{"c1_nan", &StageTransfer::QuadC1, kNaN},
                      BrokenTransferCase{"c1_inf", &StageTransfer::QuadC1, kInf},
                      BrokenTransferCase{"c0_inf", &StageTransfer::QuadC0, kInf},
                      BrokenTransferCase{"gain_nan", &StageTransfer::Gain, kNaN},
                      BrokenTransferCase{"scale_nan", &StageTransfer::ScaleRadPerS, kNaN},
                      BrokenTransferCase{"scale_inf", &StageTransfer::ScaleRadPerS, kInf},
                      BrokenTransferCase{"scale_zero", &StageTransfer::ScaleRadPerS, 0}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(StepCurve, RefusesASpanThatIsNoNumber) {
  const std::optional<StageTransfer> t = StageTransferFromRequest(Hpf, {1e3, 0.7, 1});
  ASSERT_TRUE(t);
  for (const double until : {kNaN, kInf, -1.0}) {
    EXPECT_TRUE(StepResponse(*t, until, 11).empty()) << until;
  }
  // A span so long that ωo times it overflows is a number: the high-pass has settled at 0 there.
  const std::vector<StepPoint> late = StepResponse(*t, 1e306, 11);
  ASSERT_EQ(late.size(), 11u);
  EXPECT_EQ(late.front().Output, 1);
  for (std::size_t i = 1; i < late.size(); ++i) EXPECT_NEAR(late[i].Output, 0, 1e-15);
  const std::vector<double> at = StepResponseAt(*t, std::vector<double>{0, kNaN, 1e-3});
  ASSERT_EQ(at.size(), 3u);
  EXPECT_TRUE(std::isnan(at[1]));
  EXPECT_TRUE(std::isfinite(at[2]));
}

// A stable stage has a finite magnitude, phase and group delay at every positive frequency, far
// outside its sweep too, where |D(jν)|² overflows or ν underflows.
TEST(SweepAtFarFrequencies, StaysFinite) {
  struct Far {
    FilterKind kind;
    TransferParameters request;
    double frequencyHz;
    double magnitudeDb;  // 40 dB a decade from the pass band
  };
  const Far cases[] = {
      {Lpf, {1e3, 0.7, 1}, 1e300, -40 * (300 - 3)},
      {Lpf, {1e3, 0.7, 1}, 1e-300, 0},
      {Hpf, {1e3, 0.7, 1}, 1e-300, -40 * (300 + 3)},
      {Hpf, {1e3, 0.7, 1}, 1e300, 0},
      {Hpf, {1e-100, 2, 1}, 1e250, 0},
  };
  for (const Far& c : cases) {
    const std::optional<StageTransfer> t = StageTransferFromRequest(c.kind, c.request);
    ASSERT_TRUE(t);
    const ResponsePoint p = EvaluateResponse(*t, c.frequencyHz);
    EXPECT_NEAR(p.MagnitudeDb, c.magnitudeDb, 1e-6 * (1 + std::abs(c.magnitudeDb)))
        << c.frequencyHz;
    EXPECT_TRUE(std::isfinite(p.PhaseDeg)) << c.frequencyHz;
    EXPECT_TRUE(std::isfinite(p.GroupDelayS)) << c.frequencyHz;
  }
}

// A stage of fo near 5e151 Hz: the needed GBW lies where the product of the bracket's ends
// overflows.
TEST(NeededGbwHighUp, IsFoundWithoutOverflow) {
  const StageParts p{10001.1, 16.6978, 9.47663e+06, 29555.2, 1.51722e-157, 5.02695e-154};
  ASSERT_TRUE(StageTransferFromParts(Hpf, StageForm::Gain, p, OpAmpModel::Ideal()));
  const double gbw = CalcNeededGbw(Hpf, StageForm::Gain, p, 0.05);
  ASSERT_TRUE(std::isfinite(gbw));
  EXPECT_LE(GbwDeviation(Hpf, StageForm::Gain, p, gbw), 0.05);
  EXPECT_GT(GbwDeviation(Hpf, StageForm::Gain, p, gbw * (1 - 1e-6)), 0.05);
}

// ---- The step from very stiff to very sharp ----

double SecondOrderOvershoot(double q) {
  return q <= 0.5 ? 0.0 : std::exp(-kPi / std::sqrt(4 * q * q - 1));
}

class StepAcrossQ : public ::testing::TestWithParam<double> {};

TEST_P(StepAcrossQ, MatchesTheClosedForms) {
  const double q = GetParam();
  const double fo = 1e3;
  const double h = 2;
  const double wo = 2 * kPi * fo;
  for (const FilterKind kind : {Lpf, Hpf}) {
    SCOPED_TRACE(kind == Lpf ? "lpf" : "hpf");
    const std::optional<StageTransfer> t = StageTransferFromRequest(kind, {fo, q, h});
    ASSERT_TRUE(t);
    const double final = kind == Lpf ? h : 0.0;
    EXPECT_NEAR(StepFinalValue(*t), final, 1e-15 * h);
    const ResponseFigures f = CalcResponseFigures(*t);
    if (kind == Lpf) {
      if (q <= 0.5) {
        EXPECT_EQ(f.OvershootPercent, 0);
      } else {
        EXPECT_NEAR(f.OvershootPercent, 100 * SecondOrderOvershoot(q), 1e-6);
      }
    }
    // The output stands on the edge of the 1 % band at the settling time.
    const double ts = f.SettlingTimeS;
    ASSERT_TRUE(std::isfinite(ts) && ts > 0);
    const double atSettling = StepResponseAt(*t, std::vector<double>{ts})[0];
    EXPECT_NEAR(std::abs(atSettling - final), 0.01 * h, 1e-6 * h);
    const double b = (1 + std::sqrt(1 - 4 * q * q)) / (2 * q);  // the pole rates in ωo
    const double a = 1 / b;
    if (kind == Lpf && q <= 0.1) {
      // Past the fast pole, 1 − y/H = b/(b − a)·e^(−aτ).
      EXPECT_NEAR(ts * wo, std::log(100 * b / (b - a)) / a, 1e-9 * ts * wo);
    } else if (kind == Hpf && q <= 1e-3) {
      // Long before the slow pole, y/H = (b·e^(−bτ) − a)/(b − a).
      EXPECT_NEAR(ts * wo, std::log(b / (0.01 * (b - a) + a)) / b, 1e-6 * ts * wo);
    } else if (q > 0.5) {
      // Inside the envelope's own settling time.
      const double zeta = 1 / (2 * q);
      const double envelope = std::log(100 / std::sqrt(1 - zeta * zeta)) / zeta;
      EXPECT_LE(ts * wo, envelope * (1 + 1e-9));
    }
    // The curve over the default span never leaves the range the closed forms allow.
    const std::vector<StepPoint> curve = StepResponse(*t, DefaultStepDurationS(*t), 2001);
    ASSERT_EQ(curve.size(), 2001u);
    const double top = (kind == Lpf ? 1 + SecondOrderOvershoot(q) : 1.0) * h;
    for (const StepPoint& p : curve) {
      ASSERT_LE(p.Output, top * (1 + 1e-9)) << p.TimeS;
      ASSERT_GE(p.Output, -h) << p.TimeS;
    }
    EXPECT_NEAR(curve.back().Output, final, 0.001 * h);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StepAcrossQ,
                         ::testing::Values(1e-9, 1e-8, 1e-6, 1e-4, 1e-3, 0.01, 0.1, 0.3, 0.5,
                                           0.5000001, 0.7071, 1, 3, 30, 1e3),
                         [](const auto& c) {
                           std::string name = std::to_string(c.index);
                           return "q_" + name;
                         });

// The stages of the report: a follower with R1 far above R2.
TEST(StiffFollower, SettlesWithoutOvershootAndNeverPassesOneVolt) {
  struct Stiff {
    StageParts parts;
    double settlingS;  // ln(100)·τ of the slow pole, τ ≈ (R1 + R2)·C2
  };
  const Stiff cases[] = {
      {{1e16, 1, kNaN, kNaN, 1e-9, 1e-9}, std::log(100.0) * 1e7},
      {{1e300, 1.4, kNaN, kNaN, 7e-15, 7e-15}, std::log(100.0) * 7e285},
  };
  for (const Stiff& c : cases) {
    const std::optional<StageTransfer> t =
        StageTransferFromParts(Lpf, StageForm::Follower, c.parts, OpAmpModel::Ideal());
    ASSERT_TRUE(t);
    const ResponseFigures f = CalcResponseFigures(*t);
    EXPECT_EQ(f.OvershootPercent, 0);
    EXPECT_NEAR(f.SettlingTimeS, c.settlingS, 1e-6 * c.settlingS);
    for (const StepPoint& p : StepResponse(*t, DefaultStepDurationS(*t), 1001)) {
      ASSERT_GE(p.Output, 0);
      ASSERT_LE(p.Output, 1);
    }
  }
}

// With a finite GBW, a pole pair too far apart to propagate, or an op-amp pole far beyond the
// pair (C2 below the smallest normal number): no step rather than a wrong one or an endless scan.
TEST(StiffStageWithFiniteGbw, HasNoStep) {
  struct Stiff {
    StageParts parts;
    double gbwHz;
  };
  const Stiff cases[] = {
      {{1e16, 1, kNaN, kNaN, 1e-9, 1e-9}, 1e6},
      {{10001.1, 10001.1, kNaN, kNaN, 1.00011e-08, 1.93602e-309}, 9.30833e+09},
  };
  for (const Stiff& c : cases) {
    const std::optional<StageTransfer> t =
        StageTransferFromParts(Lpf, StageForm::Follower, c.parts, OpAmpModel::SinglePole(c.gbwHz));
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->Stable);
    EXPECT_TRUE(std::isnan(CalcResponseFigures(*t).OvershootPercent));
    EXPECT_TRUE(std::isnan(DefaultStepDurationS(*t)));
    EXPECT_TRUE(StepResponse(*t, 1, 11).empty());
  }
}

}  // namespace

// Parts outside what can be bought are named, the limits themselves and absent parts are not.
TEST(PartRange, NamesThePartsNoOneSells) {
  struct Case {
    StageParts parts;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {{10e3, 10e3, kNoValue, kNoValue, 22e-9, 10e-9}, {}},
      // The limits, and a rounded value a hair inside them, are on sale.
      {{1, 100e6, 1 * (1 - 1e-12), 100e6 * (1 + 1e-12), 1e-12, 1}, {}},
      // What a design for fo 1 kHz, Q 10⁶ gives.
      {{10e3, 10e3, kNoValue, kNoValue, 33e-3, 8.2e-15}, {"C2"}},
      {{0.5, 200e6, 10e3, 10e3, 0.9e-12, 1.5}, {"R1", "R2", "C1", "C2"}},
      {{10e3, 10e3, 0.1, 1e9, 1e-9, 1e-9}, {"R3", "R4"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> named;
    for (const PartOutOfRange& p : PartsOutOfRange(c.parts)) named.push_back(p.Name);
    EXPECT_EQ(named, c.named);
  }
  const auto tiny = PartsOutOfRange({10e3, 10e3, kNoValue, kNoValue, 33e-3, 8.2e-15});
  ASSERT_EQ(tiny.size(), 1U);
  const std::string text = PartOutOfRangeText(tiny[0]);
  EXPECT_EQ(text.rfind("C2 (8.2", 0), 0U) << text;
  EXPECT_TRUE(text.ends_with("F) は入手できる範囲 (1pF〜1F) の外です")) << text;
  const auto huge = PartsOutOfRange({200e6, 10e3, kNoValue, kNoValue, 1e-9, 1e-9});
  ASSERT_EQ(huge.size(), 1U);
  EXPECT_EQ(PartOutOfRangeText(huge[0]), "R1 (200.000MΩ) は入手できる範囲 (1Ω〜100MΩ) の外です");
}
