#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calculator/stage_analysis.h"
#include "engine/stage/stage_transfer.h"
#include "engine/tolerance/spread_inputs.h"
#include "engine/tolerance/tolerance_box.h"
#include "engine/tolerance/tolerance_spread.h"

namespace {

constexpr FilterKind kLp = FilterKind::LowPass;
constexpr FilterKind kHp = FilterKind::HighPass;

ToleranceRequest Request(FilterKind kind, StageForm form, StageParts parts) {
  ToleranceRequest r;
  r.Kind = kind;
  r.Form = form;
  r.Parts = parts;
  return r;
}

const StageParts kLowPassFollower{10e3, 10e3, kNoValue, kNoValue, 22e-9, 10e-9};

TEST(SpreadFigures, MeanDeviationExtremesAndInterpolatedPointsOfTheNumbers) {
  const SpreadFigures f = CalcSpreadFigures({4, 1, kNoValue, 3, 2});
  EXPECT_DOUBLE_EQ(f.Mean, 2.5);
  EXPECT_DOUBLE_EQ(f.StdDev, std::sqrt(5.0 / 3));
  EXPECT_EQ(f.Min, 1);
  EXPECT_EQ(f.Max, 4);
  // Position 0.005 * 3 and 0.995 * 3 between the sorted values.
  EXPECT_DOUBLE_EQ(f.Low, 1.015);
  EXPECT_DOUBLE_EQ(f.High, 3.985);
  const SpreadFigures one = CalcSpreadFigures({7});
  EXPECT_EQ(one.StdDev, 0);
  EXPECT_EQ(one.Low, 7);
  EXPECT_EQ(one.High, 7);
  EXPECT_TRUE(std::isnan(CalcSpreadFigures({kNoValue}).Mean));
}

TEST(ToleranceSpread, DrawsEachPartUniformlyWithinItsTolerance) {
  ToleranceRequest r = Request(kLp, StageForm::Gain, {10e3, 10e3, 10e3, 4.7e3, 22e-9, 10e-9});
  const std::vector<StageParts> samples = DrawSampleParts(r);
  ASSERT_EQ(samples.size(), 10000u);
  // Each part's relative deviations: within the tolerance, reaching close to both ends, and
  // spread with the standard deviation of a uniform distribution, tolerance / sqrt(3).
  const auto check = [&](double StageParts::*part, double tolerance) {
    double lo = 1;
    double hi = -1;
    double squares = 0;
    for (const StageParts& s : samples) {
      const double v = (s.*part / r.Parts.*part - 1) / tolerance;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      squares += v * v;
    }
    EXPECT_GE(lo, -1 - 1e-12);
    EXPECT_LE(hi, 1 + 1e-12);
    EXPECT_LT(lo, -0.99);
    EXPECT_GT(hi, 0.99);
    EXPECT_NEAR(std::sqrt(squares / 10000), 1 / std::sqrt(3.0), 0.02);
  };
  check(&StageParts::R1, 0.01);
  check(&StageParts::R4, 0.01);
  check(&StageParts::C2, 0.05);
  // The parts are drawn independently of each other.
  double product = 0;
  for (const StageParts& s : samples) {
    product += (s.R1 / r.Parts.R1 - 1) / 0.01 * ((s.C1 / r.Parts.C1 - 1) / 0.05);
  }
  EXPECT_NEAR(product / 10000, 0, 0.02);
}

TEST(ToleranceSpread, FoSpreadsAsTheTolerancesPredict) {
  const ToleranceSpread s =
      CalcToleranceSpread(Request(kLp, StageForm::Follower, kLowPassFollower));
  ASSERT_FALSE(s.Problem.has_value());
  EXPECT_EQ(s.Samples, 10000);
  EXPECT_EQ(s.InvalidSamples, 0);
  // fo ~ (R1 R2 C1 C2)^(-1/2): to first order its relative spread is half the root sum of
  // squares of the parts' (t / sqrt(3)).
  const double predicted = 0.5 * std::sqrt(2 * 0.01 * 0.01 / 3 + 2 * 0.05 * 0.05 / 3);
  EXPECT_NEAR(s.Fo.StdDev / s.Nominal.Fo, predicted, predicted * 0.05);
  EXPECT_NEAR(s.Fo.Mean / s.Nominal.Fo, 1, 0.002);
  EXPECT_LT(s.Fo.Min, s.Fo.Low);
  EXPECT_LT(s.Fo.Low, s.Fo.Mean);
  EXPECT_LT(s.Fo.Mean, s.Fo.High);
  EXPECT_LT(s.Fo.High, s.Fo.Max);
  EXPECT_EQ(s.H.Min, 1);
  EXPECT_EQ(s.H.Max, 1);
}

TEST(ToleranceSpread, SameSeedSameFiguresAndTheSeedIsReported) {
  ToleranceRequest r = Request(kHp, StageForm::Gain, {6.8e3, 15e3, 10e3, 12e3, 10e-9, 4.7e-9});
  r.Seed = 77;
  const ToleranceSpread a = CalcToleranceSpread(r);
  const ToleranceSpread b = CalcToleranceSpread(r);
  EXPECT_EQ(a.Seed, 77u);
  for (const auto figures : {&ToleranceSpread::Fo, &ToleranceSpread::Q, &ToleranceSpread::H}) {
    EXPECT_EQ((a.*figures).Mean, (b.*figures).Mean);
    EXPECT_EQ((a.*figures).StdDev, (b.*figures).StdDev);
    EXPECT_EQ((a.*figures).Low, (b.*figures).Low);
    EXPECT_EQ((a.*figures).High, (b.*figures).High);
  }
  r.Seed = 78;
  EXPECT_NE(CalcToleranceSpread(r).Q.Mean, a.Q.Mean);
}

// The figures of the default seed, fixed: the draw and its order are part of the contract, so
// that every platform gives these same numbers.
TEST(ToleranceSpread, DefaultSeedGivesTheRecordedFigures) {
  const ToleranceSpread s =
      CalcToleranceSpread(Request(kLp, StageForm::Follower, kLowPassFollower));
  EXPECT_EQ(s.Seed, kDefaultSpreadSeed);
  EXPECT_EQ(s.Fo.Mean, 0x1.0c6cdd4cff0c3p+10);  // 1073.7010071268749
  EXPECT_EQ(s.Q.High, 0x1.8cdd670af1bc7p-1);    // 0.77512666710469424
}

// A run asked to stop ends before its next sample, not after all of them; a flag that stays down
// changes nothing.
TEST(ToleranceSpread, StopsWhenAsked) {
  ToleranceRequest r = Request(kLp, StageForm::Follower, kLowPassFollower);
  r.Samples = 1'000'000;
  std::atomic<bool> stop{true};
  const ToleranceSpread stopped = CalcToleranceSpread(r, &stop);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_TRUE(stopped.Values.empty());

  r.Samples = 5000;
  stop = false;
  const ToleranceSpread whole = CalcToleranceSpread(r, &stop);
  EXPECT_FALSE(whole.Stopped);
  EXPECT_EQ(whole.Values.size(), std::size_t{5000});
  EXPECT_EQ(whole.Fo.Mean, CalcToleranceSpread(r).Fo.Mean);
}
TEST(ToleranceSpread, ZeroToleranceCollapsesToTheNominalFigures) {
  for (const StageForm form : {StageForm::Follower, StageForm::EqualComponents}) {
    ToleranceRequest r = Request(kHp, form, {12e3, 12e3, 10e3, 15e3, 3.3e-9, 3.3e-9});
    r.RTolerance = 0;
    r.CTolerance = 0;
    const ToleranceSpread s = CalcToleranceSpread(r);
    ASSERT_FALSE(s.Problem.has_value());
    const auto expectNominal = [](const SpreadFigures& f, const ValueRange& worst, double v) {
      EXPECT_EQ(f.Mean, v);
      EXPECT_EQ(f.StdDev, 0);
      EXPECT_EQ(f.Min, v);
      EXPECT_EQ(f.Max, v);
      EXPECT_EQ(f.Low, v);
      EXPECT_EQ(f.High, v);
      EXPECT_EQ(worst.Min, v);
      EXPECT_EQ(worst.Max, v);
    };
    expectNominal(s.Fo, s.Worst.Fo, s.Nominal.Fo);
    expectNominal(s.Q, s.Worst.Q, s.Nominal.Q);
    expectNominal(s.H, s.Worst.H, s.Nominal.H);
  }
}

TEST(ToleranceSpread, RejectsBadRequests) {
  ToleranceRequest r = Request(kLp, StageForm::Follower, kLowPassFollower);
  r.RTolerance = -0.01;
  EXPECT_EQ(CalcToleranceSpread(r).Problem, ToleranceProblem::InvalidTolerance);
  r.RTolerance = 0.01;
  r.CTolerance = 1;
  EXPECT_EQ(CalcToleranceSpread(r).Problem, ToleranceProblem::InvalidTolerance);
  r.CTolerance = 0.05;
  for (const std::int32_t samples : {0, -1, kMostSpreadSamples + 1}) {
    r.Samples = samples;
    EXPECT_EQ(CalcToleranceSpread(r).Problem, ToleranceProblem::InvalidSamples) << samples;
  }
  r.Samples = 10;
  r.Parts.C2 = kNoValue;
  EXPECT_EQ(CalcToleranceSpread(r).Problem, ToleranceProblem::InvalidParts);
  EXPECT_TRUE(DrawSampleParts(r).empty());
}

// The seed and the sample count as typed: digits only, within their limits; a sign, a fraction,
// an exponent or a value one past the limit is refused rather than wrapped or clamped.
TEST(SpreadInputs, SeedAndSampleCountAreDigitsWithinTheirLimits) {
  struct SeedCase {
    std::u16string_view text;
    std::optional<std::uint64_t> seed;
  };
  const SeedCase seeds[] = {
      {u"0", 0},
      {u"5489", 5489},
      {u" 42 ", 42},
      {u"18446744073709551615", 18446744073709551615u},
      {u"18446744073709551616", std::nullopt},
      {u"123456789012345678901234567890", std::nullopt},
      {u"-1", std::nullopt},
      {u"+1", std::nullopt},
      {u"1e3", std::nullopt},
      {u"1.0", std::nullopt},
      {u"", std::nullopt},
      {u"0x10", std::nullopt},
  };
  for (const SeedCase& c : seeds) {
    EXPECT_EQ(ParseSpreadSeed(c.text), c.seed) << std::string(c.text.begin(), c.text.end());
  }
  struct SamplesCase {
    std::u16string_view text;
    std::optional<std::int32_t> samples;
  };
  const SamplesCase counts[] = {
      {u"1", 1},
      {u"1000000", kMostSpreadSamples},
      {u"1000001", std::nullopt},
      {u"0", std::nullopt},
      {u"-5", std::nullopt},
      {u"10000000000", std::nullopt},
      {u"2.5", std::nullopt},
      {u"", std::nullopt},
  };
  for (const SamplesCase& c : counts) {
    EXPECT_EQ(ParseSpreadSamples(c.text), c.samples) << std::string(c.text.begin(), c.text.end());
  }
}

// ---------------------------------------------------------------------------------------------
// The worst case

struct BoxCase {
  const char* name;
  FilterKind kind;
  StageForm form;
  StageParts parts;
  double rTolerance, cTolerance;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class WorstCaseBox : public testing::TestWithParam<BoxCase> {};

TEST_P(WorstCaseBox, BoundsEverySample) {
  const BoxCase& c = GetParam();
  ToleranceRequest r = Request(c.kind, c.form, c.parts);
  r.RTolerance = c.rTolerance;
  r.CTolerance = c.cTolerance;
  r.Samples = 20000;
  const ToleranceSpread s = CalcToleranceSpread(r);
  ASSERT_FALSE(s.Problem.has_value());
  ASSERT_EQ(s.InvalidSamples, 0);
  EXPECT_FALSE(s.Worst.Unstable);
  for (const TransferParameters& v : s.Values) {
    EXPECT_GE(v.Fo, s.Worst.Fo.Min);
    EXPECT_LE(v.Fo, s.Worst.Fo.Max);
    EXPECT_GE(v.Q, s.Worst.Q.Min);
    EXPECT_LE(v.Q, s.Worst.Q.Max);
    EXPECT_GE(v.H, s.Worst.H.Min);
    EXPECT_LE(v.H, s.Worst.H.Max);
  }
  // Not loose either: the samples come close to every end (within a fifth of the range).
  const auto near = [](double sample, double worst, const ValueRange& range) {
    EXPECT_LE(std::fabs(sample - worst), 0.2 * (range.Max - range.Min) + 1e-15 * std::fabs(worst));
  };
  near(s.Fo.Min, s.Worst.Fo.Min, s.Worst.Fo);
  near(s.Fo.Max, s.Worst.Fo.Max, s.Worst.Fo);
  near(s.Q.Min, s.Worst.Q.Min, s.Worst.Q);
  near(s.Q.Max, s.Worst.Q.Max, s.Worst.Q);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, WorstCaseBox,
    testing::Values(
        BoxCase{"lpf_follower_equal_resistors", kLp, StageForm::Follower, kLowPassFollower, 0.01,
                0.05},
        BoxCase{"lpf_follower_wide_tolerances",
                kLp,
                StageForm::Follower,
                {8.2e3, 12e3, kNoValue, kNoValue, 33e-9, 15e-9},
                0.2,
                0.2},
        BoxCase{"hpf_follower_equal_capacitors",
                kHp,
                StageForm::Follower,
                {4.7e3, 22e3, kNoValue, kNoValue, 10e-9, 10e-9},
                0.01,
                0.05},
        BoxCase{"hpf_follower_capacitors_near_equal",
                kHp,
                StageForm::Follower,
                {4.7e3, 22e3, kNoValue, kNoValue, 10e-9, 10.1e-9},
                0.01,
                0.01},
        BoxCase{
            "lpf_gain", kLp, StageForm::Gain, {10e3, 10e3, 10e3, 4.7e3, 22e-9, 10e-9}, 0.01, 0.05},
        BoxCase{
            "hpf_gain", kHp, StageForm::Gain, {6.8e3, 15e3, 10e3, 6.8e3, 10e-9, 4.7e-9}, 0.05, 0.1},
        BoxCase{"lpf_equal_q3",
                kLp,
                StageForm::EqualComponents,
                {10e3, 10e3, 10e3, 16.7e3, 10e-9, 10e-9},
                0.01,
                0.02},
        BoxCase{"hpf_equal",
                kHp,
                StageForm::EqualComponents,
                {4.7e3, 4.7e3, 10e3, 5.6e3, 47e-9, 47e-9},
                0.01,
                0.05}),
    [](const testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

// The largest Q over the corners of a follower's box.
double CornerMaxQ(const StageParts& p, double rt, double ct, FilterKind kind = kLp) {
  double q = 0;
  for (int corner = 0; corner < 16; ++corner) {
    const auto f = [&](int bit, double t) { return ((corner >> bit) & 1) != 0 ? 1 + t : 1 - t; };
    const StageParts c{p.R1 * f(0, rt), p.R2 * f(1, rt), kNoValue,
                       kNoValue,        p.C1 * f(2, ct), p.C2 * f(3, ct)};
    q = std::max(q, AnalyseStage(kind, StageForm::Follower, c).Result.Q);
  }
  return q;
}

// A low-pass follower has its largest Q at R1 = R2. With R2 1 % above R1 and 1 % resistors that
// point lies inside the box but at no corner (the corners' R2/R1 are 0.99, 1.01 and 1.03), so
// the corners alone miss the samples near it.
TEST(WorstCase, FindsTheLargestQInsideTheBoxWhereNoCornerIs) {
  const StageParts p{10e3, 10.1e3, kNoValue, kNoValue, 22e-9, 10e-9};
  const WorstCase w = CalcWorstCase(kLp, StageForm::Follower, p, 0.01, 0.05);
  // Q = sqrt(C1/C2) / 2 with C1 at its top and C2 at its bottom; the corner nearest R1 = R2
  // gives about 1.3e-5 less.
  EXPECT_NEAR(w.Q.Max, 0.5 * std::sqrt(p.C1 * 1.05 / (p.C2 * 0.95)), 1e-13);
  EXPECT_GT(w.Q.Max, CornerMaxQ(p, 0.01, 0.05) * (1 + 1e-5));
  // With exact capacitors, many samples have R2/R1 nearer 1 than any corner.
  ToleranceRequest r = Request(kLp, StageForm::Follower, p);
  r.CTolerance = 0;
  const ToleranceSpread s = CalcToleranceSpread(r);
  EXPECT_GT(s.Q.Max, CornerMaxQ(p, 0.01, 0));
  EXPECT_GT(s.Q.High, CornerMaxQ(p, 0.01, 0));
  EXPECT_LE(s.Q.Max, s.Worst.Q.Max);
  EXPECT_NEAR(s.Worst.Q.Max, 0.5 * std::sqrt(p.C1 / p.C2), 1e-13);

  // The same in a high-pass follower, whose Q = sqrt(R2/R1) / (y + 1/y) with y = sqrt(C2/C1) is
  // largest at C1 = C2.
  const StageParts hp{4.7e3, 22e3, kNoValue, kNoValue, 10e-9, 10.1e-9};
  ToleranceRequest h = Request(kHp, StageForm::Follower, hp);
  h.RTolerance = 0;
  h.CTolerance = 0.01;
  const ToleranceSpread hs = CalcToleranceSpread(h);
  EXPECT_GT(hs.Q.Max, CornerMaxQ(hp, 0, 0.01, kHp));
  EXPECT_LE(hs.Q.Max, hs.Worst.Q.Max);
  EXPECT_NEAR(hs.Worst.Q.Max, 0.5 * std::sqrt(hp.R2 / hp.R1), 1e-13);
}

// An equal-component stage of high Q: 1 % on the gain resistors can push it over the edge.
TEST(WorstCase, ReportsAnOscillatingStageInTheBox) {
  ToleranceRequest r =
      Request(kLp, StageForm::EqualComponents, {10e3, 10e3, 10e3, 19.5e3, 10e-9, 10e-9});
  r.RTolerance = 0.02;
  const ToleranceSpread s = CalcToleranceSpread(r);
  ASSERT_FALSE(s.Problem.has_value());
  EXPECT_TRUE(s.Worst.Unstable);
  EXPECT_TRUE(std::isinf(s.Worst.Q.Max));
  EXPECT_GT(s.InvalidSamples, 0);
  EXPECT_LT(s.InvalidSamples, s.Samples);
  for (const TransferParameters& v : s.Values) {
    if (std::isnan(v.Q)) continue;
    EXPECT_GE(v.Q, s.Worst.Q.Min);
  }
}

// ---------------------------------------------------------------------------------------------
// With a finite-GBW op-amp

TEST(ToleranceSpreadWithGbw, UsesThePolePairOfTheFiniteGbwStage) {
  ToleranceRequest r = Request(kLp, StageForm::Gain, {10e3, 10e3, 10e3, 4.7e3, 22e-9, 10e-9});
  r.OpAmp = OpAmpModel::SinglePole(100e3);
  const ToleranceSpread s = CalcToleranceSpread(r);
  ASSERT_FALSE(s.Problem.has_value());
  const TransferParameters pair =
      PolePairParameters(StageTransferFromParts(r.Kind, r.Form, r.Parts, r.OpAmp).value());
  EXPECT_EQ(s.Nominal.Fo, pair.Fo);
  EXPECT_EQ(s.Nominal.Q, pair.Q);
  EXPECT_EQ(s.Nominal.H, pair.H);
  // A slow op-amp lowers fo and raises Q of a low-pass stage.
  const TransferParameters ideal = AnalyseStage(r.Kind, r.Form, r.Parts).Result;
  EXPECT_LT(s.Nominal.Fo, ideal.Fo * 0.995);
  EXPECT_GT(s.Nominal.Q, ideal.Q * 1.005);
  EXPECT_LT(s.Fo.Mean, CalcToleranceSpread(Request(kLp, StageForm::Gain, r.Parts)).Fo.Mean);
  // No proof bounds the box here, but the worst case still covers every sample.
  EXPECT_FALSE(s.Worst.Proven);
  for (const TransferParameters& v : s.Values) {
    EXPECT_GE(v.Fo, s.Worst.Fo.Min);
    EXPECT_LE(v.Fo, s.Worst.Fo.Max);
    EXPECT_GE(v.Q, s.Worst.Q.Min);
    EXPECT_LE(v.Q, s.Worst.Q.Max);
    EXPECT_GE(v.H, s.Worst.H.Min);
    EXPECT_LE(v.H, s.Worst.H.Max);
  }
}

TEST(ToleranceSpreadWithGbw, AVeryFastOpAmpGivesTheIdealFigures) {
  ToleranceRequest r = Request(kHp, StageForm::Follower, kLowPassFollower);
  const ToleranceSpread ideal = CalcToleranceSpread(r);
  r.OpAmp = OpAmpModel::SinglePole(1e15, 1e15);
  const ToleranceSpread fast = CalcToleranceSpread(r);
  EXPECT_NEAR(fast.Fo.Mean / ideal.Fo.Mean, 1, 1e-9);
  EXPECT_NEAR(fast.Q.High / ideal.Q.High, 1, 1e-9);
  EXPECT_NEAR(fast.Worst.Q.Max / ideal.Worst.Q.Max, 1, 1e-9);
  EXPECT_NEAR(fast.H.Mean, 1, 1e-9);
}

}  // namespace
