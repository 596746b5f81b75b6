#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_gbw.h"
#include "engine/filter/cascade_netlist.h"
#include "engine/filter/cascade_spread.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/numeric/number_text.h"
#include "engine/stage/stage_transfer.h"
#include "tests/engine/prototype_reference.h"

namespace {

CascadeDesign Design(FilterKind kind, const PrototypeRequest& p, double h = 1) {
  CascadeRequest r;
  r.Kind = kind;
  r.Prototype = p;
  r.FcHz = 1e3;
  r.H = h;
  return DesignCascade(r);
}

// The largest relative shift of fo or Q of any second-order stage's pole pair at a GBW.
double WorstShift(FilterKind kind, const CascadeDesign& d, double gbw) {
  double worst = 0;
  for (const CascadeStage& s : d.Stages) {
    if (s.Order != 2) continue;
    const auto ideal = StageTransferFromParts(kind, s.Form, s.Parts, OpAmpModel::Ideal());
    const auto real = StageTransferFromParts(kind, s.Form, s.Parts, OpAmpModel::SinglePole(gbw));
    if (!ideal || !real) return INFINITY;
    const TransferParameters a = PolePairParameters(*ideal);
    const TransferParameters b = PolePairParameters(*real);
    if (!(std::abs(b.Fo / a.Fo - 1) <= worst)) worst = std::abs(b.Fo / a.Fo - 1);
    if (!(std::abs(b.Q / a.Q - 1) <= worst)) worst = std::abs(b.Q / a.Q - 1);
  }
  return worst;
}

// At the needed GBW every stage stays within 1 % (5 %); a little below it the limiting stage
// does not.
TEST(CascadeNeededGbw, KeepsEveryStageWithinTheTolerance) {
  struct Case {
    FilterKind kind;
    PrototypeRequest prototype;
    double h;
  };
  const Case cases[] = {
      {FilterKind::LowPass, {CascadeResponse::Butterworth, 4}, 1},
      {FilterKind::HighPass, {CascadeResponse::Chebyshev, 6, 1.0}, 4},
      {FilterKind::LowPass, {CascadeResponse::Bessel, 5}, 10},
      {FilterKind::HighPass, {CascadeResponse::LinkwitzRiley, 8}, 1},
  };
  for (const Case& c : cases) {
    const CascadeDesign d = Design(c.kind, c.prototype, c.h);
    ASSERT_FALSE(d.Problem);
    const CascadeNeededGbw g = CalcCascadeNeededGbw(c.kind, d.Stages, 1e3);
    const std::string label = "order " + std::to_string(c.prototype.Order);
    ASSERT_TRUE(std::isfinite(g.Gbw1Percent)) << label;
    EXPECT_GT(g.Gbw1Percent, g.Gbw5Percent) << label;
    for (const auto& [gbw, tolerance, limiting] :
         {std::tuple{g.Gbw1Percent, 0.01, g.Limiting1Percent},
          std::tuple{g.Gbw5Percent, 0.05, g.Limiting5Percent}}) {
      EXPECT_LE(WorstShift(c.kind, d, gbw), tolerance * (1 + 1e-6)) << label;
      EXPECT_GT(WorstShift(c.kind, d, gbw / 1.01), tolerance) << label;
      ASSERT_GE(limiting, 0) << label;
      EXPECT_EQ(d.Stages[static_cast<std::size_t>(limiting)].Order, 2) << label;
    }
  }
}

// The first-order stage's amplifier, follower or with gain G, is a closed-loop pole
// fp = GBW·(G + A0)/(G·A0) behind the RC pole fo. The stage's corner moves by the tolerance t
// where, written out from |H|² of the two poles:
//   low-pass:  (1 + (1 − t)²)(1 + ((1 − t)·fo/fp)²) = 2  →  fp = (1 − t)·fo·√((1 + (1 − t)²)/(1 −
//   (1 − t)²)) high-pass: u²/(1 + u²)·1/(1 + (u·fo/fp)²) = 1/2, u = 1 + t  →  fp = u·fo·√((u² +
//   1)/(u² − 1))
// A filter of order 1 is that stage alone, so its needed GBW is this one.
TEST(CascadeNeededGbw, FirstOrderStageKeepsItsCornerWithinTheTolerance) {
  constexpr double kA0 = 1e6;
  struct Case {
    FilterKind kind;
    double h;
  };
  const Case cases[] = {
      {FilterKind::LowPass, 1},  {FilterKind::LowPass, 3},  {FilterKind::LowPass, 10},
      {FilterKind::HighPass, 1}, {FilterKind::HighPass, 3}, {FilterKind::HighPass, 10},
  };
  for (const Case& c : cases) {
    const CascadeDesign d = Design(c.kind, {CascadeResponse::Butterworth, 1}, c.h);
    ASSERT_FALSE(d.Problem);
    ASSERT_EQ(d.Stages.size(), 1u);
    const StageParts& p = d.Stages[0].Parts;
    const double fo = 1 / (2 * std::numbers::pi * p.R1 * p.C1);
    const double g = c.h == 1 ? 1 : 1 + p.R4 / p.R3;
    const auto expected = [&](double t) {
      double fp = 0;
      if (c.kind == FilterKind::LowPass) {
        const double v = (1 - t) * (1 - t);
        fp = (1 - t) * fo * std::sqrt((1 + v) / (1 - v));
      } else {
        const double u = 1 + t;
        fp = u * fo * std::sqrt((u * u + 1) / (u * u - 1));
      }
      return fp * g * kA0 / (g + kA0);
    };
    const CascadeNeededGbw n = CalcCascadeNeededGbw(c.kind, d.Stages, 1e3, kA0);
    const std::string label =
        std::string(c.kind == FilterKind::LowPass ? "LP" : "HP") + " H " + std::to_string(c.h);
    EXPECT_NEAR(n.Gbw1Percent / expected(0.01), 1, 1e-8) << label;
    EXPECT_NEAR(n.Gbw5Percent / expected(0.05), 1, 1e-8) << label;
    EXPECT_EQ(n.Limiting1Percent, 0) << label;
  }
  // Beside a second-order stage the first-order stage counts as any stage: the cascade needs the
  // larger of their own figures.
  const CascadeDesign three = Design(FilterKind::LowPass, {CascadeResponse::Butterworth, 3}, 1);
  ASSERT_EQ(three.Stages.size(), 2u);
  const CascadeNeededGbw n = CalcCascadeNeededGbw(FilterKind::LowPass, three.Stages, 1e3);
  const CascadeNeededGbw firstAlone =
      CalcCascadeNeededGbw(FilterKind::LowPass, {three.Stages[0]}, 1e3);
  const CascadeNeededGbw secondAlone =
      CalcCascadeNeededGbw(FilterKind::LowPass, {three.Stages[1]}, 1e3);
  EXPECT_EQ(n.Gbw1Percent, std::max(firstAlone.Gbw1Percent, secondAlone.Gbw1Percent));
}

CascadeSpreadRequest SpreadOf(const CascadeDesign& d, FilterKind kind) {
  CascadeSpreadRequest r;
  r.Design = d;
  r.Kind = kind;
  r.FcHz = 1e3;
  r.Samples = 2000;
  return r;
}

// The first sample drawn by hand with the documented rules, stage by stage, part by part.
TEST(CascadeSpread, DrawsEveryPartOfEveryStageInOrder) {
  for (const double h : {1.0, 3.0}) {
    const CascadeDesign d = Design(FilterKind::HighPass, {CascadeResponse::Butterworth, 1}, h);
    const CascadeDesign d3 = Design(FilterKind::HighPass, {CascadeResponse::Bessel, 3}, h);
    for (const CascadeDesign* design : {&d, &d3}) {
      CascadeSpreadRequest r = SpreadOf(*design, FilterKind::HighPass);
      r.Samples = 3;
      r.Seed = 77;
      const CascadeSpread spread = CalcCascadeSpread(r);
      ASSERT_FALSE(spread.Problem);
      std::mt19937_64 generator(77);
      const auto draw = [&](double nominal, double tolerance) {
        const double u = static_cast<double>(generator() >> 11) / 9007199254740992.0;
        return nominal * (1 + tolerance * (2 * u - 1));
      };
      for (std::size_t i = 0; i < 3; ++i) {
        std::vector<CascadeStage> stages = design->Stages;
        for (CascadeStage& s : stages) {
          StageParts& p = s.Parts;
          const bool gain = s.Form != StageForm::Follower;
          p.R1 = draw(p.R1, 0.01);
          if (s.Order == 2) p.R2 = draw(p.R2, 0.01);
          if (gain) {
            p.R3 = draw(p.R3, 0.01);
            p.R4 = draw(p.R4, 0.01);
          }
          p.C1 = draw(p.C1, 0.05);
          if (s.Order == 2) p.C2 = draw(p.C2, 0.05);
        }
        const auto t = CascadeTransferFromParts(FilterKind::HighPass, stages, OpAmpModel::Ideal());
        ASSERT_TRUE(t);
        const double reference = 20 * std::log10(t->PassBandGain);
        EXPECT_EQ(spread.GainsAtFc[i], CascadeGainDb(*t, 1e3)) << design->Stages.size();
        EXPECT_NEAR(spread.ThreeDbs[i] / CascadeCutoffNearHz(*t, spread.NominalCutoffHz, reference,
                                                             10 * std::log10(0.5)),
                    1, 1e-12);
      }
    }
  }
}

CascadeDesign UnroundedDesign(FilterKind kind, const PrototypeRequest& p, double h = 1) {
  CascadeRequest r;
  r.Kind = kind;
  r.Prototype = p;
  r.FcHz = 1e3;
  r.H = h;
  r.ESeriesR = r.ESeriesC = 0;
  return DesignCascade(r);
}

// The mask: every response, the ill-conditioned 0.01 dB ripple edge among them, gives a −3 dB
// frequency for every sample; the unrounded nominal filter with exact parts meets a mask of a
// hair's margin, which moves with its pass-band edge; a tighter margin never passes more.
TEST(CascadeSpread, YieldIsTheShareWithinTheMask) {
  struct Case {
    FilterKind kind;
    PrototypeRequest prototype;
    double h;
  };
  const Case cases[] = {
      {FilterKind::LowPass, {CascadeResponse::Chebyshev, 4, 0.01}, 1},
      {FilterKind::LowPass, {CascadeResponse::Chebyshev, 5, 1.0, ChebyshevCutoff::ThreeDb}, 2},
      {FilterKind::HighPass, {CascadeResponse::Chebyshev, 6, 0.5, ChebyshevCutoff::ThreeDb}, 1},
      {FilterKind::LowPass, {CascadeResponse::Butterworth, 4}, 1},
      {FilterKind::HighPass, {CascadeResponse::Bessel, 5}, 3},
      {FilterKind::LowPass, {CascadeResponse::LinkwitzRiley, 4}, 1},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.kind == FilterKind::LowPass ? "LP" : "HP") +
                              " response " +
                              std::to_string(static_cast<int>(c.prototype.Response)) + " order " +
                              std::to_string(c.prototype.Order);
    // Rounded parts with the default tolerances: no invalid sample, a narrow spread.
    const CascadeDesign rounded = Design(c.kind, c.prototype, c.h);
    ASSERT_FALSE(rounded.Problem) << label;
    const CascadeSpread spread = CalcCascadeSpread(SpreadOf(rounded, c.kind));
    ASSERT_FALSE(spread.Problem) << label;
    EXPECT_EQ(spread.InvalidSamples, 0) << label;
    EXPECT_LT(spread.ThreeDbHz.StdDev, 0.05 * spread.NominalCutoffHz) << label;
    EXPECT_LE(spread.ThreeDbHz.Min, spread.NominalCutoffHz) << label;
    EXPECT_GE(spread.ThreeDbHz.Max, spread.NominalCutoffHz) << label;
    // A tighter margin passes no more samples.
    std::int32_t passing = spread.Samples + 1;
    for (const double margin : {3.0, 1.0, 0.3, 0.1, 0.0}) {
      CascadeSpreadRequest r = SpreadOf(rounded, c.kind);
      r.MarginDb = margin;
      const CascadeSpread s = CalcCascadeSpread(r);
      EXPECT_LE(s.Passing, passing) << label << " margin " << margin;
      passing = s.Passing;
    }
    // Exact unrounded parts: the prototype itself, which sits on its mask.
    const CascadeDesign exact = UnroundedDesign(c.kind, c.prototype, c.h);
    CascadeSpreadRequest r = SpreadOf(exact, c.kind);
    r.RTolerance = r.CTolerance = 0;
    r.Samples = 3;
    r.MarginDb = 1e-6;
    EXPECT_EQ(CalcCascadeSpread(r).Yield, 1) << label;
    // Asked of fc 1 % further out, the pass band ends where the prototype has fallen below it.
    r.FcHz = c.kind == FilterKind::LowPass ? 1.01e3 : 1e3 / 1.01;
    EXPECT_EQ(CalcCascadeSpread(r).Yield, 0) << label;
  }
}

