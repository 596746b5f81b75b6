#include "engine/stage_response.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegPerRad = 180 / kPi;

// The response at s = jν·ωo with the phase before any sweep shift.
ResponsePoint Evaluate(const StageTransfer& t, double frequencyHz) {
  const double nu = 2 * kPi * frequencyHz / t.ScaleRadPerS;
  const auto& d = t.Den;
  const double nu2 = nu * nu;
  // D(jν) and D'(jν).
  const double re = d[0] - d[2] * nu2;
  const double im = (d[1] - d[3] * nu2) * nu;
  const double dre = d[1] - 3 * d[3] * nu2;
  const double dim = 2 * d[2] * nu;
  const double norm2 = re * re + im * im;

  // |N(jν)|² = Gain²·ν^(2·Zeros).
  double num2 = t.Gain * t.Gain;
  for (int i = 0; i < t.Zeros; ++i) num2 *= nu2;

  // A Hurwitz denominator's phase rises monotonically from 0 by 90° per order (at most 270°
  // here), so one atan2 lifted by a turn where it comes out negative is already continuous.
  double denPhase;
  if (t.Stable) {
    denPhase = std::atan2(im, re);
    if (denPhase < 0) denPhase += 2 * kPi;
  } else {
    denPhase = DenominatorPhaseRad(t, nu);
  }
  const double numPhase = t.Zeros * (kPi / 2) + (t.Gain < 0 ? kPi : 0.0);

  ResponsePoint p;
  p.FrequencyHz = frequencyHz;
  p.MagnitudeDb = 10 * std::log10(num2 / norm2);
  p.PhaseDeg = (numPhase - denPhase + t.PhaseOffsetRad) * kDegPerRad;
  // τ = d(arg D)/dω = Re(D'(jν)/D(jν)) / ωo; the numerator, a single power of s, adds none.
  p.GroupDelayS = (dre * re + dim * im) / norm2 / t.ScaleRadPerS;
  return p;
}

}  // namespace

ResponsePoint EvaluateResponse(const StageTransfer& transfer, double frequencyHz) {
  return Evaluate(transfer, frequencyHz);
}

std::vector<ResponsePoint> SweepResponse(const StageTransfer& transfer,
                                         std::span<const double> frequenciesHz) {
  std::vector<ResponsePoint> points;
  points.reserve(frequenciesHz.size());
  for (const double f : frequenciesHz) points.push_back(Evaluate(transfer, f));
  if (!points.empty()) {
    // Whole turns that bring the first phase into (−180°, 180°].
    const double shift = -360 * std::ceil((points.front().PhaseDeg - 180) / 360);
    if (shift != 0) {
      for (ResponsePoint& p : points) p.PhaseDeg += shift;
    }
  }
  return points;
}

std::vector<double> LogSpacedFrequencies(double fromHz, double toHz, int count) {
  std::vector<double> f;
  if (count <= 0) return f;
  f.reserve(static_cast<std::size_t>(count));
  const double logFrom = std::log10(fromHz);
  const double step = count > 1 ? (std::log10(toHz) - logFrom) / (count - 1) : 0.0;
  for (int i = 0; i < count; ++i) f.push_back(std::pow(10.0, logFrom + step * i));
  // The ends exactly as given.
  f.front() = fromHz;
  if (count > 1) f.back() = toHz;
  return f;
}

std::vector<double> DefaultSweepFrequencies(const StageTransfer& transfer) {
  const FrequencySpan span = DefaultSweepSpan(transfer);
  return LogSpacedFrequencies(span.FromHz, span.ToHz, kDefaultSweepPoints);
}
