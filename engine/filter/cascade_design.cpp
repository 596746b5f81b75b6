/*
 * Turns a cascade request into designed stages. CascadeSections gives the prototype's section
 * targets and the request's own values are checked. Each section is then designed in order as a
 * first-order RC stage, a stage of the requested non-Sallen-Key circuit or a Sallen-Key stage, and
 * may then swap its rounded parts for the part search's best set. The first stage that cannot be
 * built ends the design with its index and no stages, and a stop request ends it with Stopped and
 * no stages. CascadeSign and AnyInverting read the Inverting flags that the circuit designs set.
 */
#include "engine/filter/cascade_design.h"

#include <cmath>
#include <cstddef>

#include "engine/aids/part_search.h"
#include "engine/calculator/stage_design.h"
#include "engine/circuits/stage_circuits.h"
#include "engine/filter/sections.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/numeric/series_values.h"
#include "engine/stage/first_order_stage.h"

namespace {

// Series 0 means no rounding, so it passes next to the standard E-series numbers.
bool SeriesOk(std::int32_t n) { return n == 0 || IsStandardESeries(n); }

bool WithinMagnitudes(double v) { return v >= kMinCascadeMagnitude && v <= kMaxCascadeMagnitude; }

// The first failing check is the one reported. The comparisons are negated so that NaN fails each
// of them: H = NaN fails H >= 1 and gives GainInvalid.
std::optional<CascadeProblem> CheckParts(const CascadeRequest& r) {
  if (!WithinMagnitudes(r.FcHz)) return CascadeProblem::CutoffOutOfRange;
  if (!(r.H >= 1 && std::isfinite(r.H))) return CascadeProblem::GainInvalid;
  if (!(r.H <= kMaxCascadeMagnitude)) return CascadeProblem::GainOutOfRange;
  if (!(r.ReferenceZ > 0 && std::isfinite(r.ReferenceZ))) return CascadeProblem::ReferenceInvalid;
  if (!WithinMagnitudes(r.ReferenceZ)) return CascadeProblem::ReferenceOutOfRange;
  if (!SeriesOk(r.ESeriesR) || !SeriesOk(r.ESeriesC)) return CascadeProblem::SeriesInvalid;
  if (!IsTopology(r.Topology)) return CascadeProblem::TopologyInvalid;
  // The equal-component form exists only for Sallen-Key, so any other topology with it is refused
  // here rather than at a stage.
  if (r.EqualComponents && r.Topology != "sk") return CascadeProblem::EqualNeedsSallenKey;
  return std::nullopt;
}

// Replaces the stage's parts by the search's first set where that rates no worse. False when the
// search was asked to stop.
bool TakeBestSet(const CascadeRequest& r, CascadeStage& stage, const std::atomic<bool>* stop) {
  // Top = 1 asks for the single best set, which is all that gets compared.
  PartSearchRequest search =
      PartSearchFor(r.Kind, stage.Form, stage.Target, r.ESeriesR, r.ESeriesC, r.ReferenceZ);
  search.Top = 1;
  const PartSearchResult found = SearchPartSets(search, stop);
  if (found.Stopped) return false;
  // A search that reports a problem or finds nothing keeps the rounded parts and still counts as
  // not stopped.
  if (found.Problem || found.Sets.empty()) return true;
  const PartSet rounded = RatePartSet(search, stage.Parts);
  const PartSet& best = found.Sets.front();
  // The rounded set stays only when its rating is a number and it ranks before the search's best.
  // A NaN rating cannot be compared, so the search's set replaces it.
  if (!std::isnan(rounded.Error) && RanksBefore(rounded, best)) return true;
  stage.Parts = best.Parts;
  stage.Result = best.Result;
  stage.FromSearch = true;
  return true;
}

// The single-stage design marks some results of extreme requests valid whose parts or figures
// are zero, infinite or NaN; such a stage cannot be built.
bool Buildable(const CascadeStage& stage) {
  // Zero, negative, infinite and NaN values all fail.
  const auto usable = [](double x) { return x > 0 && std::isfinite(x); };
  const StageParts& p = stage.Parts;
  if (!usable(p.R1) || !usable(p.R2) || !usable(p.C1) || !usable(p.C2)) return false;
  // Only forms with gain resistors have R3 and R4 checked, and R4 alone may be zero.
  if (HasGainResistors(stage.Form) && (!usable(p.R3) || !(p.R4 >= 0 && std::isfinite(p.R4)))) {
    return false;
  }
  return usable(stage.Result.Fo) && usable(stage.Result.Q) && usable(stage.Result.H);
}

// The single-stage design, with its arithmetic checked whatever the process's mask: a request at
// the edge of the double range overflows or divides by zero there, which then fails the stage
// instead of throwing (or, unchecked, giving parts that may look buildable).
DesignOutcome DesignStageChecked(const DesignRequest& request) {
  // checks lives until the function returns, so trapped arithmetic in DesignStage arrives as
  // FloatingPointError. The outcome returned then has only Problem set.
  const ScopedFloatingPointChecks checks;
  try {
    return DesignStage(request);
  } catch (const FloatingPointError&) {
    DesignOutcome refused;
    refused.Problem = ProblemId::NotRealisable;
    return refused;
  }
}

// A second-order stage of another topology than Sallen-Key, through its circuit, with its
// arithmetic checked as the Sallen-Key design's. False when it gives no buildable stage.
bool DesignCircuitStage(const CascadeRequest& r, const StageCircuit& circuit, CascadeStage& stage) {
  const ScopedFloatingPointChecks checks;
  try {
    // The circuit is given |H| and decides itself whether it inverts. DesignCascade turns the
    // target's sign afterwards from Inverting.
    const TransferParameters target{stage.Target.Fo, stage.Target.Q, std::abs(stage.Target.H)};
    const CircuitDesign d =
        circuit.Design(ResponseOf(r.Kind), target, {r.ReferenceZ, r.ESeriesR, r.ESeriesC});
    if (d.Problem) return false;
    stage.Parts = d.Parts;
    stage.Unrounded = d.Unrounded;
    stage.Result = d.Result;
    stage.Inverting = d.Inverting;
  } catch (const FloatingPointError&) {
    return false;
  }
  const auto usable = [](double x) { return x > 0 && std::isfinite(x); };
  // Only the parts this circuit lists for the response are checked, read through member pointers.
  // Fields of StageParts outside that list are not looked at.
  for (const CircuitPart& part : circuit.Parts(ResponseOf(r.Kind))) {
    if (!usable(stage.Parts.*part.Value)) return false;
  }
  return usable(stage.Result.Fo) && usable(stage.Result.Q) && usable(stage.Result.H);
}

// The same through the stage's circuit, for topologies other than Sallen-Key.
bool TakeCircuitBestSet(const CascadeRequest& r, const StageCircuit& circuit, CascadeStage& stage,
                        const std::atomic<bool>* stop) {
  CircuitSearchRequest search;
  // As in the design, the search is given |H| whatever the target's sign.
  search.Target = {stage.Target.Fo, stage.Target.Q, std::abs(stage.Target.H)};
  search.ESeriesR = r.ESeriesR;
  search.ESeriesC = r.ESeriesC;
  search.ReferenceZ = r.ReferenceZ;
  search.Top = 1;
  const StageResponse response = ResponseOf(r.Kind);
  const CircuitSearch found = circuit.SearchParts(response, search, stop);
  if (found.Stopped) return false;
  if (found.Problem || found.Sets.empty()) return true;
  const CircuitPartSet rounded = circuit.RateParts(response, search, stage.Parts);
  const CircuitPartSet& best = found.Sets.front();
  // The rule is the same as in TakeBestSet: a rounded set with a numeric rating that ranks first
  // is kept.
  if (!std::isnan(rounded.Error) && StageCircuit::RanksBefore(rounded, best)) return true;
  stage.Parts = best.Parts;
  stage.Result = best.Result;
  stage.FromSearch = true;
  return true;
}

}  // namespace

