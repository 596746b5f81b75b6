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

bool Usable(const StageTransfer& t) {
  return t.ScaleRadPerS > 0 && std::isfinite(t.ScaleRadPerS) && std::isfinite(t.Gain);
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

// The product of the denominators, and its phase to the turn, counted without an arctangent per
// factor. Each factor's value is turned by a multiple of 90° into [0°, 90°) (exactly: a swap and
// a sign); the quarter turns are summed, the turned values multiplied, and a full turn counted
// whenever that product passes 0° from below. The product itself is the turned one turned back.
class PhaseTurns {
 public:
  void Add(double re, double im) {
    // Already within [0°, 90°) (or zero, or NaN, which the caller does not count): as it is.
    double a = re;
    double b = im;
    if (re <= 0 && im > 0) {
      a = im;
      b = -re;
      quarters_ += 1;
    } else if (re < 0 && im <= 0) {
      a = -re;
      b = -im;
      quarters_ += 2;
    } else if (re >= 0 && im < 0) {
      a = -im;
      b = re;
      quarters_ += 3;
    }
    const bool below = im_ < 0 || (im_ == 0 && re_ < 0);
    const double re2 = re_ * a - im_ * b;
    im_ = re_ * b + im_ * a;
    re_ = re2;
    if (below && im_ >= 0 && re_ > 0) quarters_ += 4;
  }

  // The phase in radians to within 45°: the counted quarter turns and the middle of the product's
  // own quadrant.
  double Estimate() const {
    int quadrant = 0;
    if (re_ <= 0 && im_ > 0) {
      quadrant = 1;
    } else if (re_ < 0 && im_ <= 0) {
      quadrant = 2;
    } else if (re_ >= 0 && im_ < 0) {
      quadrant = 3;
    }
    return (quarters_ + quadrant + 0.5) * (std::numbers::pi / 2);
  }

  double ProductRe() const {
    switch (quarters_ % 4) {
      case 1:
        return -im_;
      case 2:
        return -re_;
      case 3:
        return im_;
      default:
        return re_;
    }
  }

  double ProductIm() const {
    switch (quarters_ % 4) {
      case 1:
        return re_;
      case 2:
        return -im_;
      case 3:
        return -re_;
      default:
        return im_;
    }
  }

 private:
  double re_ = 1;
  double im_ = 0;
  int quarters_ = 0;
};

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
  ResponsePoint sum;
  sum.FrequencyHz = frequencyHz;
  for (const StageTransfer& f : transfer.Factors) {
    const ResponsePoint p = EvaluateResponse(f, frequencyHz);
    sum.MagnitudeDb += p.MagnitudeDb;
    sum.PhaseDeg += p.PhaseDeg;
    sum.GroupDelayS += p.GroupDelayS;
  }
  return sum;
}

double CascadeGainDb(const CascadeTransfer& transfer, double frequencyHz) {
  // 10·log10 of the product of |N|²/|D|², one logarithm for the whole product; a product that
  // leaves the range of double is taken factor by factor.
  double product = 1;
  for (const StageTransfer& f : transfer.Factors) {
    const double nu = kTwoPi * frequencyHz / f.ScaleRadPerS;
    const double nu2 = nu * nu;
    const auto& d = f.Den;
    const double re = d[0] - d[2] * nu2;
    const double im = (d[1] - d[3] * nu2) * nu;
    double num2 = f.Gain * f.Gain;
    for (int i = 0; i < f.Zeros; ++i) num2 *= nu2;
    product *= num2 / (re * re + im * im);
  }
  if (product > 0 && std::isfinite(product)) return 10 * std::log10(product);
  return EvaluateCascade(transfer, frequencyHz).MagnitudeDb;
}

std::vector<ResponsePoint> SweepCascade(const CascadeTransfer& transfer,
                                        std::span<const double> frequenciesHz) {
  std::vector<ResponsePoint> points;
  points.reserve(frequenciesHz.size());
  if (!transfer.Stable) {
    for (const double f : frequenciesHz) points.push_back(EvaluateCascade(transfer, f));
  } else {
    // EvaluateResponse of each factor summed, with one logarithm for the whole product.
    constexpr double kPi = std::numbers::pi;
    double constantPhase = 0;
    for (const StageTransfer& f : transfer.Factors) {
      constantPhase += f.Zeros * (kPi / 2) + (f.Gain < 0 ? kPi : 0.0) + f.PhaseOffsetRad;
    }
    std::vector<double> perHz;  // 2π / ωo of each factor: ν = f · perHz
    for (const StageTransfer& f : transfer.Factors) perHz.push_back(kTwoPi / f.ScaleRadPerS);
    for (const double hz : frequenciesHz) {
      double power = 1;
      double delay = 0;
      // The denominators' product: its argument is the phase to the turn, which the sum of the
      // factors' phases (each within [0, 2π) on a stable factor) settles.
      PhaseTurns turns;
      for (std::size_t k = 0; k < transfer.Factors.size(); ++k) {
        const StageTransfer& f = transfer.Factors[k];
        const double nu = hz * perHz[k];
        const double nu2 = nu * nu;
        const auto& d = f.Den;
        const double re = d[0] - d[2] * nu2;
        const double im = (d[1] - d[3] * nu2) * nu;
        const double dre = d[1] - 3 * d[3] * nu2;
        const double dim = 2 * d[2] * nu;
        const double inverseNorm2 = 1 / (re * re + im * im);
        double num2 = f.Gain * f.Gain;
        for (int i = 0; i < f.Zeros; ++i) num2 *= nu2;
        power *= num2 * inverseNorm2;
        turns.Add(re, im);
        delay += (dre * re + dim * im) * inverseNorm2 * perHz[k];
      }
      const double estimate = constantPhase - turns.Estimate();
      double phase = estimate;
      const double productRe = turns.ProductRe();
      const double productIm = turns.ProductIm();
      if (std::isfinite(productRe) && std::isfinite(productIm) &&
          (productRe != 0 || productIm != 0)) {
        const double exact = constantPhase - std::atan2(productIm, productRe);
        phase = exact + 2 * kPi * std::round((estimate - exact) / (2 * kPi));
      } else {
        phase = EvaluateCascade(transfer, hz).PhaseDeg * (kPi / 180);
      }
      ResponsePoint p;
      p.FrequencyHz = hz;
      p.MagnitudeDb =
          power > 0 && std::isfinite(power) ? 10 * std::log10(power) : CascadeGainDb(transfer, hz);
      p.PhaseDeg = phase * (180 / kPi);
      p.GroupDelayS = delay / kTwoPi;
      points.push_back(p);
    }
  }
  if (!points.empty()) {
    const double turns = std::ceil((points.front().PhaseDeg - 180) / 360);
    for (ResponsePoint& p : points) p.PhaseDeg -= 360 * turns;
  }
  return points;
}
