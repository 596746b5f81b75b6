/*
 * Adapts the multiple-feedback stage functions to the StageCircuit interface for one MfbResponse
 * fixed at construction. Each override turns StageParts into MfbParts with ToMfbParts, calls the
 * matching mfb_stage, netlist or part-search function with response_, and turns the result back
 * with FromMfbParts or FromPartSet. MfbProblem codes become user messages through MfbStageProblem.
 * Every override except Realises ignores its StageResponse argument and goes by response_. Title,
 * Realises and Parts switch on response_ and fall through to the low-pass case for LowPass or any
 * other value.
 */
#include "engine/circuits/mfb_circuit.h"

#include <array>
#include <cmath>

#include "engine/aids/mfb_part_search.h"
#include "engine/response/mfb_netlist.h"

namespace {

// The order here is the order tables and decks list the parts. Each member pointer tells where the
// value sits in StageParts, and the flag marks the capacitors that LargestCapacitor looks at. The
// low-pass stage uses three resistors and two capacitors, so C3 has no entry.
constexpr std::array<CircuitPart, 5> kLowPassParts{{
    {"R1", &StageParts::R1, false, "入力→X"},
    {"R2", &StageParts::R2, false, "X→出力"},
    {"R3", &StageParts::R3, false, "X→反転入力"},
    {"C1", &StageParts::C1, true, "反転入力→出力"},
    {"C2", &StageParts::C2, true, "X→GND"},
}};

// The high-pass stage swaps the counts: two resistors and three capacitors, with no R3. That is
// why MfbStageProblem names R1, R2, C1, C2 and C3 for a missing high-pass part.
constexpr std::array<CircuitPart, 5> kHighPassParts{{
    {"R1", &StageParts::R1, false, "X→GND"},
    {"R2", &StageParts::R2, false, "出力→反転入力"},
    {"C1", &StageParts::C1, true, "入力→X"},
    {"C2", &StageParts::C2, true, "X→反転入力"},
    {"C3", &StageParts::C3, true, "X→出力"},
}};

// The band-pass stage has the same part names as the low-pass one, only in other places, so both
// share the same missing-part message.
constexpr std::array<CircuitPart, 5> kBandPassParts{{
    {"R1", &StageParts::R1, false, "入力→X"},
    {"R2", &StageParts::R2, false, "X→GND"},
    {"R3", &StageParts::R3, false, "出力→反転入力"},
    {"C1", &StageParts::C1, true, "X→反転入力"},
    {"C2", &StageParts::C2, true, "X→出力"},
}};

}  // namespace

// Carries all six MFB fields, whether or not the response uses them; R4 has no counterpart here
// and is dropped.
MfbParts ToMfbParts(const StageParts& p) { return {p.R1, p.R2, p.R3, p.C1, p.C2, p.C3}; }

// Fields that MfbParts lacks, R4 among them, keep StageParts' defaults.
StageParts FromMfbParts(const MfbParts& p) {
  StageParts s;
  s.R1 = p.R1;
  s.R2 = p.R2;
  s.R3 = p.R3;
  s.C1 = p.C1;
  s.C2 = p.C2;
  s.C3 = p.C3;
  return s;
}

StageProblem MfbStageProblem(MfbProblem problem, MfbResponse response) {
  switch (problem) {
    case MfbProblem::MissingPart:
      // NoResult is false here: a missing part is incomplete input, not an unrealisable stage.
      return {response == MfbResponse::HighPass ? u"R1,R2,C1,C2,C3 に値をセットしてください"
                                                : u"R1,R2,R3,C1,C2 に値をセットしてください",
              false};
    case MfbProblem::TargetNotPositive:
      return StageProblemOf(ProblemId::NonPositiveParameter);
    case MfbProblem::GainTooHigh:
      // NoResult is true because the requested band-pass gain cannot be reached with these parts
      // at all.
      return {u"回路を実現できません\r\nBPF の中心ゲインは 2Q² 未満にしてください", true};
    case MfbProblem::NoRealSolution:
      return StageProblemOf(ProblemId::NotRealisable);
    // These codes, like any value outside the enum, fall through to the OutOfRange message below.
    case MfbProblem::None:
    case MfbProblem::PartNotPositive:
    case MfbProblem::NotComputable:
      break;
  }
  return StageProblemOf(ProblemId::OutOfRange);
}

std::string_view MfbCircuit::Form() const { return "mfb"; }

std::string MfbCircuit::Title(StageResponse) const {
  switch (response_) {
    case MfbResponse::HighPass:
      return "HPF (多重帰還)";
    case MfbResponse::BandPass:
      return "BPF (多重帰還)";
    case MfbResponse::LowPass:
      break;
  }
  return "LPF (多重帰還)";
}

bool MfbCircuit::Realises(StageResponse response) const {
  switch (response_) {
    case MfbResponse::HighPass:
      return response == StageResponse::HighPass;
    case MfbResponse::BandPass:
      return response == StageResponse::BandPass;
    case MfbResponse::LowPass:
      break;
  }
  return response == StageResponse::LowPass;
}

std::span<const CircuitPart> MfbCircuit::Parts(StageResponse) const {
  switch (response_) {
    case MfbResponse::HighPass:
      return kHighPassParts;
    case MfbResponse::BandPass:
      return kBandPassParts;
    case MfbResponse::LowPass:
      break;
  }
  return kLowPassParts;
}

