#include "engine/filter/cascade_transfer.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/stage/first_order_stage.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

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
  t.Stable = scaleRadPerS > 0 && std::isfinite(scaleRadPerS);
  t.PassBandGain = gain;
  return t;
}

// The slowest factor a cascade takes: its time constant 1/ωo at most 1e300 s, so that the group
// delays of all its factors (up to twenty, each at most a few time constants) still add up to a
// double. Only an op-amp pole of a GBW far below any real one comes near it.
constexpr double kSlowestFactorRadPerS = 1e-300;

bool Usable(const StageTransfer& t) {
  return t.ScaleRadPerS >= kSlowestFactorRadPerS && std::isfinite(t.ScaleRadPerS) &&
         std::isfinite(t.Gain);
}

// Appends the first-order stage's factors: the RC factor, and with a single-pole op-amp the
// amplifier's. False when one of them is no usable factor.
bool AppendFirstOrder(FilterKind kind, double foHz, double gain, const OpAmpModel& opAmp,
                      CascadeTransfer& out) {
  const int zeros = kind == FilterKind::LowPass ? 0 : 1;
  const double w = kTwoPi * foHz;
  const std::size_t first = out.Factors.size();
  if (opAmp.IsIdeal()) {
    out.Factors.push_back(FirstOrderFactor(kind, zeros, w, gain));
  } else {
    const double a0 = opAmp.OpenLoopGain;
    if (!(a0 > 0 && std::isfinite(a0))) return false;
    out.Factors.push_back(FirstOrderFactor(kind, zeros, w, 1));
    const double pole = kTwoPi * opAmp.GbwHz * (gain + a0) / (gain * a0);
    out.Factors.push_back(FirstOrderFactor(FilterKind::LowPass, 0, pole, gain * a0 / (gain + a0)));
  }
  for (std::size_t i = first; i < out.Factors.size(); ++i) {
    if (!Usable(out.Factors[i])) return false;
  }
  return true;
}

void Finish(CascadeTransfer& t) {
  t.Stable = true;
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
    if (s.Order == 1) {
      const std::optional<TransferParameters> r = AnalyseFirstOrderStage(s.Form, s.Parts);
      if (!r || !AppendFirstOrder(kind, r->Fo, r->H, opAmp, out)) return std::nullopt;
    } else {
      const std::optional<StageTransfer> t = StageTransferFromParts(kind, s.Form, s.Parts, opAmp);
      if (!t || !Usable(*t)) return std::nullopt;
      out.Factors.push_back(*t);
    }
  }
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
      if (!(s.Target.Fo > 0 && std::isfinite(s.Target.Fo) && std::isfinite(s.Target.H)) ||
          !AppendFirstOrder(kind, s.Target.Fo, s.Target.H, OpAmpModel::Ideal(), out)) {
        return std::nullopt;
      }
    } else {
      const std::optional<StageTransfer> t = StageTransferFromRequest(kind, s.Target);
      if (!t || !Usable(*t)) return std::nullopt;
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
