#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_step.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/numeric/dense_matrix.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/stage/stage_transfer.h"
#include "tests/engine/prototype_reference.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The normalised prototype's gain in dB against DC at ω (rad/s, cutoff 1), from textbook forms.
double PrototypeGainDb(const PrototypeRequest& r, double w) {
  const int n = r.Order;
  switch (r.Response) {
    case CascadeResponse::Butterworth:
      return -10 * std::log10(1 + std::pow(w, 2 * n));
    case CascadeResponse::LinkwitzRiley:
      return -20 * std::log10(1 + std::pow(w, n));
    case CascadeResponse::Bessel:
      return static_cast<double>(
          -10 * std::log10(BesselPowerRatio(BesselPolynomial(n), w * BesselHalfPowerFrequency(n))));
    case CascadeResponse::Chebyshev: {
      const long double eps2 = std::pow(10.0L, r.RippleDb / 10.0L) - 1;
      const long double edge =
          r.Cutoff == ChebyshevCutoff::ThreeDb ? w * ChebyshevThreeDbFrequency(n, r.RippleDb) : w;
      const long double t = ChebyshevT(n, edge);
      const long double dc = n % 2 == 0 ? 10 * std::log10(1 + eps2) : 0;
      return static_cast<double>(dc - 10 * std::log10(1 + eps2 * t * t));
    }
  }
  return 0;
}

struct FilterCase {
  PrototypeRequest prototype;
  double levelDb;           // at fc, below the pass band's maximum
  double maximumAboveDcDb;  // where the pass band's maximum lies above the pass-band gain
};

const double kThreeDb = 10 * std::log10(0.5);

const FilterCase kFilters[] = {
    {{CascadeResponse::Butterworth, 4}, kThreeDb, 0},
    {{CascadeResponse::Butterworth, 9}, kThreeDb, 0},
    {{CascadeResponse::Bessel, 5}, kThreeDb, 0},
    {{CascadeResponse::Bessel, 10}, kThreeDb, 0},
    {{CascadeResponse::Chebyshev, 6, 1.0}, -1.0, 1.0},
    {{CascadeResponse::Chebyshev, 7, 0.5, ChebyshevCutoff::ThreeDb}, kThreeDb, 0},
    {{CascadeResponse::Chebyshev, 2, 3.0, ChebyshevCutoff::ThreeDb}, kThreeDb, 3.0},
    {{CascadeResponse::LinkwitzRiley, 4}, 20 * std::log10(0.5), 0},
    {{CascadeResponse::LinkwitzRiley, 10}, 20 * std::log10(0.5), 0},
};

CascadeDesign Unrounded(FilterKind kind, const PrototypeRequest& p, double fc, double h) {
  CascadeRequest r;
  r.Kind = kind;
  r.Prototype = p;
  r.FcHz = fc;
  r.H = h;
  r.ESeriesR = 0;
  r.ESeriesC = 0;
  return DesignCascade(r);
}

// Built from the unrounded parts, the filter is the prototype: within 0.001 dB from fc/100 to
// 100·fc, and at fc at the convention's level below its pass band's maximum.
TEST(CascadeResponse, UnroundedPartsGiveThePrototype) {
  const double fc = 3.3e3;
  for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
    for (const FilterCase& c : kFilters) {
      for (const double h : {1.0, 4.0}) {
        const std::string label =
            std::string(kind == FilterKind::LowPass ? "LP" : "HP") + " response " +
            std::to_string(static_cast<int>(c.prototype.Response)) + " order " +
            std::to_string(c.prototype.Order) + " H " + std::to_string(h);
        const CascadeDesign d = Unrounded(kind, c.prototype, fc, h);
        ASSERT_FALSE(d.Problem) << label;
        const auto real = CascadeTransferFromParts(kind, d.Stages, OpAmpModel::Ideal());
        ASSERT_TRUE(real) << label;
        const double gainDb = 20 * std::log10(h);
        double worst = 0;
        for (const double f : LogSpacedFrequencies(fc / 100, fc * 100, 401)) {
          const double w = kind == FilterKind::LowPass ? f / fc : fc / f;
          worst = std::max(
              worst, std::abs(CascadeGainDb(*real, f) - gainDb - PrototypeGainDb(c.prototype, w)));
        }
        EXPECT_LT(worst, 0.001) << label;
        EXPECT_NEAR(CascadeGainDb(*real, fc) - gainDb - c.maximumAboveDcDb, c.levelDb, 1e-6)
            << label;
        const auto requested = CascadeTransferFromTargets(kind, d.Stages);
        ASSERT_TRUE(requested) << label;
        const CascadeFigures fig = CalcCascadeFigures(*real, *requested, fc, d.LowPass, kNoValue);
        // The cutoff is the half-power point below the pass band's maximum, whatever level fc
        // is placed at.
        const double w3 = PrototypeHalfPowerFrequency(c.prototype);
        EXPECT_NEAR(fig.CutoffHz / (kind == FilterKind::LowPass ? fc * w3 : fc / w3), 1, 1e-6)
            << label;
        EXPECT_NEAR(fig.PassBandMaxDb, gainDb + c.maximumAboveDcDb, 1e-4) << label;
        EXPECT_LT(fig.LargestDeviationDb, 1e-6) << label;
      }
    }
  }
}

