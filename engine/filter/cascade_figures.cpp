#include "engine/filter/cascade_figures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "engine/filter/cascade_step.h"
#include "engine/numeric/scalar_search.h"
#include "engine/response/cutoff_search.h"

namespace {

constexpr int kPassBandPoints = 2001;
constexpr int kSearchDecades = 2;
// The frequency, as a fraction of fc, that stands for DC.
constexpr double kDcRatio = 1e-6;
constexpr double kFlatDelay = 1e-9;

// The pass band's frequencies up to its edge: f/edge from ~0 to 1 (low-pass) or edge/f from 0.01
// to 1 (high-pass).
std::vector<double> PassBandFrequencies(FilterKind kind, double edge, int points) {
  std::vector<double> f(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) {
    const double x = static_cast<double>(i) / (points - 1);
    if (kind == FilterKind::LowPass) {
      f[static_cast<std::size_t>(i)] = edge * std::max(x, 1e-6);
    } else {
      f[static_cast<std::size_t>(i)] = edge / (0.01 + 0.99 * x);
    }
  }
  return f;
}

// The ripple band's smallest and largest gain: sampled, and each sampled extreme inside the band
// refined by golden-section search between its neighbours.
GainRangeDb RefinedGainRange(const CascadeTransfer& t, double edge) {
  const std::vector<double> f = PassBandFrequencies(t.Kind, edge, kPassBandPoints);
  std::vector<double> g(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) g[i] = CascadeGainDb(t, f[i]);
  GainRangeDb out{*std::min_element(g.begin(), g.end()), *std::max_element(g.begin(), g.end())};
  for (std::size_t i = 1; i + 1 < f.size(); ++i) {
    const bool peak = g[i] >= g[i - 1] && g[i] >= g[i + 1];
    const bool dip = g[i] <= g[i - 1] && g[i] <= g[i + 1];
    if (!peak && !dip) continue;
    const double sign = peak ? 1 : -1;
    const auto gain = [&](double x) { return sign * CascadeGainDb(t, std::exp(x)); };
    const SearchPeak found =
        GoldenSectionMaximum(gain, std::log(std::min(f[i - 1], f[i + 1])),
                             std::log(std::max(f[i - 1], f[i + 1])), {80, 1e-12, false});
    if (peak) out.Max = std::max(out.Max, found.Value);
    if (dip) out.Min = std::min(out.Min, -found.Value);
  }
  return out;
}

// The largest group delay over points log-spaced from fromHz to toHz, refined between the
// neighbouring samples.
GridPeak GroupDelayPeak(const CascadeTransfer& t, double fromHz, double toHz, int points) {
  const std::vector<double> sweep = LogSpacedFrequencies(fromHz, toHz, points);
  std::vector<double> delays;
  delays.reserve(sweep.size());
  for (const ResponsePoint& p : SweepCascade(t, sweep)) delays.push_back(p.GroupDelayS);
  return RefinedGridMaximum(sweep, delays,
                            [&](double x) { return EvaluateCascade(t, std::exp(x)).GroupDelayS; },
                            {80, 1e-12, false});
}

}  // namespace

double CascadeReferenceDb(const CascadeTransfer& t, const Prototype& lowPass) {
  return 20 * std::log10(std::abs(t.PassBandGain)) + lowPass.MaximumAboveDcDb;
}

GainRangeDb CascadeGainRangeDb(const CascadeTransfer& t, double edgeHz, int points) {
  if (points < 2 || !(edgeHz > 0 && std::isfinite(edgeHz))) return {};
  GainRangeDb out{INFINITY, -INFINITY};
  for (const double f : PassBandFrequencies(t.Kind, edgeHz, points)) {
    const double g = CascadeGainDb(t, f);
    out.Min = std::min(out.Min, g);
    out.Max = std::max(out.Max, g);
  }
  return out;
}

double CascadeCutoffHz(const CascadeTransfer& t, double fc, double referenceDb, double levelDb) {
  const double levelPower = std::pow(10.0, (referenceDb + levelDb) / 10);
  return CrossingNu(t.Factors, t.Kind, 2 * std::numbers::pi * fc, CrossingGrid(kSearchDecades),
                    levelPower) *
         fc;
}

