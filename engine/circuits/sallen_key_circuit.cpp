/*
 * Adapts the main window's Sallen-Key design, analysis, transfer, part search and SPICE functions
 * to StageCircuit for one StageForm fixed at construction. The response comes with each call and
 * is mapped to a FilterKind by KindOf, which treats any response other than high-pass, BandPass
 * included, as low-pass. Design fills a DesignRequest; Analyse, the transfer, the decks and the
 * search pass form_ along with the parts. Outcomes that carry a ProblemId become a StageProblem
 * through StageProblemOf, and warnings become messages that leave the design standing.
 */
#include "engine/circuits/sallen_key_circuit.h"

#include <array>

#include "engine/calculator/stage_analysis.h"
#include "engine/calculator/stage_design.h"
#include "engine/response/spice_netlist.h"

namespace {

// These six entries cover both gain forms; R3 and R4 are the gain network that the follower drops.
constexpr std::array<CircuitPart, 6> kLowPassParts{{
    {"R1", &StageParts::R1, false, "入力→A"},
    {"R2", &StageParts::R2, false, "A→B"},
    {"R3", &StageParts::R3, false, "反転入力→GND"},
    {"R4", &StageParts::R4, false, "出力→反転入力"},
    {"C1", &StageParts::C1, true, "A→出力"},
    {"C2", &StageParts::C2, true, "B→GND"},
}};

constexpr std::array<CircuitPart, 6> kHighPassParts{{
    {"R1", &StageParts::R1, false, "A→出力"},
    {"R2", &StageParts::R2, false, "B→GND"},
    {"R3", &StageParts::R3, false, "反転入力→GND"},
    {"R4", &StageParts::R4, false, "出力→反転入力"},
    {"C1", &StageParts::C1, true, "入力→A"},
    {"C2", &StageParts::C2, true, "A→B"},
}};

// The follower's parts: R1, R2, then C1, C2 of the lists above.
constexpr std::array<CircuitPart, 4> FollowerParts(const std::array<CircuitPart, 6>& all) {
  // Indices 0, 1, 4 and 5 pick R1, R2, C1 and C2, skipping R3 and R4 at indices 2 and 3.
  // Reordering the six-part lists would silently change the follower's parts.
  return {all[0], all[1], all[4], all[5]};
}
// Both follower lists are built at compile time, so the spans returned by Parts point at static
// storage.
constexpr std::array<CircuitPart, 4> kLowPassFollowerParts = FollowerParts(kLowPassParts);
constexpr std::array<CircuitPart, 4> kHighPassFollowerParts = FollowerParts(kHighPassParts);

}  // namespace

std::string_view SallenKeyCircuit::Form() const {
  switch (form_) {
    case StageForm::Follower:
      return "follower";
    case StageForm::Gain:
      return "gain";
    case StageForm::EqualComponents:
      break;
  }
  // EqualComponents and any value outside the enum give "equal".
  return "equal";
}

std::string SallenKeyCircuit::Title(StageResponse response) const {
  // Any response other than HighPass, BandPass included, is titled "LPF".
  std::string title = response == StageResponse::HighPass ? "HPF" : "LPF";
  switch (form_) {
    case StageForm::Follower:
      return title + " (ボルテージフォロワ)";
    case StageForm::Gain:
      return title + " (ゲイン R3/R4)";
    case StageForm::EqualComponents:
      break;
  }
  return title + " (R1=R2, C1=C2)";
}

std::span<const CircuitPart> SallenKeyCircuit::Parts(StageResponse response) const {
  const bool highPass = response == StageResponse::HighPass;
  // Only the follower has four parts; the gain and equal-component forms both list all six.
  if (form_ == StageForm::Follower) {
    return highPass ? std::span<const CircuitPart>(kHighPassFollowerParts)
                    : std::span<const CircuitPart>(kLowPassFollowerParts);
  }
  return highPass ? std::span<const CircuitPart>(kHighPassParts)
                  : std::span<const CircuitPart>(kLowPassParts);
}