// Figures of ideal filters against their textbook values.
TEST(CascadeResponse, FiguresOfIdealFilters) {
  const double fc = 1e3;
  const double wc = 2 * kPi * fc;
  // Chebyshev 6th order, 1 dB: the ripple is 1 dB, and at 2 fc the attenuation below the maximum
  // is 10 log10(1 + ε² cosh²(6 acosh 2)).
  {
    const PrototypeRequest p{CascadeResponse::Chebyshev, 6, 1.0};
    const CascadeDesign d = Unrounded(FilterKind::LowPass, p, fc, 1);
    const auto t = CascadeTransferFromParts(FilterKind::LowPass, d.Stages, OpAmpModel::Ideal());
    ASSERT_TRUE(t);
    const CascadeFigures f = CalcCascadeFigures(*t, *t, fc, d.LowPass, 2 * fc);
    EXPECT_NEAR(f.RippleDb, 1.0, 1e-4);
    const double eps2 = std::pow(10.0, 0.1) - 1;
    const double t6 = std::cosh(6 * std::acosh(2.0));
    EXPECT_NEAR(f.AttenuationAtFsDb, 10 * std::log10(1 + eps2 * t6 * t6), 1e-6);
    EXPECT_EQ(f.LargestDeviationDb, 0);
  }
  // Butterworth 4th order: the group delay at DC over its four unit-radius poles,
  // Σ −1/p = Σ |Re p|/|p|² = 2 (sin(π/8) + sin(3π/8)) / ωc; the step
  // overshoots by 10.8 %; the gain falls by 3.01 dB up to fc.
  {
    const PrototypeRequest p{CascadeResponse::Butterworth, 4};
    const CascadeDesign d = Unrounded(FilterKind::LowPass, p, fc, 1);
    const auto t = CascadeTransferFromParts(FilterKind::LowPass, d.Stages, OpAmpModel::Ideal());
    ASSERT_TRUE(t);
    const CascadeFigures f = CalcCascadeFigures(*t, *t, fc, d.LowPass, kNoValue);
    EXPECT_NEAR(f.GroupDelayAtDcS * wc, 2 * (std::sin(kPi / 8) + std::sin(3 * kPi / 8)), 1e-9);
    EXPECT_NEAR(f.OvershootPercent, 10.8, 0.05);
    EXPECT_GT(f.GroupDelayPeakS, f.GroupDelayAtDcS);
    EXPECT_GT(f.GroupDelayPeakHz, fc / 2);
    EXPECT_LT(f.GroupDelayPeakHz, fc);
    EXPECT_TRUE(std::isnan(f.AttenuationAtFsDb));
  }
  // Bessel: the group delay at DC is 1 s before the scaling to the 3 dB point, ω3/ωc after it,
  // and nearly flat: its peak is the DC value.
  {
    const PrototypeRequest p{CascadeResponse::Bessel, 5};
    const CascadeDesign d = Unrounded(FilterKind::LowPass, p, fc, 1);
    const auto t = CascadeTransferFromParts(FilterKind::LowPass, d.Stages, OpAmpModel::Ideal());
    ASSERT_TRUE(t);
    const CascadeFigures f = CalcCascadeFigures(*t, *t, fc, d.LowPass, kNoValue);
    EXPECT_NEAR(f.GroupDelayAtDcS * wc, static_cast<double>(BesselHalfPowerFrequency(5)), 1e-9);
    EXPECT_NEAR(f.GroupDelayPeakS / f.GroupDelayAtDcS, 1, 1e-6);
    EXPECT_LT(f.OvershootPercent, 1);
  }
}