const StageCircuit& CircuitOf(const CascadeStage& stage, FilterKind kind) {
  if (stage.Circuit != nullptr) return *stage.Circuit;
  // A stage without a circuit is matched to Sallen-Key by its order and by the gain and
  // equal-component flags read from its Form.
  const StageCircuit* circuit =
      ChooseCircuit({"sk", ResponseOf(kind), stage.Order, stage.Form == StageForm::Gain,
                     stage.Form == StageForm::EqualComponents});
  return *circuit;
}

double CascadeSign(const std::vector<CascadeStage>& stages) {
  double sign = 1;
  // Each inverting stage flips the sign: two inverting stages give +1 and three give −1.
  for (const CascadeStage& s : stages) sign = s.Inverting ? -sign : sign;
  return sign;
}

bool AnyInverting(const std::vector<CascadeStage>& stages) {
  for (const CascadeStage& s : stages) {
    if (s.Inverting) return true;
  }
  return false;
}

CascadeDesign DesignCascade(const CascadeRequest& r, const std::atomic<bool>* stop) {
  CascadeDesign out;
  const SectionTargets targets = CascadeSections(r.Kind, r.Prototype, r.FcHz);
  out.LowPass = targets.LowPass;
  // The section targets' problem is reported before the request's own checks.
  out.Problem = targets.Problem ? targets.Problem : CheckParts(r);
  if (out.Problem) return out;

  std::size_t pairs = 0;
  // Only second-order sections share the gain. H = 4 over two of them gives 4^(1/2) = 2 each, and
  // a cascade with none gives 1.
  for (const SectionTarget& t : targets.Sections) pairs += t.Order == 2 ? 1 : 0;
  const double stageGain = pairs == 0 ? 1.0 : std::pow(r.H, 1.0 / static_cast<double>(pairs));
  // In the equal form the overall gain starts at 1, and each stage's gain is multiplied in below.
  out.Gain = r.EqualComponents ? 1.0 : r.H;

  for (const SectionTarget& t : targets.Sections) {
    CascadeStage stage;
    stage.Order = t.Order;
    const auto index = static_cast<int>(out.Stages.size());
    if (t.Order == 1) {
      // A lone first-order section takes all of H; inside a cascade it runs at gain 1.
      const double h = targets.Sections.size() == 1 ? r.H : 1.0;
      stage.Target = {t.Fo, kNoValue, h};
      const FirstOrderDesign d =
          DesignFirstOrderStage(t.Fo, h, r.ReferenceZ, r.ESeriesR, r.ESeriesC);
      if (!d.Valid) {
        out.Problem = CascadeProblem::StageNotRealisable;
        out.ProblemStage = index;
        // A failed design carries no stages; ProblemStage names the one that failed.
        out.Stages.clear();
        return out;
      }
      if (r.EqualComponents) out.Gain *= h;
      stage.Form = d.Form;
      stage.Parts = d.Parts;
      stage.Unrounded = d.Unrounded;
      stage.Result = d.Result;
    } else if (r.Topology != "sk") {
      stage.Target = {t.Fo, t.Q, stageGain};
      // The flags ask for the gain form and never the equal-component form, which only Sallen-Key
      // has.
      stage.Circuit = ChooseCircuit({r.Topology, ResponseOf(r.Kind), 2, true, false});
      if (stage.Circuit == nullptr || !DesignCircuitStage(r, *stage.Circuit, stage)) {
        out.Problem = CascadeProblem::StageNotRealisable;
        out.ProblemStage = index;
        out.Stages.clear();
        return out;
      }
      // The target takes the design's sign, so the product of the targets carries the filter's
      // sign.
      if (stage.Inverting) stage.Target.H = -stage.Target.H;
      if (r.BestPartSet && !TakeCircuitBestSet(r, *stage.Circuit, stage, stop)) {
        out.Stopped = true;
        out.Stages.clear();
        return out;
      }
    } else {
      // In the equal form the gain follows from Q. Q = 0.7071 gives 3 − 1.4142 ≈ 1.586, which is
      // then multiplied into out.Gain.
      const double h = r.EqualComponents ? 3 - 1 / t.Q : stageGain;
      stage.Target = {t.Fo, t.Q, h};
      if (r.EqualComponents) out.Gain *= h;
      DesignRequest request;
      request.Kind = r.Kind;
      request.Fo = t.Fo;
      request.Q = t.Q;
      request.H = h;
      request.ReferenceZ = r.ReferenceZ;
      request.ESeriesR = r.ESeriesR;
      request.ESeriesC = r.ESeriesC;
      request.EqualComponents = r.EqualComponents;
      // The parts are copied into the stage before the validity test because Buildable reads them
      // from the stage.
      const DesignOutcome d = DesignStageChecked(request);
      stage.Form = d.Form;
      stage.Parts = d.Parts;
      stage.Unrounded = d.Unrounded;
      stage.Result = d.Result;
      stage.Warnings = d.Warnings;
      if (!d.Valid || !Buildable(stage)) {
        out.Problem = CascadeProblem::StageNotRealisable;
        out.ProblemStage = index;
        out.Stages.clear();
        return out;
      }
      if (r.BestPartSet && !TakeBestSet(r, stage, stop)) {
        out.Stopped = true;
        out.Stages.clear();
        return out;
      }
    }
    // Sallen-Key and first-order stages get their circuit only after design, from the Form the
    // design chose.
    if (stage.Circuit == nullptr) stage.Circuit = &CircuitOf(stage, r.Kind);
    out.Stages.push_back(stage);
  }
  return out;
}
