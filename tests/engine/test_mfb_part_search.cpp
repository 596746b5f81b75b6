// The multiple-feedback stage's part search against trying every set, rated by the stage's
// analysis; its refusals, its stop and its standing against the stage's own design.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/aids/mfb_part_search.h"
#include "engine/stage/mfb_stage.h"

namespace {

// Series values written out as decimal text and read with the C++ library, apart from the engine.
std::vector<double> Decades(const std::vector<std::string>& mantissas, int firstExponent,
                            int lastExponent) {
  // Each decade's values are parsed from mantissa text, so the expected series do not depend on
  // the engine's own tables. e runs from firstExponent to lastExponent - 1, then 10^lastExponent
  // closes the range. Example: Decades(kE6, 2, 4) gives 100 to 680, then 1000 to 6800, then 10000,
  // 13 values in all.
  std::vector<double> values;
  for (int e = firstExponent; e < lastExponent; ++e) {
    for (const auto& m : mantissas) values.push_back(std::stod(m + "e" + std::to_string(e)));
  }
  values.push_back(std::stod("1e" + std::to_string(lastExponent)));
  return values;
}

// With Decades(kE12, 3, 4) these give the 13 resistors from 1 k to 10 k used when eR is 12.
const std::vector<std::string> kE12 = {"1.0", "1.2", "1.5", "1.8", "2.2", "2.7",
                                       "3.3", "3.9", "4.7", "5.6", "6.8", "8.2"};
// Used for the resistors when eR is 6 and for every capacitor list.
const std::vector<std::string> kE6 = {"1.0", "1.5", "2.2", "3.3", "4.7", "6.8"};

// Signed relative error; its absolute value feeds the ranking, and the signed value is compared
// with the search's FoError, QError and HError.
double Rel(double value, double target) { return (value - target) / target; }

// A candidate set with its analysed result, its worst absolute relative error of fo, Q and H, and
// the sum of those three.
struct Rated {
  MfbParts parts;
  TransferParameters result;
  double error;
  double sum;
};

// Ranks by the smaller worst error, then the smaller sum, then the parts compared as an array. Two
// sets tie only with equal parts, so the brute-force order is fully determined and the search must
// reproduce it exactly.
bool Before(const Rated& a, const Rated& b) {
  if (a.error != b.error) return a.error < b.error;
  if (a.sum != b.sum) return a.sum < b.sum;
  // The part a response lacks is NaN in every set: compare it as 0.
  const auto key = [](const MfbParts& p) {
    // NaN compares false both ways and would break the strict weak ordering upper_bound relies on,
    // so the missing part is mapped to 0.
    const auto v = [](double x) { return std::isnan(x) ? 0.0 : x; };
    return std::array<double, 6>{p.R1, p.R2, v(p.R3), p.C1, p.C2, v(p.C3)};
  };
  return key(a.parts) < key(b.parts);
}

// Every set of the response from the two lists, analysed and rated; the best N, best first. The
// low-pass takes only the capacitor pairs that keep C2/C1 >= 4Q²(1 + H).
std::vector<Rated> BruteForce(const MfbPartSearchRequest& r, const std::vector<double>& rs,
                              const std::vector<double>& cs) {
  // best stays sorted by Before and never holds more than Top sets after each rating.
  const auto n = static_cast<std::size_t>(r.Top);
  std::vector<Rated> best;
  const auto rate = [&](const MfbParts& p) {
    const MfbAnalysis a = AnalyseMfbStage(r.Response, p);
    // Sets the analysis rejects are dropped unrated, so they never reach the expected list.
    if (!a.Valid()) return;
    const double f = std::fabs(Rel(a.Result.Fo, r.Fo));
    const double q = std::fabs(Rel(a.Result.Q, r.Q));
    const double h = std::fabs(Rel(a.Result.H, r.H));
    // The sum is grouped as (f + q) + h; this grouping fixes the rounding that the exact EXPECT_EQ
    // against ErrorSum checks.
    const Rated set{p, a.Result, std::max(std::max(f, q), h), (f + q) + h};
    // A full list rejects any set not strictly before its last entry, sparing the insert and pop.
    if (best.size() == n && !Before(set, best.back())) return;
    // upper_bound inserts after equal entries; pop_back then trims the list back to Top.
    best.insert(std::upper_bound(best.begin(), best.end(), set, Before), set);
    if (best.size() > n) best.pop_back();
  };
  for (double c1 : cs) {
    for (double c2 : cs) {
      // Skips low-pass pairs below the margin; the negated form also skips a NaN ratio. Example: Q
      // = 0.7071 and H = 1 give 4 · 0.5 · 2 = 2, so C2 must be at least 2·C1.
      if (r.Response == MfbResponse::LowPass && !(c2 / c1 >= 4 * r.Q * r.Q * (1 + r.H))) continue;
      for (double ra : rs) {
        for (double rb : rs) {
          // The high-pass set has R1, R2 and C1 to C3 with no R3. The low-pass and band-pass sets
          // have R1 to R3 and C1, C2 with no C3, matching the order of Before's key.
          if (r.Response == MfbResponse::HighPass) {
            for (double c3 : cs) rate({ra, rb, kNoValue, c1, c2, c3});
            continue;
          }
          for (double rc : rs) rate({ra, rb, rc, c1, c2, kNoValue});
        }
      }
    }
  }
  return best;
}

// Parts compared to the bit, or both NaN for the part the response lacks.
void ExpectSameDouble(double a, double b, const char* what) {
  if (std::isnan(a) && std::isnan(b)) return;
  EXPECT_EQ(a, b) << what;
}

struct SearchCase {
  const char* name;
  MfbResponse response;
  double fo, q, h;
  int eR;        // 12: E12 from 1 k to 10 k; 6: E6 from 100 to 10 k
  int cDecades;  // E6 capacitors over 1, 2 or 3 decades up to 10 n
  // The number of best sets asked for, when a case does not give one.
  int top = 10;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class MfbSearchAgainstBruteForce : public testing::TestWithParam<SearchCase> {};

TEST_P(MfbSearchAgainstBruteForce, FindsTheSameBestSetsInTheSameOrder) {
  const SearchCase& c = GetParam();
  MfbPartSearchRequest r;
  r.Response = c.response;
  r.Fo = c.fo;
  r.Q = c.q;
  r.H = c.h;
  r.ESeriesR = c.eR;
  r.ESeriesC = 6;
  r.ReferenceZ = 3.3e3;
  // Matches the resistor lists built below: 1 k to 10 k for E12, 100 to 10 k for E6.
  r.RMin = c.eR == 12 ? 1e3 : 100;
  r.RMax = 10e3;
  // One, two or three decades below the 10 nF maximum, as Decades(kE6, -8 - cDecades, -8) builds
  // them; cDecades = 2 gives 100 pF to 10 nF.
  r.CMin = c.cDecades == 1 ? 1e-9 : c.cDecades == 2 ? 100e-12 : 10e-12;
  r.CMax = 10e-9;
  r.Top = c.top;
  const std::vector<double> rs = c.eR == 12 ? Decades(kE12, 3, 4) : Decades(kE6, 2, 4);
  const std::vector<double> cs = Decades(kE6, -8 - c.cDecades, -8);
  const std::vector<Rated> expected = BruteForce(r, rs, cs);
  // The lists must hold at least Top valid sets, or the comparison would cover fewer ranks than
  // asked for.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.top));
  const MfbPartSearchResult got = SearchMfbPartSets(r);
  ASSERT_FALSE(got.Problem.has_value());
  // No stop flag is passed, so the search must run to its end.
  EXPECT_FALSE(got.Stopped);
  ASSERT_EQ(got.Sets.size(), expected.size());
  // Every rank must match exactly, including the order of ties that Before settles.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("rank " + std::to_string(i));
    const MfbPartSet& s = got.Sets[i];
    ExpectSameDouble(s.Parts.R1, expected[i].parts.R1, "R1");
    ExpectSameDouble(s.Parts.R2, expected[i].parts.R2, "R2");
    ExpectSameDouble(s.Parts.R3, expected[i].parts.R3, "R3");
    ExpectSameDouble(s.Parts.C1, expected[i].parts.C1, "C1");
    ExpectSameDouble(s.Parts.C2, expected[i].parts.C2, "C2");
    ExpectSameDouble(s.Parts.C3, expected[i].parts.C3, "C3");
    EXPECT_EQ(s.Result.Fo, expected[i].result.Fo);
    EXPECT_EQ(s.Result.Q, expected[i].result.Q);
    EXPECT_EQ(s.Result.H, expected[i].result.H);
    EXPECT_EQ(s.Error, expected[i].error);
    EXPECT_EQ(s.ErrorSum, expected[i].sum);
    // The search's per-target errors are the signed relative errors, unlike Error and ErrorSum,
    // which use absolute values.
    EXPECT_EQ(s.FoError, Rel(expected[i].result.Fo, r.Fo));
    EXPECT_EQ(s.QError, Rel(expected[i].result.Q, r.Q));
    EXPECT_EQ(s.HError, Rel(expected[i].result.H, r.H));
  }
}

constexpr MfbResponse kLp = MfbResponse::LowPass;
constexpr MfbResponse kHp = MfbResponse::HighPass;
constexpr MfbResponse kBp = MfbResponse::BandPass;

INSTANTIATE_TEST_SUITE_P(
    Requests, MfbSearchAgainstBruteForce,
    testing::Values(SearchCase{"lpf_butterworth", kLp, 15e3, 0.7071, 1, 12, 1},
                    SearchCase{"lpf_gain", kLp, 8e3, 0.6, 2.2, 12, 1},
                    SearchCase{"lpf_attenuating", kLp, 20e3, 0.9, 0.5, 12, 1},
                    // C2/C1 at least 128: capacitor pairs two decades or more apart.
                    SearchCase{"lpf_high_q", kLp, 50e3, 4, 1, 12, 3},
                    // Above the highest fo these parts give (73 kHz) yet within reach.
                    SearchCase{"lpf_fo_beyond_the_parts", kLp, 90e3, 0.7071, 1, 12, 1},
                    SearchCase{"hpf_butterworth", kHp, 15e3, 0.7071, 1, 12, 1},
                    SearchCase{"hpf_gain_top_60", kHp, 12e3, 0.5, 2.2, 12, 1, 60},
                    SearchCase{"hpf_attenuating_high_q", kHp, 4e3, 2.5, 0.33, 6, 2},
                    SearchCase{"bpf_q5", kBp, 30e3, 5, 2, 6, 1},
                    SearchCase{"bpf_q5_high_gain", kBp, 30e3, 5, 40, 6, 1},
                    SearchCase{"bpf_low_q_top_1", kBp, 20e3, 1, 1, 12, 1, 1},
                    SearchCase{"bpf_wide_capacitors", kBp, 50e3, 2, 3, 12, 2}),
    [](const testing::TestParamInfo<SearchCase>& p) { return std::string(p.param.name); });

// Ranges that hold fewer sets than asked for give every set there is, best first.
TEST(MfbPartSearch, GivesEverySetWhenTheRangesHoldFewerThanAskedFor) {
  for (const MfbResponse response : {kLp, kHp, kBp}) {
    MfbPartSearchRequest r;
    r.Response = response;
    r.Fo = 80e3;
    r.Q = 0.6;
    r.H = 0.5;
    r.ESeriesR = 3;
    r.ESeriesC = 3;
    r.RMin = 1e3;
    r.RMax = 2.2e3;
    r.CMin = 1e-9;
    r.CMax = 4.7e-9;
    r.Top = 1000;
    // Top = 1000 exceeds every count, so each valid set is kept. The low-pass margin is 4 · 0.36 ·
    // 1.5 = 2.16, and of the ratios 2.2, 4.7 and 2.14 only the first two pass. That gives 2 × 2³ =
    // 16 low-pass sets, 9 × 2² × 3 = 108 high-pass sets and 9 × 2³ = 72 band-pass sets, counts
    // that hold only if every set analyses as valid.
    const std::vector<Rated> expected = BruteForce(r, {1e3, 2.2e3}, {1e-9, 2.2e-9, 4.7e-9});
    // Two values of each resistor, three of each capacitor; the low-pass's C2/C1 at least 2.16
    // leaves two capacitor pairs.
    ASSERT_EQ(expected.size(), response == kLp ? 16u : response == kHp ? 108u : 72u);
    const MfbPartSearchResult got = SearchMfbPartSets(r);
    ASSERT_FALSE(got.Problem.has_value());
    ASSERT_EQ(got.Sets.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(got.Sets[i].Parts.R1, expected[i].parts.R1);
      EXPECT_EQ(got.Sets[i].Parts.C2, expected[i].parts.C2);
      EXPECT_EQ(got.Sets[i].Error, expected[i].error);
      EXPECT_EQ(got.Sets[i].ErrorSum, expected[i].sum);
    }
  }
}

// Every set of a default search meets the low-pass margin, and the best set meets the target at
// least as well as the stage's own rounded design, whose parts lie within the same ranges.
TEST(MfbPartSearch, BeatsTheRoundedDesignAndKeepsTheLowPassMargin) {
  struct Case {
    const char* name;
    MfbResponse response;
    double fo, q, h;
  };
  const Case cases[] = {
      {"lpf_butterworth", kLp, 1e3, 0.7071, 1}, {"lpf_high_q", kLp, 1e3, 2, 1},
      {"lpf_attenuating", kLp, 800, 0.54, 0.3}, {"hpf_butterworth", kHp, 1e3, 0.7071, 1},
      {"hpf_gain", kHp, 2e3, 0.6, 2},           {"bpf_q5", kBp, 1e3, 5, 2},
      {"bpf_low_q_unity", kBp, 10e3, 0.8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MfbPartSearchRequest r;
    r.Response = c.response;
    r.Fo = c.fo;
    r.Q = c.q;
    r.H = c.h;
    // Only the series are set; every resistor returned from the default ranges is checked below to
    // lie within 1 k to 100 k.
    r.ESeriesR = 96;
    r.ESeriesC = 24;
    const MfbPartSearchResult got = SearchMfbPartSets(r);
    ASSERT_FALSE(got.Problem.has_value());
    ASSERT_EQ(got.Sets.size(), 10u);
    // MfbRanksBefore is the search's own ordering, so sorted means best first.
    EXPECT_TRUE(std::is_sorted(got.Sets.begin(), got.Sets.end(), MfbRanksBefore));
    for (const MfbPartSet& s : got.Sets) {
      if (c.response == kLp) {
        // The same low-pass margin the brute force applies must hold for each set found.
        EXPECT_GE(s.Parts.C2 / s.Parts.C1, 4 * c.q * c.q * (1 + c.h));
      }
      for (const double x : {s.Parts.R1, s.Parts.R2, s.Parts.R3}) {
        EXPECT_TRUE(std::isnan(x) || (x >= 1e3 && x <= 100e3)) << x;
      }
    }

    // The design is rounded with the same reference impedance and series. Once its parts are
    // confirmed within the ranges, they form one of the sets the search weighs, so the search's
    // best error can be no worse.
    const MfbDesign d = DesignMfbStage(c.response, {c.fo, c.q, c.h}, r.ReferenceZ, 96, 24);
    ASSERT_TRUE(d.Valid());
    const MfbParts& p = d.Parts;
    for (const double x : {p.R1, p.R2, p.R3}) {
      ASSERT_TRUE(std::isnan(x) || (x >= 1e3 && x <= 100e3)) << x;
    }
    for (const double x : {p.C1, p.C2, p.C3}) {
      ASSERT_TRUE(std::isnan(x) || (x >= 1e-12 && x <= 10e-6)) << x;
    }
    const double designError =
        std::max({std::fabs(Rel(d.Result.Fo, c.fo)), std::fabs(Rel(d.Result.Q, c.q)),
                  std::fabs(Rel(d.Result.H, c.h))});
    EXPECT_LE(got.Sets.front().Error, designError);
  }
}

TEST(MfbPartSearch, RefusesRequestsItCannotSearch) {
  struct Case {
    const char* name;
    void (*change)(MfbPartSearchRequest&);
    std::optional<PartSearchProblem> problem;
  };
  const Case cases[] = {
      {"default request", [](MfbPartSearchRequest&) {}, std::nullopt},
      {"fo zero", [](MfbPartSearchRequest& r) { r.Fo = 0; }, PartSearchProblem::InvalidTarget},
      {"Q not a number", [](MfbPartSearchRequest& r) { r.Q = kNoValue; },
       PartSearchProblem::InvalidTarget},
      {"H negative", [](MfbPartSearchRequest& r) { r.H = -1; }, PartSearchProblem::InvalidTarget},
      {"H infinite", [](MfbPartSearchRequest& r) { r.H = INFINITY; },
       PartSearchProblem::InvalidTarget},
      {"no sets asked for", [](MfbPartSearchRequest& r) { r.Top = 0; },
       PartSearchProblem::InvalidTarget},
      {"band-pass H at 2Q²",
       [](MfbPartSearchRequest& r) {
         // The band-pass gain must stay below 2Q²: Q = 2 gives 8, so H = 8 is refused while the
         // next case's 7.9 is accepted.
         r.Response = kBp;
         r.Q = 2;
         r.H = 8;
       },
       PartSearchProblem::InvalidTarget},
      {"band-pass H just below 2Q²",
       [](MfbPartSearchRequest& r) {
         r.Response = kBp;
         r.Q = 2;
         r.H = 7.9;
       },
       std::nullopt},
      {"low-pass H of 2Q² is fine",
       [](MfbPartSearchRequest& r) {
         // The 2Q² bound is the band-pass's alone; a low-pass with Q = 1 and H = 2 is accepted.
         r.Q = 1;
         r.H = 2;
       },
       std::nullopt},
      {"resistor series 10", [](MfbPartSearchRequest& r) { r.ESeriesR = 10; },
       PartSearchProblem::InvalidSeries},
      {"capacitor series 0", [](MfbPartSearchRequest& r) { r.ESeriesC = 0; },
       PartSearchProblem::InvalidSeries},
      {"reference impedance negative", [](MfbPartSearchRequest& r) { r.ReferenceZ = -1; },
       PartSearchProblem::InvalidRange},
      {"capacitor range between series values",
       [](MfbPartSearchRequest& r) {
         r.CMin = 1.3e-9;
         r.CMax = 1.45e-9;
       },
       PartSearchProblem::InvalidRange},
      {"resistors below 0.1 ohm", [](MfbPartSearchRequest& r) { r.RMin = 0.05; },
       PartSearchProblem::RangeBeyondParts},
      {"capacitors above 1 F", [](MfbPartSearchRequest& r) { r.CMax = 10; },
       PartSearchProblem::RangeBeyondParts},
      {"fo far above", [](MfbPartSearchRequest& r) { r.Fo = 1e12; }, PartSearchProblem::OutOfReach},
      {"low-pass margin beyond the capacitors",
       [](MfbPartSearchRequest& r) {
         r.Q = 2;  // C2/C1 at least 32, the range gives 10
         r.CMin = 1e-9;
         r.CMax = 10e-9;
       },
       PartSearchProblem::OutOfReach},
      {"low-pass H far above", [](MfbPartSearchRequest& r) { r.H = 1e6; },
       PartSearchProblem::OutOfReach},
      {"high-pass H far above",
       [](MfbPartSearchRequest& r) {
         r.Response = kHp;
         r.H = 1e9;  // C1/C3 reaches 1e7
       },
       PartSearchProblem::OutOfReach},
      {"high-pass Q far above",
       [](MfbPartSearchRequest& r) {
         r.Response = kHp;
         r.Q = 100;
       },
       PartSearchProblem::OutOfReach},
      // With C1 = H·C3 the high-pass's Q is at most √(R2/R1)/(2√(1 + H)): 2.98 here for an H
      // within 10 % of 2.
      {"high-pass Q beyond what its H leaves",
       [](MfbPartSearchRequest& r) {
         r.Response = kHp;
         r.Q = 5;
         r.H = 2;
       },
       PartSearchProblem::OutOfReach},
      {"high-pass Q within what its H leaves",
       [](MfbPartSearchRequest& r) {
         r.Response = kHp;
         r.Q = 3;
         r.H = 2;
       },
       std::nullopt},
      {"band-pass Q far above",
       [](MfbPartSearchRequest& r) {
         r.Response = kBp;
         r.Q = 100;
       },
       PartSearchProblem::OutOfReach},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MfbPartSearchRequest r;
    // Each case changes the default request once; the check and the search must report the same
    // problem.
    c.change(r);
    EXPECT_EQ(CheckMfbPartSearchRequest(r), c.problem);
    const MfbPartSearchResult result = SearchMfbPartSets(r);
    EXPECT_EQ(result.Problem, c.problem);
    // A refused request returns no sets and has a message to show.
    if (c.problem) {
      EXPECT_TRUE(result.Sets.empty());
      EXPECT_FALSE(MfbPartSearchProblemMessage(*c.problem).empty());
    } else {
      // An accepted request from the default ranges fills the default ten sets.
      EXPECT_EQ(result.Sets.size(), 10u);
    }
  }
}

// A search asked to stop gives no sets and says so; a flag that stays down changes nothing.
TEST(MfbPartSearch, StopsWhenAsked) {
  for (const MfbResponse response : {kLp, kHp, kBp}) {
    MfbPartSearchRequest r;
    r.Response = response;
    r.Q = 2;
    r.ESeriesR = 192;
    r.ESeriesC = 48;
    // The flag is raised before the call, so the search gives no set and reports no problem, even
    // with the large E192 and E48 series.
    std::atomic<bool> stop{true};
    const MfbPartSearchResult stopped = SearchMfbPartSets(r, &stop);
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_FALSE(stopped.Problem);
    EXPECT_TRUE(stopped.Sets.empty());

    // Smaller series keep the two full runs short.
    r.ESeriesR = 24;
    r.ESeriesC = 12;
    stop = false;
    const MfbPartSearchResult whole = SearchMfbPartSets(r, &stop);
    const MfbPartSearchResult unasked = SearchMfbPartSets(r);
    EXPECT_FALSE(whole.Stopped);
    ASSERT_EQ(whole.Sets.size(), 10u);
    ASSERT_EQ(unasked.Sets.size(), 10u);
    for (std::size_t i = 0; i < whole.Sets.size(); ++i) {
      // Neither set ranks before the other, so a flag that stays down gives the same ranking as no
      // flag at all.
      EXPECT_FALSE(MfbRanksBefore(whole.Sets[i], unasked.Sets[i]));
      EXPECT_FALSE(MfbRanksBefore(unasked.Sets[i], whole.Sets[i]));
    }
  }
}

}  // namespace