// A low-pass's group-delay peak is searched from DC, so it is never below the delay at DC, and
// lies at DC (0 Hz) where the delay only falls from there. Closed forms: a second-order
// Butterworth filter's delay ωc·τ = √2(1 + x²)/(1 + x⁴) peaks at x² = √2 − 1 with 1/(2 − √2);
// a second-order Bessel filter 3/(s² + 3s + 3), scaled to its half-power point
// w3 = √((√45 − 3)/2), has its largest delay w3/ωc at DC.
TEST(CascadeResponse, GroupDelayPeakIsSearchedFromDc) {
  const double fc = 1e3;
  const double wc = 2 * kPi * fc;
  struct Case {
    PrototypeRequest prototype;
    double gbwHz;   // 0: ideal
    double peakHz;  // expected; NaN: not known in closed form
    double peakS;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {{CascadeResponse::Butterworth, 2},
       0,
       fc * std::sqrt(std::sqrt(2.0) - 1),
       1 / ((2 - std::sqrt(2.0)) * wc)},
      {{CascadeResponse::Bessel, 2}, 0, 0, std::sqrt((std::sqrt(45.0) - 3) / 2) / wc},
      {{CascadeResponse::Bessel, 5}, 0, 0, static_cast<double>(BesselHalfPowerFrequency(5)) / wc},
      // An op-amp far too slow: the delay is largest far below fc/100.
      {{CascadeResponse::Butterworth, 4}, 1, nan, nan},
      {{CascadeResponse::Chebyshev, 6, 1.0}, 3e3, nan, nan},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(static_cast<int>(c.prototype.Response)) + " order " +
                              std::to_string(c.prototype.Order) + " GBW " + std::to_string(c.gbwHz);
    const CascadeDesign d = Unrounded(FilterKind::LowPass, c.prototype, fc, 1);
    const OpAmpModel opAmp = c.gbwHz > 0 ? OpAmpModel::SinglePole(c.gbwHz) : OpAmpModel::Ideal();
    const auto t = CascadeTransferFromParts(FilterKind::LowPass, d.Stages, opAmp);
    ASSERT_TRUE(t) << label;
    const CascadeFigures f = CalcCascadeFigures(*t, *t, fc, d.LowPass, kNoValue);
    EXPECT_GE(f.GroupDelayPeakS, f.GroupDelayAtDcS) << label;
    if (f.GroupDelayPeakHz == 0) {
      EXPECT_EQ(f.GroupDelayPeakS, f.GroupDelayAtDcS) << label;
    }
    if (!std::isnan(c.peakS)) {
      EXPECT_NEAR(f.GroupDelayPeakS * wc, c.peakS * wc, 1e-9) << label;
      if (c.peakHz == 0) {
        EXPECT_EQ(f.GroupDelayPeakHz, 0) << label;
      } else {
        EXPECT_NEAR(f.GroupDelayPeakHz / c.peakHz, 1, 1e-5) << label;
      }
    }
  }
}

// The ripple is a Chebyshev filter's alone: over its ripple band, which ends at the ripple edge
// (below fc with the 3 dB convention), the largest minus the smallest of 1/(1 + ε²·T_n²(ω)),
// 10·log10(1 + ε²), the ripple asked for. The other responses have none.
TEST(CascadeResponse, RippleIsTheRippleBandsOwn) {
  const double fc = 1e3;
  for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
    for (const ChebyshevCutoff cutoff : {ChebyshevCutoff::RippleEdge, ChebyshevCutoff::ThreeDb}) {
      for (const int n : {2, 3, 4, 7, 10}) {
        for (const double ripple : {0.01, 0.5, 3.0}) {
          const std::string label = std::string(kind == FilterKind::LowPass ? "LP" : "HP") +
                                    (cutoff == ChebyshevCutoff::ThreeDb ? " 3 dB" : " edge") +
                                    " order " + std::to_string(n) + " ripple " +
                                    std::to_string(ripple);
          const PrototypeRequest p{CascadeResponse::Chebyshev, n, ripple, cutoff};
          const CascadeDesign d = Unrounded(kind, p, fc, 2);
          ASSERT_FALSE(d.Problem) << label;
          const auto t = CascadeTransferFromParts(kind, d.Stages, OpAmpModel::Ideal());
          ASSERT_TRUE(t) << label;
          const CascadeFigures f = CalcCascadeFigures(*t, *t, fc, d.LowPass, kNoValue);
          const double eps2 = std::pow(10.0, ripple / 10) - 1;
          EXPECT_NEAR(f.RippleDb, 10 * std::log10(1 + eps2), 0.01) << label;
        }
      }
    }
  }
  // Rounded parts: what they give over the ripple band, whose edge cosh(acosh(1/ε)/n) below fc
  // is written out here, scanned densely.
  {
    const int n = 6;
    const double ripple = 0.5;
    CascadeRequest r;
    r.Prototype = {CascadeResponse::Chebyshev, n, ripple, ChebyshevCutoff::ThreeDb};
    r.FcHz = fc;
    const CascadeDesign d = DesignCascade(r);
    const auto t = CascadeTransferFromParts(FilterKind::LowPass, d.Stages, OpAmpModel::Ideal());
    ASSERT_TRUE(t);
    const double eps = std::sqrt(std::pow(10.0, ripple / 10) - 1);
    const double edge = fc / std::cosh(std::acosh(1 / eps) / n);
    double lo = INFINITY;
    double hi = -INFINITY;
    for (int i = 0; i <= 100000; ++i) {
      const double g = CascadeGainDb(*t, edge * std::max(i / 100000.0, 1e-9));
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
    const CascadeFigures f = CalcCascadeFigures(*t, *t, fc, d.LowPass, kNoValue);
    EXPECT_NEAR(f.RippleDb, hi - lo, 1e-4);
    EXPECT_GT(std::abs(f.RippleDb - ripple), 1e-3);  // the rounding shows
  }
  for (const PrototypeRequest& p : {PrototypeRequest{CascadeResponse::Butterworth, 4},
                                    PrototypeRequest{CascadeResponse::Bessel, 5},
                                    PrototypeRequest{CascadeResponse::LinkwitzRiley, 4}}) {
    const CascadeDesign d = Unrounded(FilterKind::LowPass, p, fc, 1);
    const auto t = CascadeTransferFromParts(FilterKind::LowPass, d.Stages, OpAmpModel::Ideal());
    ASSERT_TRUE(t);
    EXPECT_TRUE(std::isnan(CalcCascadeFigures(*t, *t, fc, d.LowPass, kNoValue).RippleDb));
  }
}

