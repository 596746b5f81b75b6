/*
 * Checks a tolerance request, draws its samples one at a time from SpreadDraws, figures each
 * through the request's circuit when it names one or through its kind and form otherwise, and
 * summarises fo, Q and H. Corner ranges come from CalcCircuitCorners or CalcWorstCase; when those
 * are unproven, the samples' extremes widen them.
 */
#include "engine/tolerance/tolerance_spread.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/tolerance/spread_draws.h"

namespace {

// The stage's figures with the request's op-amp, through its circuit when it names one.
std::optional<TransferParameters> Figures(const ToleranceRequest& r, const StageParts& parts) {
  if (r.Circuit != nullptr) return CircuitFigures(*r.Circuit, r.Response, parts, r.OpAmp);
  return StageFigures(r.Kind, r.Form, parts, r.OpAmp);
}

// The point p of the values: the (i+1)-th and (i+2)-th smallest interpolated, i = floor(p (n - 1)).
// Selects them in linear time; reorders the values.
double PointOf(std::vector<double>& values, double p) {
  // Needs at least one value. Example: {16, 1, 8, 2, 4} with p = 0.3 gives position 1.2, the
  // second and third smallest 2 and 4, and 2 + 0.2 · 2 = 2.4.
  const double position = p * static_cast<double>(values.size() - 1);
  const double below = std::floor(position);
  const auto i = static_cast<std::size_t>(below);
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(i);
  std::nth_element(values.begin(), at, values.end());
  // At p = 1 there is no next value and the largest is returned.
  if (i + 1 >= values.size()) return *at;
  // nth_element leaves only values no smaller than *at after it, so their minimum is the next in
  // order.
  const double next = *std::min_element(at + 1, values.end());
  return *at + (position - below) * (next - *at);
}

std::optional<ToleranceProblem> CheckRequest(const ToleranceRequest& r) {
  if (!(r.RTolerance >= 0 && r.RTolerance < 1 && r.CTolerance >= 0 && r.CTolerance < 1)) {
    return ToleranceProblem::InvalidTolerance;
  }
  if (r.Samples < 1 || r.Samples > kMostSpreadSamples) return ToleranceProblem::InvalidSamples;
  // The nominal parts must give figures themselves, or no sample is drawn.
  if (!Figures(r, r.Parts)) return ToleranceProblem::InvalidParts;
  return std::nullopt;
}

// The draws of the request's one stage.
SpreadDraws StageDraws(const ToleranceRequest& r) {
  if (r.Circuit != nullptr) {
    // Order 2 is passed in both cases, but with a circuit its part list decides what is drawn.
    return SpreadDraws({{2, r.Form, r.Parts, r.Circuit->Parts(r.Response)}}, r.RTolerance,
                       r.CTolerance, r.Seed);
  }
  return SpreadDraws({{2, r.Form, r.Parts}}, r.RTolerance, r.CTolerance, r.Seed);
}

}  // namespace

std::optional<SpreadDraws> SampleDraws(const ToleranceRequest& r) {
  if (CheckRequest(r)) return std::nullopt;
  return StageDraws(r);
}

std::vector<StageParts> DrawSampleParts(const ToleranceRequest& r) {
  std::vector<StageParts> samples;
  std::optional<SpreadDraws> draws = SampleDraws(r);
  if (!draws) return samples;
  samples.reserve(static_cast<std::size_t>(r.Samples));
  // Only the first stage's parts are copied, since the request has one stage.
  for (std::int32_t s = 0; s < r.Samples; ++s) samples.push_back(draws->Next().front());
  return samples;
}

SpreadFigures CalcSpreadFigures(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
               values.end());
  SpreadFigures f;
  if (values.empty()) return f;
  // Deviations from the first value are summed, so that equal values give that value exactly.
  const double origin = values.front();
  const auto n = static_cast<double>(values.size());
  double sum = 0;
  for (const double v : values) sum += v - origin;
  f.Mean = origin + sum / n;
  double squares = 0;
  for (const double v : values) squares += (v - f.Mean) * (v - f.Mean);
  // Sample standard deviation, dividing by n - 1; a single value gives 0.
  f.StdDev = values.size() > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
  const auto [min, max] = std::minmax_element(values.begin(), values.end());
  f.Min = *min;
  f.Max = *max;
  f.Low = PointOf(values, kSpreadLowPoint);
  f.High = PointOf(values, kSpreadHighPoint);
  return f;
}

ToleranceSpread CalcToleranceSpread(const ToleranceRequest& r, const std::atomic<bool>* stop) {
  ToleranceSpread spread;
  spread.Seed = r.Seed;
  spread.Samples = r.Samples;
  spread.Problem = CheckRequest(r);
  if (spread.Problem) return spread;
  // CheckRequest has just required these figures, so they are present.
  spread.Nominal = *Figures(r, r.Parts);
  const auto n = static_cast<std::size_t>(r.Samples);
  spread.Values.reserve(n);
  std::vector<double> fo, q, h;
  fo.reserve(n);
  q.reserve(n);
  h.reserve(n);
  SpreadDraws draws = StageDraws(r);
  for (std::size_t i = 0; i < n; ++i) {
    // A stop returns the samples drawn so far in Values, with no summary figures or corner ranges.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      spread.Stopped = true;
      return spread;
    }
    const std::optional<TransferParameters> o = Figures(r, draws.Next().front());
    // An invalid sample keeps TransferParameters' default figures, so Values stays one entry per
    // draw; the summaries skip any NaN.
    TransferParameters v;
    if (o) {
      v = *o;
    } else {
      ++spread.InvalidSamples;
    }
    spread.Values.push_back(v);
    fo.push_back(v.Fo);
    q.push_back(v.Q);
    h.push_back(v.H);
  }
  spread.Fo = CalcSpreadFigures(std::move(fo));
  spread.Q = CalcSpreadFigures(std::move(q));
  spread.H = CalcSpreadFigures(std::move(h));
  spread.Worst =
      r.Circuit != nullptr
          ? CalcCircuitCorners(*r.Circuit, r.Response, r.Parts, r.RTolerance, r.CTolerance, r.OpAmp)
          : CalcWorstCase(r.Kind, r.Form, r.Parts, r.RTolerance, r.CTolerance, r.OpAmp);
  if (!spread.Worst.Proven) {
    // No proof bounds the finite-GBW figures over the box: the samples widen the ranges.
    const auto widen = [](ValueRange& range, const SpreadFigures& f) {
      // A figure with no valid samples has a NaN Min and leaves the range alone.
      if (std::isnan(f.Min)) return;
      range = {std::min(range.Min, f.Min), std::max(range.Max, f.Max)};
    };
    widen(spread.Worst.Fo, spread.Fo);
    widen(spread.Worst.Q, spread.Q);
    widen(spread.Worst.H, spread.H);
  }
  return spread;
}
