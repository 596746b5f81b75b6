/*
 * Implements the first-order RC stage as a StageCircuit for either response and either form.
 * Design delegates to DesignFirstOrderStage. Analyse, AppendTransfer and RateParts all go through
 * AnalyseFirstOrderStage, so parts it rejects give no result in any of them. The transfer is built
 * as first-order factors, with one extra pole when the op-amp is not ideal. SpiceDeck builds those
 * factors only to size its analyses. Part search is not offered.
 */
#include "engine/circuits/first_order_circuit.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/response/spice_netlist.h"
#include "engine/stage/first_order_stage.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The third field is set only for the capacitor. The low-pass and high-pass tables differ only in
// where R1 and C1 connect.
constexpr std::array<CircuitPart, 4> kLowPassParts{{
    {"R1", &StageParts::R1, false, "入力→B"},
    {"R3", &StageParts::R3, false, "反転入力→GND"},
    {"R4", &StageParts::R4, false, "出力→反転入力"},
    {"C1", &StageParts::C1, true, "B→GND"},
}};

constexpr std::array<CircuitPart, 4> kHighPassParts{{
    {"R1", &StageParts::R1, false, "B→GND"},
    {"R3", &StageParts::R3, false, "反転入力→GND"},
    {"R4", &StageParts::R4, false, "出力→反転入力"},
    {"C1", &StageParts::C1, true, "入力→B"},
}};

// The follower tables reuse the R1 and C1 entries and drop R3 and R4, so a follower is rated and
// differentiated over two parts only.
constexpr std::array<CircuitPart, 2> kLowPassFollowerParts{{kLowPassParts[0], kLowPassParts[3]}};
constexpr std::array<CircuitPart, 2> kHighPassFollowerParts{{kHighPassParts[0], kHighPassParts[3]}};

// Gain·x^zeros / (1 + x), x = s / scale.
StageTransfer FirstOrderFactor(FilterKind kind, int zeros, double scaleRadPerS, double gain) {
  StageTransfer t;
  t.Kind = kind;
  t.ScaleRadPerS = scaleRadPerS;
  t.Gain = gain;
  t.Zeros = zeros;
  t.Order = 1;
  t.Den = {1, 1, 0, 0};
  t.Lead = 1;
  // A NaN or non-positive scale fails this test.
  t.Stable = scaleRadPerS > 0 && std::isfinite(scaleRadPerS);
  t.PassBandGain = gain;
  return t;
}

}  // namespace

bool AppendFirstOrderFactors(FilterKind kind, double foHz, double gain, const OpAmpModel& opAmp,
                             std::vector<StageTransfer>& factors) {
  // The high-pass factor carries one zero, giving gain·x/(1 + x).
  const int zeros = kind == FilterKind::LowPass ? 0 : 1;
  const double w = kTwoPi * foHz;
  const std::size_t first = factors.size();
  if (opAmp.IsIdeal()) {
    factors.push_back(FirstOrderFactor(kind, zeros, w, gain));
  } else {
    const double a0 = opAmp.OpenLoopGain;
    // The negated test also rejects a NaN gain, and it returns before anything has been appended.
    if (!(a0 > 0 && std::isfinite(a0))) return false;
    factors.push_back(FirstOrderFactor(kind, zeros, w, 1));
    // The finite op-amp adds a low-pass pole to the unit-gain RC factor. For example, G = 2, A0 =
    // 1e5 and GBW = 1 MHz give a pole of 2π·500010 Hz with gain 2e5/100002 ≈ 1.99996.
    const double pole = kTwoPi * opAmp.GbwHz * (gain + a0) / (gain * a0);
    factors.push_back(FirstOrderFactor(FilterKind::LowPass, 0, pole, gain * a0 / (gain + a0)));
  }
  // If any new factor is unusable, every factor this call added is removed, leaving the caller's
  // vector as it was.
  for (std::size_t i = first; i < factors.size(); ++i) {
    if (!UsableFactor(factors[i])) {
      factors.resize(first);
      return false;
    }
  }
  return true;
}

std::string_view FirstOrderCircuit::Form() const {
  return form_ == StageForm::Follower ? "follower" : "gain";
}

std::string FirstOrderCircuit::Title(StageResponse response) const {
  return std::string(response == StageResponse::HighPass ? "HPF" : "LPF") +
         (form_ == StageForm::Follower ? " 1次 (ボルテージフォロワ)" : " 1次 (ゲイン R3/R4)");
}