// A first-order stage whose RC corner lies beyond the doubles (fo = 10^308 Hz, 2π·fo infinite)
// gives no cascade, wherever it stands in the chain and with either op-amp, and so does such a
// target; a stage of 1 kHz beside it gives one.
TEST(CascadeTransfer, FirstOrderStageBeyondTheDoublesGivesNoCascade) {
  const CascadeDesign d = Unrounded(FilterKind::LowPass, {CascadeResponse::Butterworth, 3}, 1e3, 1);
  ASSERT_EQ(d.Stages.size(), 2u);
  ASSERT_EQ(d.Stages[0].Order, 1);
  CascadeStage huge = d.Stages[0];
  huge.Parts.R1 = 1e-150;
  huge.Parts.C1 = 1 / (2 * kPi * huge.Parts.R1) / 1e308;
  huge.Target.Fo = 1e308;
  struct Case {
    const char* name;
    std::vector<CascadeStage> stages;
    OpAmpModel opAmp;
    bool gives;
  };
  const Case cases[] = {
      {"first, ideal", {huge, d.Stages[1]}, OpAmpModel::Ideal(), false},
      {"first, 1 MHz", {huge, d.Stages[1]}, OpAmpModel::SinglePole(1e6), false},
      {"second, ideal", {d.Stages[1], huge}, OpAmpModel::Ideal(), false},
      {"second, 1 MHz", {d.Stages[1], huge}, OpAmpModel::SinglePole(1e6), false},
      {"1 kHz second, 1 MHz", {d.Stages[1], d.Stages[0]}, OpAmpModel::SinglePole(1e6), true},
  };
  for (const Case& c : cases) {
    for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
      EXPECT_EQ(CascadeTransferFromParts(kind, c.stages, c.opAmp).has_value(), c.gives) << c.name;
      EXPECT_EQ(CascadeTransferFromTargets(kind, c.stages).has_value(), c.gives) << c.name;
    }
  }
}