// The stop band: a 4th-order Butterworth low-pass falls by 10·log10(1 + (fs/fc)^8) at fs, 24.09 dB
// at 2 fc; exact parts meet As just below that and miss it just above.
TEST(CascadeSpread, StopBandMaskAtFs) {
  const CascadeDesign exact =
      UnroundedDesign(FilterKind::LowPass, {CascadeResponse::Butterworth, 4}, 2);
  const double fall = 10 * std::log10(1 + std::pow(2.0, 8));
  CascadeSpreadRequest r = SpreadOf(exact, FilterKind::LowPass);
  r.RTolerance = r.CTolerance = 0;
  r.Samples = 2;
  r.FsHz = 2e3;
  struct Case {
    double asDb;
    double yield;
  };
  for (const Case c : {Case{fall - 0.001, 1}, Case{fall + 0.001, 0}}) {
    r.AttenuationDb = c.asDb;
    EXPECT_EQ(CalcCascadeSpread(r).Yield, c.yield) << c.asDb;
  }
  // With tolerances, a stop band every sample meets changes nothing; one none meets fails all.
  const CascadeDesign rounded = Design(FilterKind::LowPass, {CascadeResponse::Chebyshev, 6}, 2);
  CascadeSpreadRequest t = SpreadOf(rounded, FilterKind::LowPass);
  const CascadeSpread base = CalcCascadeSpread(t);
  t.FsHz = 3e3;
  t.AttenuationDb = 10;
  EXPECT_EQ(CalcCascadeSpread(t).Passing, base.Passing);
  t.AttenuationDb = 200;
  EXPECT_EQ(CalcCascadeSpread(t).Passing, 0);
  // The same seed draws the same samples; another seed others.
  t = SpreadOf(rounded, FilterKind::LowPass);
  EXPECT_EQ(CalcCascadeSpread(t).ThreeDbs, base.ThreeDbs);
  t.Seed = 2;
  EXPECT_NE(CalcCascadeSpread(t).ThreeDbs, base.ThreeDbs);
}

