#include "engine/filter/cascade_step.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/numeric/dense_matrix.h"
#include "engine/numeric/scalar_search.h"

namespace {

// The chained state equations in the time unit 1/Unit: state 0 is the step input, held at 1;
// each factor adds its states in controllable form, driven by the previous factor's output.
struct StepSystem {
  DenseMatrix A;
  std::vector<double> C;  // output = C·state
  double Unit = 1;        // rad/s
};

StepSystem BuildSystem(const CascadeTransfer& t) {
  std::size_t size = 1;
  double logSum = 0;
  for (const StageTransfer& f : t.Factors) {
    size += static_cast<std::size_t>(f.Order);
    logSum += std::log(f.ScaleRadPerS);
  }
  StepSystem sys;
  sys.A = DenseMatrix(size);
  sys.Unit = std::exp(logSum / static_cast<double>(t.Factors.size()));
  std::vector<double> input(size, 0.0);  // the factor's input as a combination of states
  input[0] = 1;
  std::size_t first = 1;
  for (const StageTransfer& f : t.Factors) {
    const auto n = static_cast<std::size_t>(f.Order);
    // x = s / scale = p·k with p the derivative in the common time unit.
    const double k = sys.Unit / f.ScaleRadPerS;
    std::vector<double> a(n + 1);
    double power = 1;
    for (std::size_t i = 0; i <= n; ++i) {
      a[i] = f.Den[i] * power;
      power *= k;
    }
    const double lead = a[n];
    for (double& v : a) v /= lead;
    const double b = f.Gain * std::pow(k, f.Zeros) / lead;
    std::vector<double> c(n, 0.0);
    double feedthrough = 0;
    const auto zeros = static_cast<std::size_t>(f.Zeros);
    if (zeros == n) {
      feedthrough = b;
      for (std::size_t i = 0; i < n; ++i) c[i] = -b * a[i];
    } else {
      c[zeros] = b;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) sys.A.At(first + i, first + i + 1) = 1;
    const std::size_t last = first + n - 1;
    for (std::size_t i = 0; i < n; ++i) sys.A.At(last, first + i) = -a[i];
    for (std::size_t j = 0; j < size; ++j) sys.A.At(last, j) += input[j];
    std::vector<double> output(size, 0.0);
    for (std::size_t j = 0; j < size; ++j) output[j] = feedthrough * input[j];
    for (std::size_t i = 0; i < n; ++i) output[first + i] += c[i];
    input = output;
    first += n;
  }
  sys.C = input;
  return sys;
}

std::vector<double> AtRest(std::size_t size) {
  std::vector<double> s(size, 0.0);
  s[0] = 1;
  return s;
}

double Output(const StepSystem& sys, const std::vector<double>& state) {
  double y = 0;
  for (std::size_t i = 0; i < state.size(); ++i) y += sys.C[i] * state[i];
  return y;
}

double OutputAt(const StepSystem& sys, double tau) {
  return Output(sys, Multiply(Exponential(sys.A, tau), AtRest(sys.A.Size)));
}

// The slowest decay and the fastest ringing of the factors' poles, in units of sys.Unit.
struct Rates {
  double slowestDecay = INFINITY;
  double ringing = 0;
};

Rates PoleRates(const CascadeTransfer& t, double unit) {
  Rates r;
  for (const StageTransfer& f : t.Factors) {
    const double k = f.ScaleRadPerS / unit;
    if (f.Order == 1) {
      r.slowestDecay = std::min(r.slowestDecay, k * f.Den[0] / f.Den[1]);
      continue;
    }
    const double c1 = f.QuadC1;
    const double c0 = f.QuadC0;
    const double disc = c1 * c1 - 4 * c0;
    if (disc < 0) {
      r.slowestDecay = std::min(r.slowestDecay, k * c1 / 2);
      r.ringing = std::max(r.ringing, k * std::sqrt(-disc) / 2);
    } else {
      r.slowestDecay = std::min(r.slowestDecay, k * 2 * c0 / (c1 + std::sqrt(disc)));
    }
    if (f.Order == 3) r.slowestDecay = std::min(r.slowestDecay, -k * f.RealPole);
  }
  return r;
}

double FinalValue(const CascadeTransfer& t) {
  if (t.Kind == FilterKind::HighPass) return 0;
  double g = 1;
  for (const StageTransfer& f : t.Factors) g *= f.Gain / f.Den[0];
  return g;
}

struct Scan {
  double settlingTau = 0;
  double overshoot = 0;
};

Scan ScanStep(const CascadeTransfer& t, const StepSystem& sys, double band) {
  const double final = FinalValue(t);
  const double unit = std::abs(t.PassBandGain);
  const double direction =
      (t.Kind == FilterKind::LowPass ? 1.0 : -1.0) * (t.PassBandGain < 0 ? -1.0 : 1.0);
  const auto swing = [&](double y) { return direction * (y - final) / unit; };
  const auto outside = [&](double y) { return std::abs(y - final) / unit > band; };
  const Rates rates = PoleRates(t, sys.Unit);
  double span = 12 / rates.slowestDecay;
  for (int attempt = 0;; ++attempt) {
    double dt = span / 4000;
    if (rates.ringing > 0) dt = std::min(dt, 2 * std::numbers::pi / rates.ringing / 64);
    const double samples = std::min(std::ceil(span / dt), 4e5);
    const auto n = static_cast<std::size_t>(samples);
    dt = span / samples;
    const DenseMatrix phi = Exponential(sys.A, dt);
    std::vector<double> s = AtRest(sys.A.Size);
    std::size_t lastOutside = 0;
    bool everOutside = false;
    std::size_t extreme = 0;
    double extremeSwing = swing(Output(sys, s));
    for (std::size_t i = 0; i <= n; ++i) {
      const double y = Output(sys, s);
      // State equations that overflow give no figures.
      if (!std::isfinite(y)) return Scan{kNoValue, kNoValue};
      if (outside(y)) {
        lastOutside = i;
        everOutside = true;
      }
      const double sw = swing(y);
      if (sw > extremeSwing) {
        extremeSwing = sw;
        extreme = i;
      }
      s = Multiply(phi, s);
    }
    if (everOutside && lastOutside * 5 >= n * 4 && attempt < 8) {
      span *= 2;
      continue;
    }
    Scan scan;
    if (everOutside) {
      const double lo = static_cast<double>(lastOutside) * dt;
      scan.settlingTau = BisectBoundary([&](double time) { return !outside(OutputAt(sys, time)); },
                                        lo, lo + dt, {60, 1e-13, true});
    }
    if (extremeSwing > 0 && extreme > 0) {
      const SearchPeak peak =
          GoldenSectionMaximum([&](double time) { return swing(OutputAt(sys, time)); },
                               static_cast<double>(extreme - 1) * dt,
                               static_cast<double>(extreme + 1) * dt, {60, 1e-12, true});
      scan.overshoot = std::max(extremeSwing, peak.Value);
    }
    return scan;
  }
}

}  // namespace

