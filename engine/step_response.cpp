#include "engine/step_response.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

#include "engine/matrix_exponential.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The state equations in the time unit 1/ωo, as a cascade that keeps every entry of the order of
// the poles: a first-order section (x − r pole, unit DC gain; order 3 only) drives the pole
// pair's section in controllable form. The state is (z1, z2, z3, u) with the step input u = 1
// held as a constant state, so that one matrix exponential advances both state and input.
struct StepModel {
  Matrix4 A{};                // d/dτ state = A·state
  std::array<double, 4> C{};  // output = C·state
};

StepModel BuildStepModel(const StageTransfer& t) {
  StepModel m;
  constexpr std::size_t z1 = 0, z2 = 1, z3 = 2, u = 3;
  const std::size_t w = t.Order == 3 ? z1 : u;  // what drives the pole pair
  double k = t.Gain / t.Lead;
  if (t.Order == 3) {
    // r/(x − r)·(−1): unit DC gain; the factor −r moves into the output gain.
    m.A[z1][z1] = t.RealPole;
    m.A[z1][u] = -t.RealPole;
    k /= -t.RealPole;
  }
  m.A[z2][z3] = 1;
  m.A[z3][z2] = -t.QuadC0;
  m.A[z3][z3] = -t.QuadC1;
  m.A[z3][w] += 1;
  if (t.Zeros == 0) {
    // 1/(x² + c1·x + c0)
    m.C[z2] = k;
  } else {
    // x²/(x² + c1·x + c0) = 1 − (c1·x + c0)/(x² + c1·x + c0)
    m.C[w] += k;
    m.C[z2] = -k * t.QuadC0;
    m.C[z3] = -k * t.QuadC1;
  }
  return m;
}

Matrix4 Propagator(const StepModel& m, double tau) {
  Matrix4 a = m.A;
  for (auto& row : a) {
    for (double& v : row) v *= tau;
  }
  return MatrixExponential(a);
}

using State = std::array<double, 4>;

State Advance(const Matrix4& phi, const State& s) {
  State next{};
  for (std::size_t i = 0; i < 4; ++i) {
    next[i] = phi[i][0] * s[0] + phi[i][1] * s[1] + phi[i][2] * s[2] + phi[i][3] * s[3];
  }
  return next;
}

double Output(const StepModel& m, const State& s) {
  return m.C[0] * s[0] + m.C[1] * s[1] + m.C[2] * s[2] + m.C[3] * s[3];
}

constexpr State kAtRest = {0, 0, 0, 1};

// The output at one time τ (in 1/ωo), straight from e^(A·τ).
double OutputAt(const StepModel& m, double tau) {
  return Output(m, Advance(Propagator(m, tau), kAtRest));
}

// The slowest decay rate and the fastest ringing of the poles, in units of ωo.
struct PoleRates {
  double slowestDecay;
  double ringing;  // 0 when the pole pair is real
};

PoleRates Rates(const StageTransfer& t) {
  const double c1 = t.QuadC1;
  const double c0 = t.QuadC0;
  const double disc = c1 * c1 - 4 * c0;
  PoleRates r{};
  if (disc < 0) {
    r.slowestDecay = c1 / 2;
    r.ringing = std::sqrt(-disc) / 2;
  } else {
    r.slowestDecay = 2 * c0 / (c1 + std::sqrt(disc));  // the smaller root, without cancellation
  }
  if (t.Order == 3) r.slowestDecay = std::min(r.slowestDecay, -t.RealPole);
  return r;
}

// What a scan of the output past its settling finds, in units of the pass-band gain.
struct StepScan {
  double settlingTau;  // the last time outside the band
  double overshoot;    // fraction of the pass-band gain, not negative
};