// The gain of a follower Sallen-Key low-pass with a single-pole op-amp, from its three node
// equations (A between R1 and R2, B the non-inverting input, C1 from A to OUT, C2 from B to
// ground, Vout = A(s)·(VB − Vout), A(s) = A0 / (1 + s·A0/(2π·GBW))) solved by Cramer's rule.
std::complex<double> FollowerLowPass(const StageParts& p, double f, double gbw, double a0) {
  using C = std::complex<double>;
  const C s(0, 2 * std::numbers::pi * f);
  const C a = a0 / (1.0 + s * a0 / (2 * std::numbers::pi * gbw));
  // Rows: node A, node B, the op-amp; columns VA, VB, Vout; right side from Vin = 1.
  const C m[3][3] = {{-1 / p.R1 - 1 / p.R2 - s * p.C1, 1 / p.R2, s * p.C1},
                     {1 / p.R2, -1 / p.R2 - s * p.C2, 0.0},
                     {0.0, a, -1.0 - a}};
  const C rhs[3] = {-1 / p.R1, 0.0, 0.0};
  const auto det = [](const C x[3][3]) {
    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
  };
  C out[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i][j] = j == 2 ? rhs[i] : m[i][j];
  }
  return det(out) / det(m);
}

// One reference level and one cutoff: 3.01 dB below the pass-band gain (plus an even-order
// Chebyshev filter's ripple), in the figures and the spread alike, whatever level fc is placed
// at. Exact parts put it at each prototype's half-power point in closed form; a slow op-amp's
// peak leaves it where the gain, by the node equations above, is 3.01 dB below DC.
TEST(CascadeSpread, CutoffHasOneReferenceLevel) {
  struct Case {
    FilterKind kind;
    PrototypeRequest prototype;
    double h;
  };
  const Case cases[] = {
      {FilterKind::LowPass, {CascadeResponse::Butterworth, 4}, 1},
      {FilterKind::HighPass, {CascadeResponse::Butterworth, 3}, 3},
      {FilterKind::LowPass, {CascadeResponse::Chebyshev, 4, 0.01}, 1},
      {FilterKind::HighPass, {CascadeResponse::Chebyshev, 4, 1.0, ChebyshevCutoff::ThreeDb}, 2},
      {FilterKind::LowPass, {CascadeResponse::Chebyshev, 5, 2.0}, 4},
      {FilterKind::HighPass, {CascadeResponse::LinkwitzRiley, 4}, 1},
      {FilterKind::LowPass, {CascadeResponse::Bessel, 6}, 1},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(static_cast<int>(c.prototype.Response)) + " order " +
                              std::to_string(c.prototype.Order);
    const CascadeDesign d = UnroundedDesign(c.kind, c.prototype, c.h);
    ASSERT_FALSE(d.Problem) << label;
    const auto t = CascadeTransferFromParts(c.kind, d.Stages, OpAmpModel::Ideal());
    ASSERT_TRUE(t) << label;
    const CascadeFigures f = CalcCascadeFigures(*t, *t, 1e3, d.LowPass, kNoValue);
    const double w3 = PrototypeHalfPowerFrequency(c.prototype);
    EXPECT_NEAR(f.CutoffHz / (c.kind == FilterKind::LowPass ? 1e3 * w3 : 1e3 / w3), 1, 1e-9)
        << label;
    CascadeSpreadRequest r = SpreadOf(d, c.kind);
    r.Samples = 1;
    EXPECT_EQ(CalcCascadeSpread(r).NominalCutoffHz, f.CutoffHz) << label;
  }
  // 4th-order Butterworth, E24/E12, op-amps of 10 kHz: the peak they add moves nothing.
  const CascadeDesign d = Design(FilterKind::LowPass, {CascadeResponse::Butterworth, 4});
  const OpAmpModel slow = OpAmpModel::SinglePole(10e3);
  const auto gainDb = [&](double f) {
    std::complex<double> h = 1;
    for (const CascadeStage& s : d.Stages) h *= FollowerLowPass(s.Parts, f, 10e3, 1e6);
    return 20 * std::log10(std::abs(h));
  };
  const double level = gainDb(1e-3) + 10 * std::log10(0.5);
  double lo = 500;  // above the level
  double hi = 2e3;  // below it
  for (int i = 0; i < 100; ++i) (gainDb(0.5 * (lo + hi)) > level ? lo : hi) = 0.5 * (lo + hi);
  const auto real = CascadeTransferFromParts(FilterKind::LowPass, d.Stages, slow);
  const auto requested = CascadeTransferFromTargets(FilterKind::LowPass, d.Stages);
  ASSERT_TRUE(real && requested);
  const CascadeFigures f = CalcCascadeFigures(*real, *requested, 1e3, d.LowPass, kNoValue);
  EXPECT_GT(f.PassBandMaxDb, 0.5);  // the op-amps' peak
  EXPECT_NEAR(f.CutoffHz / lo, 1, 1e-9);
  CascadeSpreadRequest r = SpreadOf(d, FilterKind::LowPass);
  r.OpAmp = slow;
  r.Samples = 1;
  EXPECT_EQ(CalcCascadeSpread(r).NominalCutoffHz, f.CutoffHz);
}

