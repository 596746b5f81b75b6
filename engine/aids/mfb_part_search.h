#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/aids/part_search.h"
#include "engine/stage/filter_types.h"
#include "engine/stage/mfb_stage.h"

// The search for the sets of E-series parts of a multiple-feedback stage whose analysed fo, Q and
// |H| come closest to a request: the counterpart of SearchPartSets for the circuits of
// mfb_stage.h.
//
// Error of a set: the largest of |fo/fo' - 1|, |Q/Q' - 1| and |H/H' - 1| (primed: requested; H
// is the pass-band gain |H| that AnalyseMfbStage gives, set by ratios of parts in every
// response, so it always counts). Sets are ranked by that error, then by the sum of the same
// relative errors, then by their parts in the order R1, R2, R3, C1, C2, C3 (smaller first; the
// part a response lacks is NaN in every set), which makes the order total. The search is exact:
// no set within the ranges that is missing from the result ranks before the last one returned.
//
// The low-pass only takes capacitor pairs with C2/C1 >= 4·Q'·Q'·(1 + H'), computed as written
// (c2 / c1 >= 4 * q * q * (1 + h)) from the requested Q and H: the margin DesignMfbStage keeps,
// which leaves the stage's Q reachable with room for rounded resistors.

// What to search for.
struct MfbPartSearchRequest {
  MfbResponse Response = MfbResponse::LowPass;
  double Fo = 1e3;
  double Q = 0.7071;
  double H = 1.0;  // |H|: the gain at DC, at high frequency or at fo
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
};

// The search for a stage's target with the E-series and the reference impedance of its design;
// the other fields at their defaults.
MfbPartSearchRequest MfbPartSearchFor(MfbResponse response, const TransferParameters& target,
                                      std::int32_t eSeriesR, std::int32_t eSeriesC,
                                      double referenceZ);

// One set and what AnalyseMfbStage gives for it.
struct MfbPartSet {
  MfbParts Parts;  // the part the response lacks is NaN
  TransferParameters Result;
  // Signed relative errors (value - requested) / requested.
  double FoError = kNoValue;
  double QError = kNoValue;
  double HError = kNoValue;
  double Error = kNoValue;     // the largest |error|
  double ErrorSum = kNoValue;  // |fo error| + |Q error| + |H error|, in that order
};

struct MfbPartSearchResult {
  std::optional<PartSearchProblem> Problem;
  std::vector<MfbPartSet> Sets;  // best first; fewer than Top when the ranges hold fewer sets
  bool Stopped = false;          // asked to stop before it ended: no sets
};

// A search asked to stop through `stop` (looked at before each choice of capacitors) ends early
// with Stopped set and no sets.
MfbPartSearchResult SearchMfbPartSets(const MfbPartSearchRequest& request,
                                      const std::atomic<bool>* stop = nullptr);

// The checks SearchMfbPartSets makes before it searches, in its order; the first that fails.
//   InvalidTarget: fo, Q or H not a positive finite number, a band-pass H not below 2Q², Top
//     below 1;
//   InvalidSeries, InvalidRange, RangeBeyondParts: as for SearchPartSets;
//   OutOfReach: no capacitor pair meets the low-pass margin, or fo, Q or H lies beyond what the
//     ranges give by more than kReachFactor (the high-pass's Q beyond what the ranges give with
//     an H within that factor of the target's).
std::optional<PartSearchProblem> CheckMfbPartSearchRequest(const MfbPartSearchRequest& request);

// The message of a problem of this search, as the user sees it.
std::u16string_view MfbPartSearchProblemMessage(PartSearchProblem problem);

// The set as the search rates it: analysed with AnalyseMfbStage, errors against the request.
// Error is NaN when the parts give no valid stage.
MfbPartSet RateMfbPartSet(const MfbPartSearchRequest& request, const MfbParts& parts);

// The ranking: whether a comes before b. A set without a valid stage ranks last.
bool MfbRanksBefore(const MfbPartSet& a, const MfbPartSet& b);
