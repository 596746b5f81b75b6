/*
 * Checks the part-set search against a separate exhaustive enumeration built from series values
 * written as decimal text. Decade and SeriesValuesInRange supply the candidate lists; BruteForce
 * analyses every set with AnalyseStage, rates it by worst and summed relative error, orders it
 * with Before and keeps the best Top. The parametrised test compares SearchPartSets with that list
 * rank by rank, with exact double equality. The other tests cover refused requests, ranges holding
 * fewer sets than asked for, the stop flag, and the limits on part ranges and reachable targets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/aids/part_search.h"
#include "engine/calculator/stage_analysis.h"
#include "engine/numeric/series_values.h"

namespace {

// Series values written out as decimal text and read with the C++ library, apart from the engine.
std::vector<double> Decade(const std::vector<std::string>& mantissas, int firstExponent,
                           int lastExponent) {
  std::vector<double> values;
  // Every mantissa for each exponent from firstExponent up to, but not including, lastExponent;
  // e.g. kE12 with 3, 4 gives 1.0e3 to 8.2e3.
  for (int e = firstExponent; e < lastExponent; ++e) {
    for (const auto& m : mantissas) values.push_back(std::stod(m + "e" + std::to_string(e)));
  }
  // The closing power of ten includes the upper end, so Decade(kE12, 3, 4) holds 12 + 1 = 13
  // values.
  values.push_back(std::stod("1e" + std::to_string(lastExponent)));
  return values;
}

const std::vector<std::string> kE12 = {"1.0", "1.2", "1.5", "1.8", "2.2", "2.7",
                                       "3.3", "3.9", "4.7", "5.6", "6.8", "8.2"};
const std::vector<std::string> kE6 = {"1.0", "1.5", "2.2", "3.3", "4.7", "6.8"};

TEST(SeriesValues, AreTheDecimalValuesOfTheSeriesWithinTheRangeBothEndsIncluded) {
  EXPECT_EQ(SeriesValuesInRange(12, 1e3, 10e3), Decade(kE12, 3, 4));
  EXPECT_EQ(SeriesValuesInRange(6, 1e-9, 10e-9), Decade(kE6, -9, -8));
  // Two decades of capacitors, then a range between series values.
  EXPECT_EQ(SeriesValuesInRange(6, 1e-12, 100e-12).size(), 13u);
  // Range ends that are not series values are not added: only 1.5k and 1.8k lie between 1.3k and
  // 2.1k.
  EXPECT_EQ(SeriesValuesInRange(12, 1.3e3, 2.1e3), (std::vector<double>{1.5e3, 1.8e3}));
  // 192 values in the decade plus 10e3 at the top end.
  EXPECT_EQ(SeriesValuesInRange(192, 1e3, 10e3).size(), 193u);
  // Empty cases: no series value inside the range, series number 0, and a range whose lower end
  // lies above its upper end.
  EXPECT_TRUE(SeriesValuesInRange(12, 1.3e3, 1.4e3).empty());
  EXPECT_TRUE(SeriesValuesInRange(0, 1e3, 10e3).empty());
  EXPECT_TRUE(SeriesValuesInRange(12, 2e3, 1e3).empty());
}

// ---------------------------------------------------------------------------------------------
// The search against trying every set

struct Rated {
  StageParts parts;
  TransferParameters result;
  // Worst absolute relative deviation over the rated quantities; the primary key of the ranking.
  double error;
  // Sum of the same deviations; breaks ties between equal worst errors.
  double sum;
};

// Signed, so it can be compared directly with the search's FoError and QError.
double Rel(double value, double target) { return (value - target) / target; }

// A total order: worst error, then error sum, then the part values in sequence, so sets tied on
// both errors still have exactly one expected rank.
bool Before(const Rated& a, const Rated& b) {
  if (a.error != b.error) return a.error < b.error;
  if (a.sum != b.sum) return a.sum < b.sum;
  // NaN compares false against everything, which would stop the vector comparison from ordering
  // sets; mapping it to 0 keeps the order strict.
  const auto key = [](const StageParts& p) {
    // NaN parts (a follower's R3, R4) are the same in every set: compare them as 0.
    const auto v = [](double x) { return std::isnan(x) ? 0.0 : x; };
    return std::vector<double>{p.R1, p.R2, v(p.R3), v(p.R4), p.C1, p.C2};
  };
  return key(a.parts) < key(b.parts);
}

// Every set of the form from the two lists, analysed and rated, best first.
std::vector<Rated> BruteForce(const PartSearchRequest& r, const std::vector<double>& rs,
                              const std::vector<double>& cs) {
  // The gain pairs: one per ratio (R3 closest to the reference impedance), or every pair.
  std::vector<std::pair<double, double>> pairs;
  if (HasGainResistors(r.Form)) {
    // Keyed by the exact double r4 / r3, so pairs whose ratios are equal as doubles share one
    // entry.
    std::map<double, std::pair<double, double>> byRatio;
    for (double r3 : rs) {
      for (double r4 : rs) {
        if (!r.OneGainPairPerRatio) {
          pairs.push_back({r3, r4});
          continue;
        }
        const double k = r4 / r3;
        // How far x lies from ReferenceZ as a factor of at least 1; with ReferenceZ 3.3k, 1k gives
        // 3.3 and 10k gives 3.03, so 10k wins.
        const auto d = [&](double x) { return std::max(x / r.ReferenceZ, r.ReferenceZ / x); };
        auto it = byRatio.find(k);
        if (it == byRatio.end()) {
          byRatio[k] = {r3, r4};
        } else if (d(r3) < d(it->second.first) ||
                   (d(r3) == d(it->second.first) && r3 < it->second.first)) {
          it->second = {r3, r4};
        }
      }
    }
    for (const auto& [k, pair] : byRatio) pairs.push_back(pair);
  } else {
    // Forms without gain resistors run the loops once, with the placeholder value in R3 and R4.
    pairs.push_back({kNoValue, kNoValue});
  }
  std::vector<Rated> all;
  const auto rate = [&](const StageParts& p) {
    const AnalysisOutcome o = AnalyseStage(r.Kind, r.Form, p);
    // Sets the analysis marks invalid are dropped, never ranked.
    if (!o.Valid) return;
    const double f = std::fabs(Rel(o.Result.Fo, r.Fo));
    const double q = std::fabs(Rel(o.Result.Q, r.Q));
    // Only the gain form rates H; the test compares ErrorSum exactly, so the order of the
    // additions counts.
    if (r.Form == StageForm::Gain) {
      const double h = std::fabs(Rel(o.Result.H, r.H));
      all.push_back({p, o.Result, std::max(std::max(f, q), h), (f + q) + h});
    } else {
      all.push_back({p, o.Result, std::max(f, q), f + q});
    }
  };
  for (const auto& [r3, r4] : pairs) {
    // R1 equals R2 and C1 equals C2, so each pair gives only |rs| * |cs| sets.
    if (r.Form == StageForm::EqualComponents) {
      for (double rr : rs) {
        for (double c : cs) rate({rr, rr, r3, r4, c, c});
      }
      continue;
    }
    // Every combination: with 13 resistors and 7 capacitors that is 169 * 49 = 8281 sets for each
    // gain pair.
    for (double r1 : rs) {
      for (double r2 : rs) {
        for (double c1 : cs) {
          for (double c2 : cs) rate({r1, r2, r3, r4, c1, c2});
        }
      }
    }
  }
  // At most Top sets; partial_sort orders only the n best, which is all that is returned.
  const std::size_t n = std::min(all.size(), static_cast<std::size_t>(r.Top));
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), all.end(), Before);
  all.resize(n);
  return all;
}

void ExpectSameDouble(double a, double b, const char* what) {
  // NaN never equals NaN, so two unset parts count as the same.
  if (std::isnan(a) && std::isnan(b)) return;
  EXPECT_EQ(a, b) << what;
}

struct SearchCase {
  const char* name;
  FilterKind kind;
  StageForm form;
  double fo, q, h;
  bool onePairPerRatio;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchAgainstBruteForce : public testing::TestWithParam<SearchCase> {};

// E12 resistors from 1 k to 10 k and E6 capacitors from 1 n to 10 n: few enough to try them all.
TEST_P(SearchAgainstBruteForce, FindsTheSameBestSetsInTheSameOrder) {
  const SearchCase& c = GetParam();
  PartSearchRequest r;
  r.Kind = c.kind;
  r.Form = c.form;
  r.Fo = c.fo;
  r.Q = c.q;
  r.H = c.h;
  r.ESeriesR = 12;
  r.ESeriesC = 6;
  r.ReferenceZ = 3.3e3;
  r.RMin = 1e3;
  r.RMax = 10e3;
  r.CMin = 1e-9;
  r.CMax = 10e-9;
  // Small ranges keep BruteForce feasible, and every case runs both halves of the ratio rule
  // through the flag.
  r.OneGainPairPerRatio = c.onePairPerRatio;
  // These lists hold the same values, ends included, as the RMin to RMax and CMin to CMax ranges
  // of the request.
  const std::vector<Rated> expected = BruteForce(r, Decade(kE12, 3, 4), Decade(kE6, -9, -8));
  const PartSearchResult got = SearchPartSets(r);
  ASSERT_FALSE(got.Problem.has_value());
  ASSERT_EQ(got.Sets.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("rank " + std::to_string(i));
    const PartSet& s = got.Sets[i];
    ExpectSameDouble(s.Parts.R1, expected[i].parts.R1, "R1");
    ExpectSameDouble(s.Parts.R2, expected[i].parts.R2, "R2");
    ExpectSameDouble(s.Parts.R3, expected[i].parts.R3, "R3");
    ExpectSameDouble(s.Parts.R4, expected[i].parts.R4, "R4");
    ExpectSameDouble(s.Parts.C1, expected[i].parts.C1, "C1");
    ExpectSameDouble(s.Parts.C2, expected[i].parts.C2, "C2");
    // Exact equality: the search must produce the very doubles of AnalyseStage, not values that
    // are merely close.
    EXPECT_EQ(s.Result.Fo, expected[i].result.Fo);
    EXPECT_EQ(s.Result.Q, expected[i].result.Q);
    EXPECT_EQ(s.Result.H, expected[i].result.H);
    EXPECT_EQ(s.Error, expected[i].error);
    EXPECT_EQ(s.ErrorSum, expected[i].sum);
    EXPECT_EQ(s.FoError, Rel(expected[i].result.Fo, r.Fo));
    EXPECT_EQ(s.QError, Rel(expected[i].result.Q, r.Q));
  }
}

constexpr FilterKind kLp = FilterKind::LowPass;
constexpr FilterKind kHp = FilterKind::HighPass;
constexpr StageForm kFollower = StageForm::Follower;
constexpr StageForm kGain = StageForm::Gain;
constexpr StageForm kEqual = StageForm::EqualComponents;

INSTANTIATE_TEST_SUITE_P(
    Requests, SearchAgainstBruteForce,
    testing::Values(SearchCase{"lpf_follower_butterworth", kLp, kFollower, 10e3, 0.7071, 1, true},
                    SearchCase{"lpf_follower_low_q", kLp, kFollower, 22e3, 0.3, 1, true},
                    SearchCase{"hpf_follower_bessel", kHp, kFollower, 15e3, 0.5773, 1, true},
                    SearchCase{"hpf_follower_high_q", kHp, kFollower, 6e3, 1.7, 1, true},
                    SearchCase{"lpf_gain", kLp, kGain, 12e3, 1.3, 2.2, true},
                    SearchCase{"hpf_gain_every_pair", kHp, kGain, 9e3, 0.9, 1.6, false},
                    SearchCase{"hpf_gain_high_q", kHp, kGain, 30e3, 8, 3.5, true},
                    SearchCase{"lpf_equal", kLp, kEqual, 20e3, 0.7071, 1, true},
                    SearchCase{"hpf_equal_high_q", kHp, kEqual, 8e3, 5, 1, true},
                    // Just out of reach of the parts (the highest fo they give is 159 kHz, the
                    // lowest 1.59 kHz), yet within the reach factor.
                    SearchCase{"lpf_follower_out_of_reach", kLp, kFollower, 170e3, 0.45, 1, true},
                    SearchCase{"hpf_gain_below_reach", kHp, kGain, 1.5e3, 0.7, 2, true},
                    SearchCase{"lpf_equal_below_reach", kLp, kEqual, 1.5e3, 2, 1, true}),
    [](const testing::TestParamInfo<SearchCase>& p) { return std::string(p.param.name); });

TEST(PartSearch, RejectsRequestsItCannotSearch) {
  // Starts each request from the defaults with the gain form, so that H is checked too, and
  // applies one change.
  const auto problem = [](auto change) {
    PartSearchRequest r;
    r.Form = StageForm::Gain;
    change(r);
    return SearchPartSets(r).Problem;
  };
  EXPECT_EQ(problem([](PartSearchRequest&) {}), std::nullopt);
  EXPECT_EQ(problem([](PartSearchRequest& r) { r.Fo = 0; }), PartSearchProblem::InvalidTarget);
  EXPECT_EQ(problem([](PartSearchRequest& r) { r.Q = kNoValue; }),
            PartSearchProblem::InvalidTarget);
  // An H of 1 is refused for the gain form, unlike the follower case below.
  EXPECT_EQ(problem([](PartSearchRequest& r) { r.H = 1; }), PartSearchProblem::InvalidTarget);
  EXPECT_EQ(problem([](PartSearchRequest& r) { r.Top = 0; }), PartSearchProblem::InvalidTarget);
  EXPECT_EQ(problem([](PartSearchRequest& r) { r.ESeriesR = 0; }),
            PartSearchProblem::InvalidSeries);
  // 10 is not one of the accepted series numbers.
  EXPECT_EQ(problem([](PartSearchRequest& r) { r.ESeriesC = 10; }),
            PartSearchProblem::InvalidSeries);
  EXPECT_EQ(problem([](PartSearchRequest& r) { r.ReferenceZ = -1; }),
            PartSearchProblem::InvalidRange);
  EXPECT_EQ(problem([](PartSearchRequest& r) {
              r.CMin = 1.3e-9;
              r.CMax = 1.45e-9;
            }),
            PartSearchProblem::InvalidRange);
  // A follower ignores H, however it is set.
  EXPECT_EQ(problem([](PartSearchRequest& r) {
              r.Form = StageForm::Follower;
              r.H = kNoValue;
            }),
            std::nullopt);
}

// Ranges that hold fewer sets than asked for give every set there is, best first.
TEST(PartSearch, GivesEverySetWhenTheRangesHoldFewerThanAskedFor) {
  PartSearchRequest r;
  r.ESeriesR = 12;
  r.ESeriesC = 6;
  r.RMin = 4.7e3;
  r.RMax = 5.6e3;
  r.CMin = 10e-9;
  r.CMax = 15e-9;
  r.Fo = 2e3;  // within the fo (1.89 kHz to 3.39 kHz) and Q (up to 0.61) these parts give
  r.Q = 0.6;
  r.Top = 100;
  const PartSearchResult got = SearchPartSets(r);
  // 2 to the fourth: E12 gives 4.7k and 5.6k, E6 gives 10n and 15n, and no gain pairs multiply the
  // count.
  ASSERT_EQ(got.Sets.size(), 16u);  // two values for each of R1, R2, C1, C2
  // Ranking uses RanksBefore, the same order the search applies when it cuts to Top.
  EXPECT_TRUE(std::is_sorted(got.Sets.begin(), got.Sets.end(), RanksBefore));
  // The default resistor range: one decade either side of the reference impedance.
  r = PartSearchRequest{};
  r.ReferenceZ = 4.7e3;
  for (const PartSet& s : SearchPartSets(r).Sets) {
    for (const double x : {s.Parts.R1, s.Parts.R2}) {
      // 470 and 47k are 4.7k divided and multiplied by ten.
      EXPECT_GE(x, 470.0);
      EXPECT_LE(x, 47e3);
    }
  }
}

// A search asked to stop gives no sets and says so; a flag that stays down changes nothing.
TEST(PartSearch, StopsWhenAsked) {
  PartSearchRequest r;
  r.Form = StageForm::Gain;
  r.ESeriesR = 192;
  r.ESeriesC = 192;
  r.Top = 100;
  // The flag is already up when the search starts, so even this large E192 gain request returns at
  // once.
  std::atomic<bool> stop{true};
  const PartSearchResult stopped = SearchPartSets(r, &stop);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_FALSE(stopped.Problem);
  EXPECT_TRUE(stopped.Sets.empty());

  r.ESeriesR = 24;
  r.ESeriesC = 12;
  r.Top = 5;
  // With the flag down the smaller search must match one made with no flag at all, set by set.
  stop = false;
  const PartSearchResult whole = SearchPartSets(r, &stop);
  EXPECT_FALSE(whole.Stopped);
  const PartSearchResult unasked = SearchPartSets(r);
  ASSERT_EQ(whole.Sets.size(), 5u);
  ASSERT_EQ(unasked.Sets.size(), 5u);
  for (std::size_t i = 0; i < whole.Sets.size(); ++i) {
    EXPECT_EQ(whole.Sets[i].Parts.R1, unasked.Sets[i].Parts.R1);
    EXPECT_EQ(whole.Sets[i].Parts.C2, unasked.Sets[i].Parts.C2);
    EXPECT_EQ(whole.Sets[i].Error, unasked.Sets[i].Error);
  }
}

// Ranges past the parts that exist, and targets that no set within the ranges comes near, are
// refused before any search: such requests used to run for minutes with growing memory.
TEST(PartSearch, RefusesRangesBeyondThePartsAndTargetsOutOfReach) {
  struct Case {
    const char* name;
    void (*change)(PartSearchRequest&);
    std::optional<PartSearchProblem> problem;
  };
  const Case cases[] = {
      {"default request", [](PartSearchRequest&) {}, std::nullopt},
      {"every part that exists, E192",
       [](PartSearchRequest& r) {
         // The full limits of the parts that exist are accepted, even with the finest series.
         r.ESeriesR = r.ESeriesC = 192;
         r.RMin = kLeastResistorOhm;
         r.RMax = kMostResistorOhm;
         r.CMin = kLeastCapacitorF;
         r.CMax = kMostCapacitorF;
       },
       std::nullopt},
      {"resistors below 0.1 ohm", [](PartSearchRequest& r) { r.RMin = 0.05; },
       PartSearchProblem::RangeBeyondParts},
      {"resistors above 1 Gohm", [](PartSearchRequest& r) { r.RMax = 2e9; },
       PartSearchProblem::RangeBeyondParts},
      {"capacitors below 0.1 pF", [](PartSearchRequest& r) { r.CMin = 1e-14; },
       PartSearchProblem::RangeBeyondParts},
      {"capacitors above 1 F", [](PartSearchRequest& r) { r.CMax = 10; },
       PartSearchProblem::RangeBeyondParts},
      {"whole double range",
       [](PartSearchRequest& r) {
         r.RMin = r.CMin = 1e-300;
         r.RMax = r.CMax = 1e300;
       },
       PartSearchProblem::RangeBeyondParts},
      {"fo far above", [](PartSearchRequest& r) { r.Fo = 1e20; }, PartSearchProblem::OutOfReach},
      {"fo far below", [](PartSearchRequest& r) { r.Fo = 1e-3; }, PartSearchProblem::OutOfReach},
      {"follower Q far above", [](PartSearchRequest& r) { r.Q = 1e7; },
       PartSearchProblem::OutOfReach},
      {"high-pass follower Q far below",
       [](PartSearchRequest& r) {
         r.Kind = FilterKind::HighPass;
         r.Q = 1e-6;  // the least these ranges give is 3e-5
       },
       PartSearchProblem::OutOfReach},
      {"gain H far above",
       [](PartSearchRequest& r) {
         r.Form = StageForm::Gain;
         r.H = 1e6;
       },
       PartSearchProblem::OutOfReach},
      {"gain H just within reach",
       [](PartSearchRequest& r) {
         r.Form = StageForm::Gain;
         // With R4 / R3 up to 100 the gain reaches 101; an H 1.05 times above that is still
         // accepted, the margin the reach check allows.
         r.H = 101 * 1.05;  // R4/R3 reaches 100 with the default ranges
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartSearchRequest r;
    c.change(r);
    // The check alone must name the problem; the search is run only for refused requests and must
    // report the same problem.
    EXPECT_EQ(CheckPartSearchRequest(r), c.problem);
    if (c.problem) {
      EXPECT_EQ(SearchPartSets(r).Problem, c.problem);
    }
  }
}

}  // namespace