// The step of an ideal cascade with distinct poles against its partial fractions: for the
// low-pass Π(−p)/Π(s − p), y = 1 + Σ Re[Π(−pj) / (pk Π(pk − pj)) e^(pk t)]; for the high-pass
// Π s/(s − q), y = Σ Re[qk^(n−1) / Π(qk − qj) e^(qk t)], qk = ωc/pk (p normalised).
TEST(CascadeStep, MatchesThePartialFractionsOfItsPoles) {
  struct Case {
    PrototypeRequest prototype;
    FilterKind kind;
  };
  const Case cases[] = {
      {{CascadeResponse::Butterworth, 5}, FilterKind::LowPass},
      {{CascadeResponse::Chebyshev, 6, 0.5}, FilterKind::LowPass},
      {{CascadeResponse::Bessel, 7}, FilterKind::HighPass},
      {{CascadeResponse::Chebyshev, 3, 2.0}, FilterKind::HighPass},
  };
  const double fc = 2e3;
  const double wc = 2 * kPi * fc;
  for (const Case& c : cases) {
    const CascadeDesign d = Unrounded(c.kind, c.prototype, fc, 1);
    ASSERT_FALSE(d.Problem);
    const auto t = CascadeTransferFromParts(c.kind, d.Stages, OpAmpModel::Ideal());
    ASSERT_TRUE(t);
    std::vector<std::complex<double>> poles;
    for (const std::complex<double> p : d.LowPass.Poles) {
      poles.push_back(c.kind == FilterKind::LowPass ? p * wc : wc / p);
    }
    const std::size_t n = poles.size();
    const double until = 20 / fc;
    const std::vector<StepPoint> step = CascadeStepResponse(*t, until, 401);
    ASSERT_EQ(step.size(), 401u);
    double worst = 0;
    for (const StepPoint& s : step) {
      std::complex<double> y = c.kind == FilterKind::LowPass ? 1.0 : 0.0;
      for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> r = 1;
        for (std::size_t j = 0; j < n; ++j) {
          if (j != k) r /= poles[k] - poles[j];
        }
        if (c.kind == FilterKind::LowPass) {
          for (const auto p : poles) r *= -p;
          r /= poles[k];
        } else {
          r *= std::pow(poles[k], static_cast<double>(n - 1));
        }
        y += r * std::exp(poles[k] * s.TimeS);
      }
      worst = std::max(worst, std::abs(s.Output - y.real()));
    }
    EXPECT_LT(worst, 1e-9) << "order " << c.prototype.Order;
  }
}

// A stable cascade whose state equations overflow on the way gives no step figures and no
// default span (so no step curve is drawn), and over any span either no step at all or finite
// outputs, never infinite ones: here a gain of 1e213 over stages whose rounded parts leave a Q
// near 1e-33.
TEST(CascadeStep, GivesNoStepRatherThanInfiniteOutputs) {
  CascadeRequest r;
  r.Prototype = {CascadeResponse::Butterworth, 7};
  r.FcHz = 1968.4194472866131;
  const CascadeDesign d = DesignCascade(r);
  ASSERT_FALSE(d.Problem);
  // Targets no request reaches any more (the gain is beyond 1e100), as such parts would give.
  std::vector<CascadeStage> stages = d.Stages;
  for (CascadeStage& s : stages) {
    if (s.Order == 2) s.Target = {s.Target.Fo, 1e-33, 1.0530541e71};
  }
  const auto t = CascadeTransferFromTargets(FilterKind::LowPass, stages);
  ASSERT_TRUE(t && t->Stable);
  EXPECT_TRUE(std::isnan(CalcCascadeStepFigures(*t, 0.01).SettlingTimeS));
  EXPECT_TRUE(std::isnan(CascadeStepDurationS(*t)));
  for (const double until : {1e-6, 1e-3, 1.0, 1e3, 1e6, 1e12}) {
    SCOPED_TRACE(until);
    for (const StepPoint& p : CascadeStepResponse(*t, until, 64)) {
      ASSERT_TRUE(std::isfinite(p.Output));
    }
    std::vector<double> times;
    for (int i = 0; i < 64; ++i) times.push_back(until * i / 63);
    for (const double y : CascadeStepResponseAt(*t, times)) ASSERT_TRUE(std::isfinite(y));
  }
}

// A step is linear in the stages' gains: stages of gain 1e22 each give 1e44 times the step of
// the same stages at unit gain, to the settled value, where their gain once swamped the state
// equations and ended a step 2·10⁵ time constants late at −3·10⁴⁹ instead of 1.3·10⁴⁴.
TEST(CascadeStep, HugeStageGainsScaleTheStep) {
  for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
    SCOPED_TRACE(kind == FilterKind::LowPass ? "low-pass" : "high-pass");
    const auto chain = [&](double h) {
      std::vector<CascadeStage> stages(2);
      stages[0].Target = {1027.0, 0.54, h};
      stages[1].Target = {1027.0, 1.3, h};
      return CascadeTransferFromTargets(kind, stages);
    };
    const auto big = chain(1e22);
    const auto unit = chain(1);
    ASSERT_TRUE(big && unit);
    const std::vector<double> times = {0, 1e-4, 5e-4, 1e-3, 3e-3, 0.1, 64.0, 320.0};
    const std::vector<double> a = CascadeStepResponseAt(*big, times);
    const std::vector<double> b = CascadeStepResponseAt(*unit, times);
    ASSERT_EQ(a.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
      EXPECT_NEAR(a[i] / 1e44, b[i], 1e-9) << times[i];
    }
    EXPECT_NEAR(a.back() / 1e44, kind == FilterKind::LowPass ? 1.0 : 0.0, 1e-9);
  }
}

