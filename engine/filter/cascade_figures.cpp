#include "engine/filter/cascade_figures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/filter/cascade_step.h"

namespace {

constexpr int kPassBandPoints = 2001;
constexpr int kCutoffScanPerDecade = 100;
constexpr double kSearchDecades = 2;

// The pass band's frequencies: f/fc from ~0 to 1 (low-pass) or fc/f from 0.01 to 1 (high-pass).
std::vector<double> PassBandFrequencies(FilterKind kind, double fc) {
  std::vector<double> f(kPassBandPoints);
  for (int i = 0; i < kPassBandPoints; ++i) {
    const double x = static_cast<double>(i) / (kPassBandPoints - 1);
    if (kind == FilterKind::LowPass) {
      f[static_cast<std::size_t>(i)] = fc * std::max(x, 1e-6);
    } else {
      f[static_cast<std::size_t>(i)] = fc / (0.01 + 0.99 * x);
    }
  }
  return f;
}

}  // namespace

double CascadeCutoffHz(const CascadeTransfer& t, double fc, double referenceDb, double levelDb) {
  const double level = referenceDb + levelDb;
  const bool lowPass = t.Kind == FilterKind::LowPass;
  // From the stop-band end towards the pass band, on a log scale.
  const int steps = static_cast<int>(2 * kSearchDecades * kCutoffScanPerDecade);
  const double stopEnd = lowPass ? 2 : -2;
  double outerX = stopEnd;
  if (!(CascadeGainDb(t, fc * std::pow(10.0, outerX)) < level)) return kNoValue;
  for (int i = 1; i <= steps; ++i) {
    const double x = stopEnd - (lowPass ? 1 : -1) * i / static_cast<double>(kCutoffScanPerDecade);
    if (CascadeGainDb(t, fc * std::pow(10.0, x)) >= level) {
      double outside = outerX;
      double inside = x;
      for (int k = 0; k < 100 && std::abs(outside - inside) > 1e-15; ++k) {
        const double mid = 0.5 * (outside + inside);
        (CascadeGainDb(t, fc * std::pow(10.0, mid)) >= level ? inside : outside) = mid;
      }
      return fc * std::pow(10.0, 0.5 * (outside + inside));
    }
    outerX = x;
  }
  return kNoValue;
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
  for (int k = 0; k < 60 && std::abs(outside - inside) > 1e-13; ++k) {
    const double mid = 0.5 * (outside + inside);
    (above(mid) ? inside : outside) = mid;
  }
  return std::exp(0.5 * (outside + inside));
}

CascadeFigures CalcCascadeFigures(const CascadeTransfer& real, const CascadeTransfer& requested,
                                  double fc, double levelDb, double fsHz) {
  CascadeFigures out;
  out.Stable = real.Stable;
  if (!real.Stable || !(fc > 0 && std::isfinite(fc))) return out;
  double maxDb = -INFINITY;
  double minDb = INFINITY;
  double deviation = 0;
  for (const double f : PassBandFrequencies(real.Kind, fc)) {
    const double g = CascadeGainDb(real, f);
    maxDb = std::max(maxDb, g);
    minDb = std::min(minDb, g);
    deviation = std::max(deviation, std::abs(g - CascadeGainDb(requested, f)));
  }
  // A high-pass approaches its pass-band gain only far above 100·fc.
  maxDb = std::max(maxDb, 20 * std::log10(std::abs(real.PassBandGain)));
  out.PassBandMaxDb = maxDb;
  out.RippleDb = maxDb - minDb;
  out.LargestDeviationDb = deviation;
  out.CutoffHz = CascadeCutoffHz(real, fc, maxDb, levelDb);
  if (fsHz > 0 && std::isfinite(fsHz)) out.AttenuationAtFsDb = maxDb - CascadeGainDb(real, fsHz);

  const CascadeStepFigures step = CalcCascadeStepFigures(real, kCascadeSettlingBand);
  out.OvershootPercent = step.OvershootPercent;
  out.SettlingTimeS = step.SettlingTimeS;

  if (real.Kind == FilterKind::LowPass) {
    out.GroupDelayAtDcS = EvaluateCascade(real, fc * 1e-6).GroupDelayS;
  }
  const std::vector<double> sweep = LogSpacedFrequencies(fc / 100, fc * 100, 801);
  out.GroupDelayPeakS = -INFINITY;
  for (const double f : sweep) {
    const double d = EvaluateCascade(real, f).GroupDelayS;
    if (d > out.GroupDelayPeakS) {
      out.GroupDelayPeakS = d;
      out.GroupDelayPeakHz = f;
    }
  }
  // The peak refined by golden-section search between the neighbouring samples.
  const auto at = std::find(sweep.begin(), sweep.end(), out.GroupDelayPeakHz);
  if (at != sweep.begin() && at + 1 != sweep.end()) {
    constexpr double kGolden = 0.6180339887498949;
    double a = std::log(*(at - 1));
    double b = std::log(*(at + 1));
    const auto delay = [&](double x) { return EvaluateCascade(real, std::exp(x)).GroupDelayS; };
    double x1 = b - kGolden * (b - a);
    double x2 = a + kGolden * (b - a);
    double f1 = delay(x1);
    double f2 = delay(x2);
    for (int i = 0; i < 80 && b - a > 1e-12; ++i) {
      if (f1 < f2) {
        a = x1;
        x1 = x2;
        f1 = f2;
        x2 = a + kGolden * (b - a);
        f2 = delay(x2);
      } else {
        b = x2;
        x2 = x1;
        f2 = f1;
        x1 = b - kGolden * (b - a);
        f1 = delay(x1);
      }
    }
    const double x = f1 > f2 ? x1 : x2;
    if (std::max(f1, f2) > out.GroupDelayPeakS) {
      out.GroupDelayPeakS = std::max(f1, f2);
      out.GroupDelayPeakHz = std::exp(x);
    }
  }
  return out;
}