std::span<const CircuitPart> FirstOrderCircuit::Parts(StageResponse response) const {
  const bool highPass = response == StageResponse::HighPass;
  if (form_ == StageForm::Follower) {
    return highPass ? std::span<const CircuitPart>(kHighPassFollowerParts)
                    : std::span<const CircuitPart>(kLowPassFollowerParts);
  }
  return highPass ? std::span<const CircuitPart>(kHighPassParts)
                  : std::span<const CircuitPart>(kLowPassParts);
}

CircuitDesign FirstOrderCircuit::Design(StageResponse, const TransferParameters& target,
                                        const DesignBasis& basis) const {
  // A follower ignores the requested H and is designed for unity gain.
  const double h = form_ == StageForm::Gain ? target.H : 1.0;
  const FirstOrderDesign d =
      DesignFirstOrderStage(target.Fo, h, basis.ReferenceZ, basis.ESeriesR, basis.ESeriesC);
  CircuitDesign design;
  // A first-order stage has no Q, so the target records kNoValue for it.
  design.Target = {target.Fo, kNoValue, h};
  if (!d.Valid) {
    design.Problem = StageProblemOf(ProblemId::NotRealisable);
    return design;
  }
  design.Parts = d.Parts;
  design.Unrounded = d.Unrounded;
  design.Result = d.Result;
  return design;
}

CircuitAnalysis FirstOrderCircuit::Analyse(StageResponse, const StageParts& parts) const {
  CircuitAnalysis analysis;
  const std::optional<TransferParameters> result = AnalyseFirstOrderStage(form_, parts);
  if (!result) {
    analysis.Problem = StageProblemOf(ProblemId::OutOfRange);
    return analysis;
  }
  analysis.Result = *result;
  return analysis;
}

bool FirstOrderCircuit::AppendTransfer(StageResponse response, const StageParts& parts,
                                       const OpAmpModel& opAmp,
                                       std::vector<StageTransfer>& factors) const {
  const std::optional<TransferParameters> r = AnalyseFirstOrderStage(form_, parts);
  // The factors use the fo and H that the parts actually give, not a design target. Because of the
  // short-circuit, a failed analysis appends nothing.
  return r && AppendFirstOrderFactors(KindOf(response), r->Fo, r->H, opAmp, factors);
}

std::string FirstOrderCircuit::SpiceLines(StageResponse response, const StageParts& parts,
                                          const OpAmpModel& opAmp, const std::string& suffix,
                                          const std::string& in, const std::string& out) const {
  return SpiceStageLines(KindOf(response), 1, form_, parts, opAmp, suffix, in, out);
}

std::optional<std::string> FirstOrderCircuit::SpiceDeck(StageResponse response,
                                                        const StageParts& parts,
                                                        const OpAmpModel& opAmp) const {
  std::vector<StageTransfer> factors;
  // The factors are needed only to size the analyses from the first one, the RC factor. Parts that
  // fail analysis give no deck.
  if (!AppendTransfer(response, parts, opAmp, factors)) return std::nullopt;
  const std::string comments = "* first-order " +
                               std::string(response == StageResponse::HighPass ? "high" : "low") +
                               "-pass RC stage\n";
  // The global qualifier selects the free deck builder, not this member of the same name.
  return ::SpiceDeck(comments, SpiceLines(response, parts, opAmp, "", "in", "out"), opAmp,
                     SizeSpiceAnalyses(factors.front()), parts.C1);
}

CircuitSearch FirstOrderCircuit::SearchParts(StageResponse, const CircuitSearchRequest&,
                                             const std::atomic<bool>*) const {
  CircuitSearch out;
  // Every call reports InvalidTarget with a fixed message, whatever the request.
  out.Problem = PartSearchProblem::InvalidTarget;
  out.Message = u"1次の段には部品探索がありません";
  return out;
}

CircuitPartSet FirstOrderCircuit::RateParts(StageResponse response, const CircuitSearchRequest&,
                                            const StageParts& parts) const {
  CircuitPartSet set;
  set.Parts = parts;
  // The search request is not read. When the analysis fails, the result is left at its default.
  const CircuitAnalysis analysis = Analyse(response, parts);
  if (!analysis.Problem) set.Result = analysis.Result;
  return set;
}