CircuitDesign MfbCircuit::Design(StageResponse, const TransferParameters& target,
                                 const DesignBasis& basis) const {
  CircuitDesign design;
  // A NaN H means no gain was asked for, and the stage is designed for unity gain. For example {1
  // kHz, 0.707, NaN} becomes the target {1 kHz, 0.707, 1}. The target is stored before any check,
  // so a failed design still reports what it aimed at.
  const double h = std::isnan(target.H) ? 1.0 : target.H;
  design.Target = {target.Fo, target.Q, h};
  // fo, Q and the reference impedance are screened before DesignMfbStage runs. On failure the
  // function returns with Parts and Result left at their defaults.
  if (const auto problem = CheckDesignRequest(target.Fo, target.Q, basis.ReferenceZ)) {
    design.Problem = StageProblemOf(*problem);
    return design;
  }
  const MfbDesign d =
      DesignMfbStage(response_, design.Target, basis.ReferenceZ, basis.ESeriesR, basis.ESeriesC);
  if (!d.Valid()) {
    // The response is passed along so that a missing part is reported with this circuit's own part
    // list.
    design.Problem = MfbStageProblem(d.Problem, response_);
    return design;
  }
  design.Parts = FromMfbParts(d.Parts);
  design.Unrounded = FromMfbParts(d.Unrounded);
  design.Result = d.Result;
  design.Inverting = d.Inverting;
  return design;
}

CircuitAnalysis MfbCircuit::Analyse(StageResponse, const StageParts& parts) const {
  // The stage's own analysis decides validity; a part that is missing or not positive comes back
  // as an MfbProblem rather than a NaN result.
  const MfbAnalysis a = AnalyseMfbStage(response_, ToMfbParts(parts));
  CircuitAnalysis analysis;
  if (!a.Valid()) {
    analysis.Problem = MfbStageProblem(a.Problem, response_);
    return analysis;
  }
  analysis.Result = a.Result;
  analysis.Inverting = a.Inverting;
  return analysis;
}

bool MfbCircuit::AppendTransfer(StageResponse, const StageParts& parts, const OpAmpModel& opAmp,
                                std::vector<StageTransfer>& factors) const {
  const std::optional<StageTransfer> t = MfbStageTransfer(response_, ToMfbParts(parts), opAmp);
  // A factor that fails UsableFactor (time constant above 1e300 s, or a gain that is not finite)
  // is refused. In that case factors is left unchanged, as the interface requires.
  if (!t || !UsableFactor(*t)) return false;
  factors.push_back(*t);
  return true;
}

std::string MfbCircuit::SpiceLines(StageResponse, const StageParts& parts, const OpAmpModel& opAmp,
                                   const std::string& suffix, const std::string& in,
                                   const std::string& out) const {
  return MfbSpiceStageLines(response_, ToMfbParts(parts), opAmp, suffix, in, out);
}

std::optional<std::string> MfbCircuit::SpiceDeck(StageResponse, const StageParts& parts,
                                                 const OpAmpModel& opAmp) const {
  return MfbSpiceNetlist(response_, ToMfbParts(parts), opAmp);
}

namespace {

MfbPartSearchRequest SearchRequest(MfbResponse response, const CircuitSearchRequest& r) {
  // MfbPartSearchFor builds the request from the target, the series and the reference impedance.
  // The ranges and Top are then copied over from the caller, NaN resistor bounds included.
  MfbPartSearchRequest s =
      MfbPartSearchFor(response, r.Target, r.ESeriesR, r.ESeriesC, r.ReferenceZ);
  s.RMin = r.RMin;
  s.RMax = r.RMax;
  s.CMin = r.CMin;
  s.CMax = r.CMax;
  s.Top = r.Top;
  return s;
}

CircuitPartSet FromPartSet(const MfbPartSet& set) {
  // This positional initialisation must follow CircuitPartSet's member order: Parts, Result,
  // FoError, QError, HError, Error, ErrorSum.
  return {FromMfbParts(set.Parts),
          set.Result,
          set.FoError,
          set.QError,
          set.HError,
          set.Error,
          set.ErrorSum};
}

}  // namespace

CircuitSearch MfbCircuit::SearchParts(StageResponse, const CircuitSearchRequest& request,
                                      const std::atomic<bool>* stop) const {
  const MfbPartSearchResult found = SearchMfbPartSets(SearchRequest(response_, request), stop);
  CircuitSearch out;
  out.Problem = found.Problem;
  // Message is set only when there is a problem; otherwise it stays an empty view.
  if (found.Problem) out.Message = MfbPartSearchProblemMessage(*found.Problem);
  out.Stopped = found.Stopped;
  // The sets are converted in turn, so the search's best-first order is kept.
  for (const MfbPartSet& set : found.Sets) out.Sets.push_back(FromPartSet(set));
  return out;
}

CircuitPartSet MfbCircuit::RateParts(StageResponse, const CircuitSearchRequest& request,
                                     const StageParts& parts) const {
  // The set is rated against the same request the search would build, so its errors compare
  // directly with the searched sets.
  return FromPartSet(RateMfbPartSet(SearchRequest(response_, request), ToMfbParts(parts)));
}