// Samples the output densely enough for its ringing until it stays inside the band for the last
// fifth of the span, then refines the last exit from the band and the largest swing past the
// final value on the exact output.
StepScan ScanStep(const StageTransfer& t, double band) {
  const StepModel m = BuildStepModel(t);
  const double final = StepFinalValue(t);
  const double unit = std::abs(t.PassBandGain);
  // The signed swing past the final value, against the direction from which the output comes.
  const double direction = (t.Zeros == 0 ? 1.0 : -1.0) * (t.PassBandGain < 0 ? -1.0 : 1.0);
  const auto swing = [&](double y) { return direction * (y - final) / unit; };
  const auto outside = [&](double y) { return std::abs(y - final) / unit > band; };

  const PoleRates rates = Rates(t);
  double span = 10 / rates.slowestDecay;
  constexpr double kMaxSamples = 4e6;
  for (int attempt = 0;; ++attempt) {
    double dt = span / 4000;
    if (rates.ringing > 0) dt = std::min(dt, 2 * std::numbers::pi / rates.ringing / 64);
    const double samples = std::min(std::ceil(span / dt), kMaxSamples);
    const auto n = static_cast<std::size_t>(samples);
    dt = span / samples;
    const Matrix4 phi = Propagator(m, dt);
    State s = kAtRest;
    std::size_t lastOutside = 0;
    bool everOutside = false;
    std::size_t extreme = 0;
    double extremeSwing = swing(Output(m, s));
    for (std::size_t i = 0; i <= n; ++i) {
      const double y = Output(m, s);
      if (outside(y)) {
        lastOutside = i;
        everOutside = true;
      }
      const double sw = swing(y);
      if (sw > extremeSwing) {
        extremeSwing = sw;
        extreme = i;
      }
      s = Advance(phi, s);
    }
    if (everOutside && lastOutside * 5 >= n * 4 && attempt < 12) {
      span *= 2;
      continue;
    }

    StepScan scan{0, 0};
    if (everOutside) {
      // Bisection between the last sample outside and the next one inside.
      double lo = static_cast<double>(lastOutside) * dt;
      double hi = lo + dt;
      for (int i = 0; i < 80 && hi - lo > 1e-15 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (outside(OutputAt(m, mid)) ? lo : hi) = mid;
      }
      scan.settlingTau = 0.5 * (lo + hi);
    }
    if (extremeSwing > 0 && extreme > 0) {
      // Golden-section search for the largest swing around the largest sample.
      constexpr double kGolden = 0.6180339887498949;
      double a = static_cast<double>(extreme - 1) * dt;
      double b = static_cast<double>(extreme + 1) * dt;
      double x1 = b - kGolden * (b - a);
      double x2 = a + kGolden * (b - a);
      double f1 = swing(OutputAt(m, x1));
      double f2 = swing(OutputAt(m, x2));
      for (int i = 0; i < 80 && b - a > 1e-13 * b; ++i) {
        if (f1 < f2) {
          a = x1;
          x1 = x2;
          f1 = f2;
          x2 = a + kGolden * (b - a);
          f2 = swing(OutputAt(m, x2));
        } else {
          b = x2;
          x2 = x1;
          f2 = f1;
          x1 = b - kGolden * (b - a);
          f1 = swing(OutputAt(m, x1));
        }
      }
      scan.overshoot = std::max({extremeSwing, f1, f2});
    }
    return scan;
  }
}

}  // namespace

std::vector<StepPoint> StepResponse(const StageTransfer& transfer, double untilS, int points) {
  std::vector<StepPoint> result;
  if (points <= 0) return result;
  result.reserve(static_cast<std::size_t>(points));
  const StepModel m = BuildStepModel(transfer);
  const double dt = points > 1 ? untilS / (points - 1) : 0.0;
  const Matrix4 phi = Propagator(m, dt * transfer.ScaleRadPerS);
  State s = kAtRest;
  for (int i = 0; i < points; ++i) {
    result.push_back({i == points - 1 && points > 1 ? untilS : dt * i, Output(m, s)});
    s = Advance(phi, s);
  }
  return result;
}

std::vector<double> StepResponseAt(const StageTransfer& transfer, std::span<const double> timesS) {
  std::vector<double> result;
  result.reserve(timesS.size());
  const StepModel m = BuildStepModel(transfer);
  State s = kAtRest;
  double now = 0;
  double lastStep = -1;
  Matrix4 phi{};
  for (const double t : timesS) {
    const double step = t - now;
    if (step > 0) {
      // Uneven steps get their own propagator; a repeated step reuses the last one.
      if (step != lastStep) {
        phi = Propagator(m, step * transfer.ScaleRadPerS);
        lastStep = step;
      }
      s = Advance(phi, s);
      now = t;
    }
    result.push_back(Output(m, s));
  }
  return result;
}

double StepFinalValue(const StageTransfer& transfer) {
  if (!transfer.Stable) return kNaN;
  return transfer.Zeros == 0 ? transfer.Gain / transfer.Den[0] : 0.0;
}

double StepSettlingTimeS(const StageTransfer& transfer, double band) {
  if (!transfer.Stable) return kNaN;
  return ScanStep(transfer, band).settlingTau / transfer.ScaleRadPerS;
}

double StepOvershootPercent(const StageTransfer& transfer) {
  if (!transfer.Stable) return kNaN;
  return 100 * ScanStep(transfer, 0.01).overshoot;
}

double DefaultStepDurationS(const StageTransfer& transfer) {
  if (!transfer.Stable) return kNaN;
  double settling = StepSettlingTimeS(transfer, 1e-3);
  if (settling == 0) settling = 10 / Rates(transfer).slowestDecay / transfer.ScaleRadPerS;
  return 1.25 * settling;
}