TEST(CascadeSpread, RefusesWhatItCannotCompute) {
  const CascadeDesign good = Design(FilterKind::LowPass, {CascadeResponse::Butterworth, 4});
  CascadeRequest badRequest;
  badRequest.Prototype.Order = 12;
  const CascadeDesign bad = DesignCascade(badRequest);
  struct Case {
    void (*change)(CascadeSpreadRequest&);
    CascadeSpreadProblem problem;
  };
  const Case cases[] = {
      {[](CascadeSpreadRequest& r) { r.RTolerance = -0.01; },
       CascadeSpreadProblem::InvalidTolerance},
      {[](CascadeSpreadRequest& r) { r.CTolerance = 1; }, CascadeSpreadProblem::InvalidTolerance},
      {[](CascadeSpreadRequest& r) { r.MarginDb = -0.1; }, CascadeSpreadProblem::InvalidTolerance},
      {[](CascadeSpreadRequest& r) { r.MarginDb = std::numeric_limits<double>::quiet_NaN(); },
       CascadeSpreadProblem::InvalidTolerance},
      {[](CascadeSpreadRequest& r) { r.MarginDb = INFINITY; },
       CascadeSpreadProblem::InvalidTolerance},
      {[](CascadeSpreadRequest& r) { r.Samples = 0; }, CascadeSpreadProblem::InvalidSamples},
      {[](CascadeSpreadRequest& r) { r.FsHz = -1; }, CascadeSpreadProblem::InvalidStopBand},
      {[](CascadeSpreadRequest& r) { r.FsHz = 2e3; }, CascadeSpreadProblem::InvalidStopBand},
      {[](CascadeSpreadRequest& r) { r.FcHz = 0; }, CascadeSpreadProblem::InvalidDesign},
      {[](CascadeSpreadRequest& r) { r.Design.Stages[0].Parts.C1 = -1; },
       CascadeSpreadProblem::InvalidDesign},
  };
  for (const Case& c : cases) {
    CascadeSpreadRequest r = SpreadOf(good, FilterKind::LowPass);
    c.change(r);
    const CascadeSpread s = CalcCascadeSpread(r);
    ASSERT_TRUE(s.Problem) << static_cast<int>(c.problem);
    EXPECT_EQ(*s.Problem, c.problem);
  }
  CascadeSpreadRequest r = SpreadOf(bad, FilterKind::LowPass);
  EXPECT_EQ(CalcCascadeSpread(r).Problem, CascadeSpreadProblem::InvalidDesign);
}

