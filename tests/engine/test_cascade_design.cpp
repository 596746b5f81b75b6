/*
 * Tests DesignCascade against the pieces it is built from: the section targets from
 * CascadeSections, the single-stage DesignStage and AnalyseStage, E-series rounding and the part
 * search's rating. Each test builds a CascadeRequest, designs it, and recomputes every stage here
 * from the same target, so a change in either the cascade or the single-stage design shows up as a
 * mismatch. Further tests cover DesignFirstOrderStage on its own, the best-part-set option and its
 * stop flag, and the problem reported for each kind of request that cannot be built, with and
 * without floating-point exceptions raising.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "engine/aids/part_search.h"
#include "engine/calculator/stage_analysis.h"
#include "engine/calculator/stage_design.h"
#include "engine/filter/cascade_design.h"
#include "engine/filter/sections.h"
#include "engine/numeric/e_series.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/stage/first_order_stage.h"

namespace {

// Used in fo = 1 / (2π R C), the corner of a first-order RC stage.
constexpr double kTwoPi = 2 * std::numbers::pi;

// Names a request in failure messages: the response appears as its enum number and H as
// std::to_string prints it, with six decimals.
std::string Label(const CascadeRequest& r) {
  return "response " + std::to_string(static_cast<int>(r.Prototype.Response)) + " order " +
         std::to_string(r.Prototype.Order) + (r.Kind == FilterKind::LowPass ? " LP" : " HP") +
         " H " + std::to_string(r.H) + (r.EqualComponents ? " equal" : "");
}

// Stage count, forms and target gains: the overall gain spread evenly over the second-order
// stages, a follower first-order stage unless it stands alone, and in the equal-component form
// each stage's gain from its Q with their product as the overall gain.
TEST(CascadeDesign, SplitsTheGainAndFollowsTheStageTargets) {
  struct Case {
    CascadeRequest request;
    StageForm secondOrderForm;
    StageForm firstOrderForm;
  };
  // Only the response, order, kind, gain and form vary; the cutoff is fixed at 2.5 kHz and every
  // other field keeps its default.
  const auto request = [](CascadeResponse response, int order, FilterKind kind, double h,
                          bool equal) {
    CascadeRequest r;
    r.Kind = kind;
    r.Prototype = {response, order};
    r.FcHz = 2.5e3;
    r.H = h;
    r.EqualComponents = equal;
    return r;
  };
  using enum CascadeResponse;
  const FilterKind lp = FilterKind::LowPass;
  const FilterKind hp = FilterKind::HighPass;
  // An H of 1 gives followers throughout; a lone first-order stage takes the whole gain and the
  // gain form; the equal-component option puts every second-order stage in that form whatever H
  // is, while its first-order stage stays a follower.
  const Case cases[] = {
      {request(Butterworth, 4, lp, 1, false), StageForm::Follower, StageForm::Follower},
      {request(Butterworth, 5, lp, 4, false), StageForm::Gain, StageForm::Follower},
      {request(Bessel, 7, hp, 10, false), StageForm::Gain, StageForm::Follower},
      {request(Chebyshev, 6, lp, 2, false), StageForm::Gain, StageForm::Follower},
      {request(LinkwitzRiley, 6, hp, 1, false), StageForm::Follower, StageForm::Follower},
      {request(Butterworth, 1, lp, 3, false), StageForm::Gain, StageForm::Gain},
      {request(Bessel, 1, hp, 1, false), StageForm::Follower, StageForm::Follower},
      {request(Butterworth, 3, hp, 5, true), StageForm::EqualComponents, StageForm::Follower},
      {request(Chebyshev, 4, lp, 1, true), StageForm::EqualComponents, StageForm::Follower},
      {request(LinkwitzRiley, 2, lp, 1, true), StageForm::EqualComponents, StageForm::Follower},
  };
  for (const Case& c : cases) {
    const CascadeRequest& r = c.request;
    const std::string label = Label(r);
    const CascadeDesign d = DesignCascade(r);
    ASSERT_FALSE(d.Problem) << label;
    // The expected sections come from the same call the design is meant to follow, so stage count,
    // order, fo and Q are compared one for one.
    const SectionTargets t = CascadeSections(r.Kind, r.Prototype, r.FcHz);
    ASSERT_EQ(d.Stages.size(), t.Sections.size()) << label;
    // The gain per second-order stage is the pairs-th root of H: with two second-order sections
    // and H 4, each such stage is set to 2.
    int pairs = 0;
    for (const SectionTarget& s : t.Sections) pairs += s.Order == 2 ? 1 : 0;
    double product = 1;
    for (std::size_t i = 0; i < d.Stages.size(); ++i) {
      const CascadeStage& s = d.Stages[i];
      const std::string at = label + " stage " + std::to_string(i + 1);
      EXPECT_EQ(s.Order, t.Sections[i].Order) << at;
      EXPECT_EQ(s.Target.Fo, t.Sections[i].Fo) << at;
      product *= s.Target.H;
      if (s.Order == 1) {
        EXPECT_EQ(s.Form, c.firstOrderForm) << at;
        // A first-order stage has no Q, so its target carries NaN there.
        EXPECT_TRUE(std::isnan(s.Target.Q)) << at;
        // It carries the overall gain only when it is the only stage; behind second-order stages
        // it is a unity follower.
        EXPECT_EQ(s.Target.H, d.Stages.size() == 1 ? r.H : 1.0) << at;
        continue;
      }
      EXPECT_EQ(s.Form, c.secondOrderForm) << at;
      EXPECT_EQ(s.Target.Q, t.Sections[i].Q) << at;
      if (r.EqualComponents) {
        // In the equal-component form the gain is fixed by Q, H = 3 − 1/Q: for Q 0.7071 that is 3
        // − 1.4142 ≈ 1.586. The overall gain is then the product and need not equal the request's
        // H.
        EXPECT_NEAR(s.Target.H, 3 - 1 / s.Target.Q, 1e-15) << at;
      } else {
        // Compared with a tolerance relative to H, since the root and its power need not round
        // back to H exactly.
        EXPECT_NEAR(std::pow(s.Target.H, pairs), r.H, 1e-12 * r.H) << at;
      }
    }
    EXPECT_NEAR(d.Gain, product, 1e-12 * product) << label;
    if (!r.EqualComponents) {
      // In the gain form the reported gain must be the requested H exactly, not just the rounded
      // product.
      EXPECT_EQ(d.Gain, r.H) << label;
    }
  }
}

// Every second-order stage is the single-stage design of its own target, with the request's
// kind, reference impedance and series; the first-order stage rounds as that design does and
// its result is what its parts give.
TEST(CascadeDesign, DesignsEachStageAsTheSingleStageDesignDoes) {
  // All four combinations of kind and equal-component option use one Chebyshev order-7 request,
  // which yields three second-order stages and one first-order stage.
  for (const FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass}) {
    for (const bool equal : {false, true}) {
      CascadeRequest r;
      r.Kind = kind;
      r.Prototype = {CascadeResponse::Chebyshev, 7, 1.0};
      r.FcHz = 330;
      r.H = 6;
      r.ReferenceZ = 4.7e3;
      r.ESeriesR = 96;
      r.ESeriesC = 24;
      r.EqualComponents = equal;
      const CascadeDesign d = DesignCascade(r);
      ASSERT_FALSE(d.Problem);
      ASSERT_EQ(d.Stages.size(), 4u);
      for (const CascadeStage& s : d.Stages) {
        if (s.Order == 1) {
          // R1 from the reference impedance, C1 for fo, R1 again for fo, each rounded.
          const double r1 = RoundToESeries(r.ReferenceZ, 96);
          // C1 is computed from the already rounded R1, so its rounding error is that of the
          // capacitor series alone.
          const double c1 = RoundToESeries(1 / (kTwoPi * s.Target.Fo * r1), 24);
          EXPECT_EQ(s.Parts.C1, c1);
          // R1 is then recomputed from the rounded C1, which lets the finer resistor series absorb
          // the capacitor's error.
          EXPECT_EQ(s.Parts.R1, RoundToESeries(1 / (kTwoPi * s.Target.Fo * c1), 96));
          // The unused parts of a first-order stage are NaN, not zero.
          EXPECT_TRUE(std::isnan(s.Parts.R2) && std::isnan(s.Parts.C2) && std::isnan(s.Parts.R3));
          // The stage result is what its rounded parts give, not the target.
          EXPECT_DOUBLE_EQ(s.Result.Fo, 1 / (kTwoPi * s.Parts.R1 * s.Parts.C1));
          // With E96 resistors the remaining error stays within 3 %.
          EXPECT_NEAR(s.Result.Fo / s.Target.Fo, 1, 0.03);
          EXPECT_EQ(s.Result.H, 1);
          continue;
        }
        // The same target is designed as a single stage with the request's impedance and series;
        // the cascade's parts must match it bit for bit.
        DesignRequest single;
        single.Kind = kind;
        single.Fo = s.Target.Fo;
        single.Q = s.Target.Q;
        single.H = s.Target.H;
        single.ReferenceZ = r.ReferenceZ;
        single.ESeriesR = 96;
        single.ESeriesC = 24;
        single.EqualComponents = equal;
        const DesignOutcome expected = DesignStage(single);
        ASSERT_TRUE(expected.Valid);
        EXPECT_EQ(s.Form, expected.Form);
        // Parts are walked through pointers to members; NaN never equals NaN, so two NaNs count as
        // a match.
        for (const auto part : {&StageParts::R1, &StageParts::R2, &StageParts::R3, &StageParts::R4,
                                &StageParts::C1, &StageParts::C2}) {
          const double got = s.Parts.*part;
          const double want = expected.Parts.*part;
          EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << got << " " << want;
        }
        // The stage's result must be exactly what analysing its rounded parts gives.
        const AnalysisOutcome analysed = AnalyseStage(kind, s.Form, s.Parts);
        ASSERT_TRUE(analysed.Valid);
        EXPECT_EQ(s.Result.Fo, analysed.Result.Fo);
        EXPECT_EQ(s.Result.Q, analysed.Result.Q);
        EXPECT_EQ(s.Result.H, analysed.Result.H);
      }
    }
  }
}

// The first-order stage alone: the gain resistors, and without rounding the exact fo and gain.
TEST(CascadeFirstOrderStage, MeetsItsTargetAndRefusesBadInput) {
  // Series of zero mean no rounding, which is why those cases expect fo and H to 1e-14.
  struct Case {
    double fo;
    double h;
    double z;
    std::int32_t er = 24;
    std::int32_t ec = 12;
    double foTolerance = 0;
  };
  // The tolerance on fo widens as the series coarsen: 5 % for E24/E12, 1 % for E96/E24, 0.5 % for
  // E192.
  const Case cases[] = {
      {1e3, 1, 10e3, 0, 0, 1e-14},       {7.3e3, 3.3, 2.2e3, 0, 0, 1e-14},
      {50, 2, 10e3, 24, 12, 0.05},       {123e3, 11, 1e3, 96, 24, 0.01},
      {1e3, 1.5, 47e3, 192, 192, 0.005},
  };
  for (const Case& c : cases) {
    const FirstOrderDesign d = DesignFirstOrderStage(c.fo, c.h, c.z, c.er, c.ec);
    ASSERT_TRUE(d.Valid) << c.fo;
    EXPECT_NEAR(d.Result.Fo / c.fo, 1, c.foTolerance) << c.fo;
    // Rounding a rounded part must leave it unchanged, which shows R1 and C1 lie on their series.
    EXPECT_EQ(d.Parts.R1, RoundToESeries(d.Parts.R1, c.er)) << c.fo;
    EXPECT_EQ(d.Parts.C1, RoundToESeries(d.Parts.C1, c.ec)) << c.fo;
    if (c.h == 1) {
      EXPECT_EQ(d.Form, StageForm::Follower);
      EXPECT_TRUE(std::isnan(d.Parts.R3) && std::isnan(d.Parts.R4));
      EXPECT_EQ(d.Result.H, 1);
    } else {
      EXPECT_EQ(d.Form, StageForm::Gain);
      // R3 is the reference impedance rounded to the resistor series; with er 0 it is the
      // impedance itself.
      EXPECT_EQ(d.Parts.R3, RoundToESeries(c.z, c.er));
      // Without rounding the gain must be exact; with rounding it may miss by as much as fo.
      EXPECT_NEAR(d.Result.H / c.h, 1, c.er == 0 ? 1e-14 : c.foTolerance) << c.h;
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Refused: fo zero, negative, NaN or infinite; gain below 1 or NaN; impedance zero or infinite;
  // and fo and impedance both 1e300, whose capacitor 1 / (2π · 1e300 · 1e300) falls below the
  // smallest double.
  for (const Case& c : {Case{0, 1, 10e3}, Case{-1e3, 1, 10e3}, Case{nan, 1, 10e3},
                        Case{inf, 1, 10e3}, Case{1e3, 0.9, 10e3}, Case{1e3, nan, 10e3},
                        Case{1e3, 1, 0}, Case{1e3, 1, inf}, Case{1e300, 1, 1e300}}) {
    EXPECT_FALSE(DesignFirstOrderStage(c.fo, c.h, c.z, 24, 12).Valid) << c.fo << " " << c.z;
  }
}

// The best-set option is never worse than part-by-part rounding by the search's own measure,
// and where the search finds a better set, the stage is built from it.
TEST(CascadeDesign, BestPartSetIsNeverWorseThanRounding) {
  struct Case {
    CascadeResponse response;
    int order;
    FilterKind kind;
    double h;
    bool equal;
    std::int32_t er;
    std::int32_t ec;
  };
  const Case cases[] = {
      {CascadeResponse::Butterworth, 8, FilterKind::LowPass, 1, false, 96, 24},
      {CascadeResponse::Bessel, 5, FilterKind::HighPass, 4, false, 24, 12},
      {CascadeResponse::Chebyshev, 6, FilterKind::LowPass, 1, true, 24, 6},
      {CascadeResponse::LinkwitzRiley, 4, FilterKind::HighPass, 2, false, 12, 12},
  };
  // Counts stages whose searched set ranks strictly ahead of the rounded one; at least one must
  // occur across the cases, or the search would go untested.
  int improved = 0;
  for (const Case& c : cases) {
    CascadeRequest r;
    r.Kind = c.kind;
    r.Prototype = {c.response, c.order};
    r.FcHz = 1.7e3;
    r.H = c.h;
    r.EqualComponents = c.equal;
    r.ESeriesR = c.er;
    r.ESeriesC = c.ec;
    // The same request is designed twice, differing only in BestPartSet.
    const CascadeDesign rounded = DesignCascade(r);
    r.BestPartSet = true;
    const CascadeDesign best = DesignCascade(r);
    ASSERT_FALSE(rounded.Problem);
    ASSERT_FALSE(best.Problem);
    ASSERT_EQ(best.Stages.size(), rounded.Stages.size());
    for (std::size_t i = 0; i < best.Stages.size(); ++i) {
      const CascadeStage& b = best.Stages[i];
      if (b.Order == 1) {
        // A first-order stage is expected to keep the rounded parts, so FromSearch stays false.
        EXPECT_FALSE(b.FromSearch);
        continue;
      }
      // The rating is rebuilt from the stage's own target and the request's series, so both part
      // sets are judged by the same measure.
      PartSearchRequest search;
      search.Kind = c.kind;
      search.Form = b.Form;
      search.Fo = b.Target.Fo;
      search.Q = b.Target.Q;
      search.H = b.Target.H;
      search.ESeriesR = c.er;
      search.ESeriesC = c.ec;
      const PartSet mine = RatePartSet(search, b.Parts);
      const PartSet theirs = RatePartSet(search, rounded.Stages[i].Parts);
      EXPECT_FALSE(RanksBefore(theirs, mine)) << "stage " << i + 1;
      // The stage result must be the rating's result for the parts it holds.
      EXPECT_EQ(b.Result.Fo, mine.Result.Fo);
      EXPECT_EQ(b.Result.Q, mine.Result.Q);
      if (b.FromSearch && RanksBefore(mine, theirs)) ++improved;
      if (!b.FromSearch) {
        // Where the search's set was not taken, the stage must hold the rounded design's parts.
        EXPECT_EQ(b.Parts.R1, rounded.Stages[i].Parts.R1);
      }
    }
  }
  EXPECT_GT(improved, 0);
}

// A design asked to stop during its best part sets' searches ends with no stages; without the
// searches there is nothing to stop, and a flag that stays down changes nothing.
TEST(CascadeDesign, StopsWhenAskedDuringTheSearches) {
  CascadeRequest r;
  // Order 6 gives three second-order stages, each a place where the search can stop.
  r.Prototype = {CascadeResponse::Butterworth, 6};
  r.FcHz = 1e3;
  r.BestPartSet = true;
  // The flag is already raised before the call, so the first search stops at once.
  std::atomic<bool> stop{true};
  const CascadeDesign stopped = DesignCascade(r, &stop);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_FALSE(stopped.Problem);
  // A stopped design reports no problem and returns no partial stages.
  EXPECT_TRUE(stopped.Stages.empty());

  r.BestPartSet = false;
  // Without searches the raised flag is not looked at, and all three stages are designed.
  const CascadeDesign rounded = DesignCascade(r, &stop);
  EXPECT_FALSE(rounded.Stopped);
  EXPECT_EQ(rounded.Stages.size(), 3u);

  r.BestPartSet = true;
  // A lowered flag must give the same parts and FromSearch choices as a design with no flag at
  // all.
  stop = false;
  const CascadeDesign whole = DesignCascade(r, &stop);
  const CascadeDesign unasked = DesignCascade(r);
  EXPECT_FALSE(whole.Stopped);
  ASSERT_EQ(whole.Stages.size(), 3u);
  ASSERT_EQ(unasked.Stages.size(), 3u);
  for (std::size_t i = 0; i < whole.Stages.size(); ++i) {
    EXPECT_EQ(whole.Stages[i].Parts.R1, unasked.Stages[i].Parts.R1);
    EXPECT_EQ(whole.Stages[i].Parts.C1, unasked.Stages[i].Parts.C1);
    EXPECT_EQ(whole.Stages[i].FromSearch, unasked.Stages[i].FromSearch);
  }
}

TEST(CascadeDesign, RefusesWhatItCannotBuild) {
  struct Case {
    CascadeRequest request;
    CascadeProblem problem;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each case starts from a valid Butterworth order-4 request and changes only what its lambda
  // sets.
  const auto with = [](auto change) {
    CascadeRequest r;
    r.Prototype = {CascadeResponse::Butterworth, 4};
    change(r);
    return r;
  };
  const Case cases[] = {
      {with([](CascadeRequest& r) { r.H = 0.99; }), CascadeProblem::GainInvalid},
      {with([&](CascadeRequest& r) { r.H = nan; }), CascadeProblem::GainInvalid},
      {with([&](CascadeRequest& r) { r.H = inf; }), CascadeProblem::GainInvalid},
      {with([](CascadeRequest& r) { r.ReferenceZ = 0; }), CascadeProblem::ReferenceInvalid},
      {with([&](CascadeRequest& r) { r.ReferenceZ = inf; }), CascadeProblem::ReferenceInvalid},
      {with([](CascadeRequest& r) { r.ESeriesR = 7; }), CascadeProblem::SeriesInvalid},
      {with([](CascadeRequest& r) { r.ESeriesC = -12; }), CascadeProblem::SeriesInvalid},
      {with([](CascadeRequest& r) { r.Prototype.Order = 11; }), CascadeProblem::OrderOutOfRange},
      {with([](CascadeRequest& r) { r.FcHz = 0; }), CascadeProblem::CutoffInvalid},
      // A cutoff or impedance whose parts or deck would leave the doubles (a capacitor of
      // 1e-304 F, resistors beyond any double, a transient of 1e300 s) is refused before any
      // stage is designed, as is a gain beyond 1e100.
      {with([](CascadeRequest& r) { r.ReferenceZ = 1e300; }), CascadeProblem::ReferenceOutOfRange},
      {with([](CascadeRequest& r) { r.ReferenceZ = 1e-300; }), CascadeProblem::ReferenceOutOfRange},
      {with([](CascadeRequest& r) { r.ReferenceZ = 1.01e100; }),
       CascadeProblem::ReferenceOutOfRange},
      {with([](CascadeRequest& r) {
         // Combined with an impedance that alone is refused as out of range, the verdict here
         // names the cutoff.
         r.ReferenceZ = 1e-300;
         r.FcHz = 1e300;
         r.Prototype.Order = 3;
       }),
       CascadeProblem::CutoffOutOfRange},
      {with([](CascadeRequest& r) { r.FcHz = 1e-300; }), CascadeProblem::CutoffOutOfRange},
      {with([](CascadeRequest& r) { r.FcHz = 0.99e-100; }), CascadeProblem::CutoffOutOfRange},
      {with([](CascadeRequest& r) {
         r.Prototype.Order = 1;
         r.FcHz = 5.6e-309;  // subnormal
       }),
       CascadeProblem::CutoffOutOfRange},
      {with([](CascadeRequest& r) {
         // A high-pass Chebyshev pair with ordinary gain, impedance and E6 series at a cutoff near
         // 1e-306 must still be refused as out of range.
         r.Kind = FilterKind::HighPass;
         r.Prototype = {CascadeResponse::Chebyshev, 2};
         r.FcHz = 9.3470655206493449e-307;
         r.H = 2.0171865889832312;
         r.ReferenceZ = 625285.60597687354;
         r.ESeriesR = r.ESeriesC = 6;
       }),
       CascadeProblem::CutoffOutOfRange},
      {with([](CascadeRequest& r) { r.H = 1.01e100; }), CascadeProblem::GainOutOfRange},
  };
  for (const Case& c : cases) {
    // The same verdict whether or not floating-point exceptions raise, and nothing thrown.
    for (const bool raising : {false, true}) {
      // The checks are set only for the raising pass and end with the optional at the end of each
      // iteration.
      std::optional<ScopedFloatingPointChecks> checks;
      if (raising) checks.emplace();
      CascadeDesign d;
      // Even with exceptions raising, a refusal must come back as a problem value, not as a thrown
      // exception.
      ASSERT_NO_THROW(d = DesignCascade(c.request)) << static_cast<int>(c.problem);
      ASSERT_TRUE(d.Problem) << static_cast<int>(c.problem) << (raising ? " raising" : "");
      EXPECT_EQ(*d.Problem, c.problem);
      // A refused request returns no stages.
      EXPECT_TRUE(d.Stages.empty());
      if (c.problem == CascadeProblem::StageNotRealisable) {
        EXPECT_EQ(d.ProblemStage, c.request.Prototype.Order % 2);
      }
    }
  }
}

}  // namespace