// The single stage's guards hold across the stages of a cascade: a stage that decays more than
// 10¹² times faster than the slowest leaves no step at all; a stage ringing more than 10⁴ times
// faster than the cascade decays (Q = 10⁵) leaves the curve but no figures or default span.
TEST(CascadeStep, GuardsOfTheSingleStageHoldAcrossStages) {
  struct Case {
    const char* name;
    TransferParameters second;
    bool curve;
  };
  const Case cases[] = {
      {"a stage 1e15 times faster", {1e18, 0.7, 1}, false},
      {"a stage of Q 1e5", {1e3, 1e5, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CascadeStage first;
    first.Target = {1e3, 0.7, 1};
    CascadeStage second;
    second.Target = c.second;
    const auto t = CascadeTransferFromTargets(FilterKind::LowPass, {first, second});
    ASSERT_TRUE(t && t->Stable);
    const CascadeStepFigures f = CalcCascadeStepFigures(*t, 0.01);
    EXPECT_TRUE(std::isnan(f.OvershootPercent) && std::isnan(f.SettlingTimeS));
    EXPECT_TRUE(std::isnan(CascadeStepDurationS(*t)));
    const std::vector<StepPoint> step = CascadeStepResponse(*t, 1e-3, 11);
    EXPECT_EQ(step.size(), c.curve ? 11u : 0u);
  }
}

// A state matrix times a span that overflows has no exponential: NaN throughout, rather than
// a squaring count made from infinity.
TEST(CascadeStep, ExponentialOfAnOverflowingSpanIsNaN) {
  DenseMatrix m(2);
  m.At(0, 0) = -1e300;
  m.At(0, 1) = 1;
  m.At(1, 0) = -1;
  for (const double t : {1e300, std::numeric_limits<double>::infinity()}) {
    const DenseMatrix e = Exponential(m, t);
    for (const double v : e.Values) EXPECT_TRUE(std::isnan(v)) << t;
  }
  EXPECT_NEAR(Exponential(m, 1e-310).At(1, 1), 1.0, 1e-12);
}

// One stage alone is the single stage: its step, with an ideal op-amp and with a finite GBW, and
// its sweep to the bit.
TEST(CascadeStep, OneStageIsTheSingleStage) {
  for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
    for (const double gbw : {0.0, 2e5}) {
      CascadeRequest r;
      r.Kind = kind;
      r.Prototype = {CascadeResponse::Chebyshev, 2, 3.0};
      r.FcHz = 5e3;
      r.H = 2;
      const CascadeDesign d = DesignCascade(r);
      ASSERT_EQ(d.Stages.size(), 1u);
      const OpAmpModel opAmp = OpAmpModel::SinglePole(gbw);
      const auto cascade = CascadeTransferFromParts(kind, d.Stages, opAmp);
      const auto single = StageTransferFromParts(kind, d.Stages[0].Form, d.Stages[0].Parts, opAmp);
      ASSERT_TRUE(cascade && single);
      const std::vector<StepPoint> a = CascadeStepResponse(*cascade, 2e-3, 201);
      const std::vector<StepPoint> b = StepResponse(*single, 2e-3, 201);
      for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].Output, b[i].Output, 1e-9) << i;
      const CascadeStepFigures f = CalcCascadeStepFigures(*cascade, 0.01);
      EXPECT_NEAR(f.OvershootPercent, StepOvershootPercent(*single), 1e-6);
      EXPECT_NEAR(f.SettlingTimeS / StepSettlingTimeS(*single, 0.01), 1, 1e-6);
      // The same numbers to the last bit, as the curves of both windows draw them.
      const std::vector<double> hz = LogSpacedFrequencies(1, 1e7, 141);
      const std::vector<ResponsePoint> c = SweepCascade(*cascade, hz);
      const std::vector<ResponsePoint> s = SweepResponse(*single, hz);
      ASSERT_EQ(c.size(), s.size());
      for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i].MagnitudeDb, s[i].MagnitudeDb) << hz[i];
        EXPECT_EQ(c[i].PhaseDeg, s[i].PhaseDeg) << hz[i];
        EXPECT_EQ(c[i].GroupDelayS, s[i].GroupDelayS) << hz[i];
        EXPECT_EQ(CascadeGainDb(*cascade, hz[i]), s[i].MagnitudeDb) << hz[i];
      }
    }
  }
}