// A run asked to stop draws no sample after the flag: raised before the run it draws none, raised
// by another thread during a run of a million samples of ten stages it ends long before the last.
// A flag that stays down changes nothing.
TEST(CascadeSpread, StopsWhenAsked) {
  const CascadeDesign d = Design(FilterKind::LowPass, {CascadeResponse::Butterworth, 10});
  ASSERT_FALSE(d.Problem);
  CascadeSpreadRequest r = SpreadOf(d, FilterKind::LowPass);
  r.Samples = 1'000'000;
  const auto drawn = [](const CascadeSpread& s) {
    return std::count_if(s.GainsAtFc.begin(), s.GainsAtFc.end(),
                         [](double g) { return !std::isnan(g); });
  };
  std::atomic<bool> stop{true};
  const CascadeSpread before = CalcCascadeSpread(r, &stop);
  EXPECT_TRUE(before.Stopped);
  EXPECT_EQ(drawn(before), 0);
  EXPECT_EQ(before.Passing, 0);

  stop = false;
  CascadeSpread during;
  std::thread run([&] { during = CalcCascadeSpread(r, &stop); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  run.join();
  EXPECT_TRUE(during.Stopped);
  EXPECT_LT(drawn(during), 1'000'000);

  r.Samples = 300;
  stop = false;
  const CascadeSpread whole = CalcCascadeSpread(r, &stop);
  EXPECT_FALSE(whole.Stopped);
  EXPECT_EQ(drawn(whole), 300);
  EXPECT_EQ(whole.Passing, CalcCascadeSpread(r).Passing);
  EXPECT_EQ(whole.ThreeDbHz.Mean, CalcCascadeSpread(r).ThreeDbHz.Mean);
}

// The deck names every part by its stage and chains the stages from IN to OUT.
TEST(CascadeNetlist, NamesEveryPartByItsStage) {
  const CascadeDesign d = Design(FilterKind::LowPass, {CascadeResponse::Butterworth, 5}, 4);
  ASSERT_EQ(d.Stages.size(), 3u);
  const auto deck = CascadeSpiceNetlist(FilterKind::LowPass, d.Stages, OpAmpModel::Ideal(), 1e3);
  ASSERT_TRUE(deck);
  const std::string lines[] = {
      "R1_1 in b_1 ",
      "C1_1 b_1 0 ",
      "EOPAMP_1 o1 0 b_1 o1 ",
      "R1_2 o1 a_2 ",
      "C1_2 a_2 o2 ",
      "R3_2 n_2 0 ",
      "R4_2 o2 n_2 ",
      "EOPAMP_2 o2 0 b_2 n_2 ",
      "R1_3 o2 a_3 ",
      "C2_3 b_3 0 ",
      "EOPAMP_3 out 0 b_3 n_3 ",
  };
  for (const std::string& line : lines) {
    EXPECT_NE(deck->find("\n" + line), std::string::npos) << line;
  }
  EXPECT_EQ(deck->find("R2_1"), std::string::npos);
  EXPECT_EQ(deck->find("R3_1"), std::string::npos);
  EXPECT_NE(deck->find("\nR1_2 o1 a_2 " + ShortestNumberText(d.Stages[1].Parts.R1) + "\n"),
            std::string::npos);
  std::vector<CascadeStage> broken = d.Stages;
  broken[2].Parts.C2 = 0;
  EXPECT_FALSE(CascadeSpiceNetlist(FilterKind::LowPass, broken, OpAmpModel::Ideal(), 1e3));
}

}  // namespace