double CascadeCutoffNearHz(const CascadeTransfer& t, double startHz, double referenceDb,
                           double levelDb) {
  const double level = referenceDb + levelDb;
  const auto above = [&](double x) { return CascadeGainDb(t, std::exp(x)) >= level; };
  // Towards the stop band is up in frequency for a low-pass, down for a high-pass.
  const double towardsStop = t.Kind == FilterKind::LowPass ? 1 : -1;
  constexpr double kStep = 0.0198026272961797;  // ln 1.02
  constexpr int kMaxSteps = 233;                // two decades
  const double start = std::log(startHz);
  if (!std::isfinite(start)) return kNoValue;
  const bool startAbove = above(start);
  const double direction = startAbove ? towardsStop : -towardsStop;
  double inside = start;   // a point above the level
  double outside = start;  // a point below it
  double x = start;
  int i = 0;
  for (; i < kMaxSteps; ++i) {
    const double next = x + direction * kStep;
    if (above(next) != startAbove) {
      (startAbove ? inside : outside) = x;
      (startAbove ? outside : inside) = next;
      break;
    }
    x = next;
  }
  if (i == kMaxSteps) return kNoValue;
  return std::exp(BisectBoundary(above, outside, inside, {60, 1e-13, false}));
}

CascadeFigures CalcCascadeFigures(const CascadeTransfer& real, const CascadeTransfer& requested,
                                  double fc, const Prototype& lowPass, double fsHz) {
  CascadeFigures out;
  out.Stable = real.Stable;
  if (!real.Stable || !(fc > 0 && std::isfinite(fc))) return out;
  double maxDb = -INFINITY;
  double deviation = 0;
  for (const double f : PassBandFrequencies(real.Kind, fc, kPassBandPoints)) {
    const double g = CascadeGainDb(real, f);
    maxDb = std::max(maxDb, g);
    deviation = std::max(deviation, std::abs(g - CascadeGainDb(requested, f)));
  }
  // A high-pass approaches its pass-band gain only far above 100·fc.
  out.PassBandMaxDb = std::max(maxDb, 20 * std::log10(std::abs(real.PassBandGain)));
  out.ReferenceDb = CascadeReferenceDb(real, lowPass);
  out.LargestDeviationDb = deviation;
  out.CutoffHz = CascadeCutoffHz(real, fc, out.ReferenceDb, kCutoffLevelDb);
  if (std::isfinite(lowPass.RippleEdge)) {
    const double edge =
        real.Kind == FilterKind::LowPass ? fc * lowPass.RippleEdge : fc / lowPass.RippleEdge;
    const GainRangeDb band = RefinedGainRange(real, edge);
    out.RippleDb = band.Max - band.Min;
  }
  if (fsHz > 0 && std::isfinite(fsHz)) {
    out.AttenuationAtFsDb = out.ReferenceDb - CascadeGainDb(real, fsHz);
  }

  const CascadeStepFigures step = CalcCascadeStepFigures(real, kCascadeSettlingBand);
  out.OvershootPercent = step.OvershootPercent;
  out.SettlingTimeS = step.SettlingTimeS;

  // The largest group delay from fc/100 to 100·fc, refined between the neighbouring samples.
  GridPeak peak = GroupDelayPeak(real, fc / 100, fc * 100, 801);
  if (real.Kind == FilterKind::LowPass) {
    out.GroupDelayAtDcS = EvaluateCascade(real, fc * kDcRatio).GroupDelayS;
    // A low-pass's delay is searched from DC: the four decades below fc/100 as well (where a slow
    // op-amp can put its largest delay), and the peak is at DC where the delay only falls from
    // there. So the peak is never below the delay at DC.
    const GridPeak low = GroupDelayPeak(real, fc * kDcRatio, fc / 100, 401);
    const bool fromLow = low.Value > peak.Value;
    if (fromLow) peak = low;
    // A delay within a part in 10⁹ of the delay at DC is the delay at DC: the flat delay of a
    // Bessel filter reads its rounding, not a peak.
    if (!(peak.Value > out.GroupDelayAtDcS * (1 + kFlatDelay)) || (fromLow && low.Index == 0)) {
      peak = {0, 0, out.GroupDelayAtDcS, false};
    }
  }
  out.GroupDelayPeakS = peak.Value;
  out.GroupDelayPeakHz = peak.X;
  return out;
}
