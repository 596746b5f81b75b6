/*
 * Builds a cascade's transfer as the list of factors its stages add. The factors come either from
 * the built parts through each stage's circuit, or from the stages' targets with ideal op-amps.
 * Finish then sets the stability and pass-band gain from those factors, and the evaluation
 * functions work on the factor product.
 */
#include "engine/filter/cascade_transfer.h"

#include <cmath>
#include <cstddef>

#include "engine/circuits/first_order_circuit.h"

namespace {

// The first-order stage's factors: the RC factor, and with a single-pole op-amp the amplifier's.
bool AppendFirstOrder(FilterKind kind, double foHz, double gain, const OpAmpModel& opAmp,
                      CascadeTransfer& out) {
  return AppendFirstOrderFactors(kind, foHz, gain, opAmp, out.Factors);
}

void Finish(CascadeTransfer& t) {
  t.Stable = true;
  // The cascade is stable only if every factor is, and its gain is the product of theirs: factors
  // of gain 2 and 1.5 give 3.
  t.PassBandGain = 1;
  for (const StageTransfer& f : t.Factors) {
    t.Stable = t.Stable && f.Stable;
    t.PassBandGain *= f.PassBandGain;
  }
}

}  // namespace

std::optional<CascadeTransfer> CascadeTransferFromParts(FilterKind kind,
                                                        const std::vector<CascadeStage>& stages,
                                                        const OpAmpModel& opAmp) {
  CascadeTransfer out;
  out.Kind = kind;
  for (const CascadeStage& s : stages) {
    // Only the factors this stage added are checked; a stage may add more than one, as a
    // first-order stage does with a single-pole op-amp.
    const std::size_t first = out.Factors.size();
    if (!CircuitOf(s, kind).AppendTransfer(ResponseOf(kind), s.Parts, opAmp, out.Factors)) {
      return std::nullopt;
    }
    for (std::size_t i = first; i < out.Factors.size(); ++i) {
      if (!UsableFactor(out.Factors[i])) return std::nullopt;
    }
  }
  // No factors at all, as from an empty stage list, gives no transfer.
  if (out.Factors.empty()) return std::nullopt;
  Finish(out);
  return out;
}

std::optional<CascadeTransfer> CascadeTransferFromTargets(FilterKind kind,
                                                          const std::vector<CascadeStage>& stages) {
  CascadeTransfer out;
  out.Kind = kind;
  for (const CascadeStage& s : stages) {
    if (s.Order == 1) {
      // A first-order target needs a positive finite fo and a finite H, and is modelled with an
      // ideal op-amp.
      if (!(s.Target.Fo > 0 && std::isfinite(s.Target.Fo) && std::isfinite(s.Target.H)) ||
          !AppendFirstOrder(kind, s.Target.Fo, s.Target.H, OpAmpModel::Ideal(), out)) {
        return std::nullopt;
      }
    } else {
      const std::optional<StageTransfer> t = StageTransferFromRequest(kind, s.Target);
      if (!t || !UsableFactor(*t)) return std::nullopt;
      out.Factors.push_back(*t);
    }
  }
  if (out.Factors.empty()) return std::nullopt;
  Finish(out);
  return out;
}

ResponsePoint EvaluateCascade(const CascadeTransfer& transfer, double frequencyHz) {
  return EvaluateProduct(transfer.Factors, frequencyHz);
}

double CascadeGainDb(const CascadeTransfer& transfer, double frequencyHz) {
  return ProductGainDb(transfer.Factors, frequencyHz);
}

std::vector<ResponsePoint> SweepCascade(const CascadeTransfer& transfer,
                                        std::span<const double> frequenciesHz) {
  return SweepProduct(transfer.Factors, frequenciesHz);
}