// The first-order stage with a finite GBW: the op-amp's pole at GBW·(G + A0)/(G·A0) follows
// the RC section, and the whole approaches the ideal stage as the GBW grows.
TEST(CascadeResponse, FirstOrderStageCarriesTheOpAmpPole) {
  CascadeRequest r;
  r.Prototype = {CascadeResponse::Butterworth, 1};
  r.FcHz = 1e3;
  r.H = 10;
  r.ESeriesR = 0;
  r.ESeriesC = 0;
  const CascadeDesign d = DesignCascade(r);
  ASSERT_FALSE(d.Problem);
  const auto ideal = CascadeTransferFromParts(FilterKind::LowPass, d.Stages, OpAmpModel::Ideal());
  const auto real =
      CascadeTransferFromParts(FilterKind::LowPass, d.Stages, OpAmpModel::SinglePole(1e5, 1e6));
  ASSERT_TRUE(ideal && real);
  for (const double f : {10.0, 1e3, 1e4, 1e5}) {
    const std::complex<double> s(0, 2 * kPi * f);
    const double a0 = 1e6;
    const std::complex<double> amp = a0 / (1.0 + s * a0 / (2 * kPi * 1e5));
    const std::complex<double> h = 1.0 / (1.0 + s / (2 * kPi * 1e3)) * amp / (1.0 + amp / 10.0);
    EXPECT_NEAR(CascadeGainDb(*real, f), 20 * std::log10(std::abs(h)), 1e-9) << f;
    EXPECT_NEAR(EvaluateCascade(*real, f).PhaseDeg, std::arg(h) * 180 / kPi, 1e-9) << f;
  }
  EXPECT_NEAR(CascadeGainDb(*ideal, 1e3), 20 - 10 * std::log10(2.0), 1e-9);
}

// A sweep of the product is the sum of its factors' own responses (gains in dB, phases each
// continuous from DC, delays), with the phase of the pass band brought into (−180°, 180°] and the
// sweep following it continuously; a single point and the gain alone say the same.
TEST(CascadeResponse, SweepFollowsThePointResponse) {
  for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
    CascadeRequest r;
    r.Kind = kind;
    r.Prototype = {CascadeResponse::Chebyshev, 9, 2.0};
    r.H = 3;
    const CascadeDesign d = DesignCascade(r);
    const auto t = CascadeTransferFromParts(kind, d.Stages, OpAmpModel::SinglePole(3e5));
    ASSERT_TRUE(t && t->Stable);
    const std::vector<double> f = LogSpacedFrequencies(1, 1e6, 301);
    const std::vector<ResponsePoint> sweep = SweepCascade(*t, f);
    ASSERT_EQ(sweep.size(), f.size());
    const auto sumOfFactors = [&](double hz) {
      ResponsePoint sum;
      for (const StageTransfer& factor : t->Factors) {
        const ResponsePoint q = EvaluateResponse(factor, hz);
        sum.MagnitudeDb += q.MagnitudeDb;
        sum.PhaseDeg += q.PhaseDeg;
        sum.GroupDelayS += q.GroupDelayS;
      }
      return sum;
    };
    const double shift = sweep[0].PhaseDeg - sumOfFactors(f[0]).PhaseDeg;
    EXPECT_GT(PassBandPhaseDeg(t->Factors) + shift, -180);
    EXPECT_LE(PassBandPhaseDeg(t->Factors) + shift, 180);
    EXPECT_NEAR(std::remainder(shift, 360.0), 0, 1e-9);
    for (std::size_t i = 0; i < f.size(); ++i) {
      const ResponsePoint p = sumOfFactors(f[i]);
      EXPECT_NEAR(sweep[i].MagnitudeDb, p.MagnitudeDb, 1e-9) << f[i];
      EXPECT_EQ(CascadeGainDb(*t, f[i]), sweep[i].MagnitudeDb) << f[i];
      EXPECT_EQ(EvaluateCascade(*t, f[i]).GroupDelayS, sweep[i].GroupDelayS) << f[i];
      EXPECT_NEAR(sweep[i].PhaseDeg, p.PhaseDeg + shift, 1e-9) << f[i];
      EXPECT_NEAR(sweep[i].GroupDelayS / p.GroupDelayS, 1, 1e-9) << f[i];
      if (i > 0) {
        EXPECT_LT(std::abs(sweep[i].PhaseDeg - sweep[i - 1].PhaseDeg), 180) << f[i];
      }
    }
  }
}