std::vector<StepPoint> CascadeStepResponse(const CascadeTransfer& transfer, double untilS,
                                           int points) {
  std::vector<StepPoint> out;
  if (points <= 0 || transfer.Factors.empty() || !(untilS >= 0 && std::isfinite(untilS))) {
    return out;
  }
  const StepSystem sys = BuildSystem(transfer);
  const double dt = points > 1 ? untilS / (points - 1) : 0;
  const DenseMatrix phi = Exponential(sys.A, dt * sys.Unit);
  std::vector<double> s = AtRest(sys.A.Size);
  out.reserve(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) {
    const double y = Output(sys, s);
    if (!std::isfinite(y)) return {};
    out.push_back({dt * i, y});
    s = Multiply(phi, s);
  }
  return out;
}

std::vector<double> CascadeStepResponseAt(const CascadeTransfer& transfer,
                                          const std::vector<double>& timesS) {
  std::vector<double> out;
  if (transfer.Factors.empty()) return out;
  const StepSystem sys = BuildSystem(transfer);
  std::vector<double> s = AtRest(sys.A.Size);
  double at = 0;
  out.reserve(timesS.size());
  for (const double t : timesS) {
    if (t > at) {
      s = Multiply(Exponential(sys.A, (t - at) * sys.Unit), s);
      at = t;
    }
    const double y = Output(sys, s);
    if (!std::isfinite(y)) return {};
    out.push_back(y);
  }
  return out;
}

CascadeStepFigures CalcCascadeStepFigures(const CascadeTransfer& transfer, double band) {
  CascadeStepFigures f;
  if (!transfer.Stable || transfer.Factors.empty() || !(band > 0)) return f;
  const StepSystem sys = BuildSystem(transfer);
  const Scan scan = ScanStep(transfer, sys, band);
  f.OvershootPercent = 100 * scan.overshoot;
  f.SettlingTimeS = scan.settlingTau / sys.Unit;
  return f;
}

double CascadeStepDurationS(const CascadeTransfer& transfer) {
  const double settling = CalcCascadeStepFigures(transfer, 0.001).SettlingTimeS;
  if (!std::isfinite(settling)) return kNoValue;
  if (settling > 0) return 1.25 * settling;
  const StepSystem sys = BuildSystem(transfer);
  return 10 / (PoleRates(transfer, sys.Unit).slowestDecay * sys.Unit);
}
