#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/stage/filter_types.h"

// The search for the sets of E-series parts whose analysed fo, Q and H come closest to a request.
//
// Error of a set: the largest of |fo/fo' - 1|, |Q/Q' - 1| and, in the gain form, |H/H' - 1|
// (primed: requested). The equal-component form has no H of its own to meet: its gain follows
// from its Q (H = 3 - 1/Q), so its H is shown but not counted. Sets are ranked by that error, then
// by the sum of the same relative errors, then by their parts in the order R1, R2, R3, R4, C1, C2
// (smaller first), which makes the order total. The search is exact: no set within the ranges
// that is missing from the result ranks before the last one returned.

// What to search for. The names are those of the command line's JSON.
struct PartSearchRequest {
  FilterKind Kind = FilterKind::LowPass;
  StageForm Form = StageForm::Follower;
  double Fo = 1e3;
  double Q = 0.7071;
  double H = 2.0;  // the gain form's target; the other forms ignore it
  std::int32_t ESeriesR = 24;
  std::int32_t ESeriesC = 12;
  double ReferenceZ = 10e3;
  // The ranges the parts are taken from, both ends included. NaN resistor bounds mean one decade
  // either side of ReferenceZ.
  double RMin = kNoValue;
  double RMax = kNoValue;
  double CMin = 1e-12;
  double CMax = 10e-6;
  std::int32_t Top = 10;  // how many sets to return
  // Sets that differ only in R3 and R4 of the same ratio R4/R3 have the same fo, Q and H; keep
  // only the one whose R3 lies closest to ReferenceZ on a log scale (the smaller R3 of two as
  // close). Off: every such pair counts as a set of its own.
  bool OneGainPairPerRatio = true;
};

// The search for a stage's target: its kind, form, fo, Q and H, with the E-series and the
// reference impedance of its design; the other fields at their defaults.
PartSearchRequest PartSearchFor(FilterKind kind, StageForm form, const TransferParameters& target,
                                std::int32_t eSeriesR, std::int32_t eSeriesC, double referenceZ);

// One set and what the analysis (AnalyseStage) gives for it.
struct PartSet {
  StageParts Parts;  // a follower's R3 and R4 are NaN
  TransferParameters Result;
  // Signed relative errors (value - requested) / requested. HError is NaN outside the gain form.
  double FoError = kNoValue;
  double QError = kNoValue;
  double HError = kNoValue;
  double Error = kNoValue;     // the largest |error| that counts
  double ErrorSum = kNoValue;  // the sum of the |errors| that count, fo, Q, H in that order
};

// The parts that exist: the ranges a search may take its values from.
inline constexpr double kLeastResistorOhm = 0.1;
inline constexpr double kMostResistorOhm = 1e9;
inline constexpr double kLeastCapacitorF = 0.1e-12;
inline constexpr double kMostCapacitorF = 1;

// How far beyond what the ranges can give a target may lie and still be searched for: a factor
// of 1.1 (10 %) past the reachable fo, Q (followers) or H (gain form).
inline constexpr double kReachFactor = 1.1;

enum class PartSearchProblem {
  InvalidTarget,     // fo or Q not a positive number, a gain form's H not above 1, Top below 1
  InvalidSeries,     // a series number that is not one of 3, 6, ..., 192
  InvalidRange,      // a range that is empty or holds no series value, or a bad reference impedance
  RangeBeyondParts,  // a range reaching past the parts that exist (kLeast…, kMost…)
  OutOfReach,        // no set within the ranges comes near the target fo, Q or H
};

struct PartSearchResult {
  std::optional<PartSearchProblem> Problem;
  std::vector<PartSet> Sets;  // best first; fewer than Top when the ranges hold fewer sets
  bool Stopped = false;       // asked to stop before it ended: no sets
};

// A search asked to stop through `stop` (looked at before each pair of capacitors) ends early
// with Stopped set and no sets.
PartSearchResult SearchPartSets(const PartSearchRequest& request,
                                const std::atomic<bool>* stop = nullptr);

// The message of a problem, as the user sees it.
std::u16string_view PartSearchProblemMessage(PartSearchProblem problem);

// The checks SearchPartSets makes before it searches, in its order; the first that fails.
std::optional<PartSearchProblem> CheckPartSearchRequest(const PartSearchRequest& request);

// The set as the search rates it: analysed with AnalyseStage, errors against the request. Error
// is NaN when the parts give no valid stage.
PartSet RatePartSet(const PartSearchRequest& request, const StageParts& parts);

// The ranking: whether a comes before b.
bool RanksBefore(const PartSet& a, const PartSet& b);