// The phase reads 0° in the pass band (180° for a negative gain): at DC for a low-pass, at high
// frequencies for a high-pass, also with slow op-amps (whose poles lie above the pass band) and
// with a first-order stage. The branch is the pass band's whatever the span swept, so that a sweep
// over part of it (a zoomed chart) draws the same phase; a single stage's point response agrees.
TEST(CascadeResponse, PhaseReadsFromThePassBandWhateverTheSpan) {
  const auto cascade = [](FilterKind kind, PrototypeRequest prototype, double gbwHz) {
    CascadeRequest r;
    r.Kind = kind;
    r.Prototype = prototype;
    r.FcHz = 1e3;
    const CascadeDesign d = DesignCascade(r);
    const OpAmpModel amp = gbwHz > 0 ? OpAmpModel::SinglePole(gbwHz) : OpAmpModel::Ideal();
    const auto t = CascadeTransferFromParts(kind, d.Stages, amp);
    return t ? t->Factors : std::vector<StageTransfer>{};
  };
  const auto stage = [](FilterKind kind, double q, double h) {
    const auto t = StageTransferFromRequest(kind, {1e3, q, h});
    return t ? std::vector<StageTransfer>{*t} : std::vector<StageTransfer>{};
  };
  const FilterKind lp = FilterKind::LowPass;
  const FilterKind hp = FilterKind::HighPass;
  struct Case {
    const char* name;
    std::vector<StageTransfer> factors;
    FilterKind kind;
    double passBandDeg;
    double fromHz = 1e-1;  // the span swept: from deep in the stop band to deep in the pass
    double toHz = 1e7;     // band and back (the slow op-amps' poles lie beyond it)
  };
  const Case cases[] = {
      {"lp Butterworth 4", cascade(lp, {CascadeResponse::Butterworth, 4}, 0), lp, 0},
      {"lp Bessel 10, 1 MHz", cascade(lp, {CascadeResponse::Bessel, 10}, 1e6), lp, 0},
      {"hp Butterworth 3", cascade(hp, {CascadeResponse::Butterworth, 3}, 0), hp, 0},
      {"hp Chebyshev 9", cascade(hp, {CascadeResponse::Chebyshev, 9, 1.0}, 0), hp, 0},
      {"hp Chebyshev 10 3 dB", cascade(hp, {CascadeResponse::Chebyshev, 10, 3.0}, 0), hp, 0},
      {"hp Butterworth 5, 1 GHz", cascade(hp, {CascadeResponse::Butterworth, 5}, 1e9), hp, 0},
      {"hp stage", stage(hp, 0.707, 1), hp, 0},
      {"lp stage, Q 1e6", stage(lp, 1e6, 1), lp, 0},
      {"lp stage, H -2", stage(lp, 0.707, -2), lp, 180},
      {"hp stage, H -2", stage(hp, 0.707, -2), hp, 180},
      // Poles at fo·Q and fo/Q: the pass band lies far beyond the usual span.
      {"lp stage, Q 1e-9, H -2", stage(lp, 1e-9, -2), lp, 180, 1e-12},
      {"hp stage, Q 1e-9, H -2", stage(hp, 1e-9, -2), hp, 180, 1e-1, 1e18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.factors.empty());
    const std::vector<double> f = LogSpacedFrequencies(c.fromHz, c.toHz, 801);
    const std::vector<ResponsePoint> whole = SweepProduct(c.factors, f);
    const ResponsePoint& passBand = c.kind == lp ? whole.front() : whole.back();
    EXPECT_NEAR(passBand.PhaseDeg, c.passBandDeg, 5);
    for (std::size_t i = 1; i < whole.size(); ++i) {
      ASSERT_LT(std::abs(whole[i].PhaseDeg - whole[i - 1].PhaseDeg), 180) << f[i];
    }
    // Each end of the span swept alone, from the middle; each reads as the whole sweep there.
    const std::vector<ResponsePoint> low =
        SweepProduct(c.factors, LogSpacedFrequencies(c.fromHz, 1e3, 41));
    const std::vector<ResponsePoint> high =
        SweepProduct(c.factors, LogSpacedFrequencies(3e3, c.toHz, 41));
    EXPECT_NEAR(low.front().PhaseDeg, whole.front().PhaseDeg, 1e-9);
    EXPECT_NEAR(high.back().PhaseDeg, whole.back().PhaseDeg, 1e-9);
    if (c.factors.size() == 1) {
      for (const double hz : {c.fromHz, 1e3, c.toHz}) {
        EXPECT_NEAR(EvaluateResponse(c.factors.front(), hz).PhaseDeg,
                    SweepProduct(c.factors, std::vector<double>{hz}).front().PhaseDeg, 1e-9)
            << hz;
      }
    }
  }
}

}  // namespace