CircuitDesign SallenKeyCircuit::Design(StageResponse response, const TransferParameters& target,
                                       const DesignBasis& basis) const {
  DesignRequest request;
  request.Kind = KindOf(response);
  request.Fo = target.Fo;
  request.Q = target.Q;
  // Only the gain form passes the target's H. The follower and equal forms ask for 1.0, and the
  // equal form's real gain comes out of the design from Q.
  request.H = form_ == StageForm::Gain ? target.H : 1.0;
  request.ReferenceZ = basis.ReferenceZ;
  request.ESeriesR = basis.ESeriesR;
  request.ESeriesC = basis.ESeriesC;
  request.EqualComponents = form_ == StageForm::EqualComponents;
  const DesignOutcome outcome = DesignStage(request);
  CircuitDesign design;
  // The target records outcome.H rather than the requested H, so the equal form reports the gain
  // its Q forces. It is set before the problem check, so a failed design still reports it.
  design.Target = {target.Fo, target.Q, outcome.H};
  if (outcome.Problem) {
    design.Problem = StageProblemOf(*outcome.Problem);
    return design;
  }
  // Warnings are turned into messages but do not stop the design; Inverting stays false for these
  // stages.
  for (const ProblemId warning : outcome.Warnings)
    design.Warnings.push_back(ProblemMessage(warning));
  design.Parts = outcome.Parts;
  design.Unrounded = outcome.Unrounded;
  design.Result = outcome.Result;
  return design;
}

CircuitAnalysis SallenKeyCircuit::Analyse(StageResponse response, const StageParts& parts) const {
  // form_ tells the analysis which parts belong to the stage, for example the follower's gain of 1
  // without R3 and R4.
  const AnalysisOutcome outcome = AnalyseStage(KindOf(response), form_, parts);
  CircuitAnalysis analysis;
  if (outcome.Problem) {
    analysis.Problem = StageProblemOf(*outcome.Problem);
    return analysis;
  }
  analysis.Result = outcome.Result;
  return analysis;
}

bool SallenKeyCircuit::AppendTransfer(StageResponse response, const StageParts& parts,
                                      const OpAmpModel& opAmp,
                                      std::vector<StageTransfer>& factors) const {
  const std::optional<StageTransfer> t =
      StageTransferFromParts(KindOf(response), form_, parts, opAmp);
  // When no transfer comes back, factors is left as it was, and the caller sees false.
  if (!t) return false;
  factors.push_back(*t);
  return true;
}

std::string SallenKeyCircuit::SpiceLines(StageResponse response, const StageParts& parts,
                                         const OpAmpModel& opAmp, const std::string& suffix,
                                         const std::string& in, const std::string& out) const {
  // The 2 passed here is this stage's order.
  return SpiceStageLines(KindOf(response), 2, form_, parts, opAmp, suffix, in, out);
}

std::optional<std::string> SallenKeyCircuit::SpiceDeck(StageResponse response,
                                                       const StageParts& parts,
                                                       const OpAmpModel& opAmp) const {
  return SpiceNetlist(KindOf(response), form_, parts, opAmp);
}

namespace {

PartSearchRequest SearchRequest(FilterKind kind, StageForm form, const CircuitSearchRequest& r) {
  // PartSearchFor builds the request from the kind, form, target, series and reference impedance.
  // The caller's ranges and Top then replace whatever it set.
  PartSearchRequest s = PartSearchFor(kind, form, r.Target, r.ESeriesR, r.ESeriesC, r.ReferenceZ);
  s.RMin = r.RMin;
  s.RMax = r.RMax;
  s.CMin = r.CMin;
  s.CMax = r.CMax;
  s.Top = r.Top;
  return s;
}

CircuitPartSet FromPartSet(const PartSet& set) {
  // PartSet already holds StageParts, so no conversion of the parts is needed.
  return {set.Parts, set.Result, set.FoError, set.QError, set.HError, set.Error, set.ErrorSum};
}

}  // namespace

CircuitSearch SallenKeyCircuit::SearchParts(StageResponse response,
                                            const CircuitSearchRequest& request,
                                            const std::atomic<bool>* stop) const {
  const PartSearchResult found =
      SearchPartSets(SearchRequest(KindOf(response), form_, request), stop);
  CircuitSearch out;
  out.Problem = found.Problem;
  if (found.Problem) out.Message = PartSearchProblemMessage(*found.Problem);
  out.Stopped = found.Stopped;
  // The sets are copied in turn, which keeps the best-first order.
  for (const PartSet& set : found.Sets) out.Sets.push_back(FromPartSet(set));
  return out;
}

CircuitPartSet SallenKeyCircuit::RateParts(StageResponse response,
                                           const CircuitSearchRequest& request,
                                           const StageParts& parts) const {
  // The set is rated against the same request the search would build.
  return FromPartSet(RatePartSet(SearchRequest(KindOf(response), form_, request), parts));
}
