#include "engine/response/step_response.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>

#include "engine/numeric/matrix_exponential.h"
#include "engine/numeric/scalar_search.h"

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

// The pole pair's two real poles −slow and −fast in units of ωo (slow ≤ fast), without
// cancellation or overflow; nothing when the pair rings or does not decay.
struct RealPair {
  double slow;
  double fast;
};

std::optional<RealPair> RealPairRates(double c1, double c0) {
  if (!(c1 > 0) || !(c0 > 0) || !std::isfinite(c1) || !std::isfinite(c0)) return std::nullopt;
  const double half = c1 / 2;
  const double r = (c0 / half) / half;  // 4Q²: real poles up to 1
  if (!(r <= 1)) return std::nullopt;
  const double fast = half * (1 + std::sqrt(1 - r));
  return RealPair{c0 / fast, fast};
}

// From this ratio of the real poles on the two exponentials are exact to a few units of
// rounding; below it the matrix exponential is.
constexpr double kClosedFormRatio = 4;
// Beyond this ratio of the real poles the matrix exponential of the controllable form loses
// digits; a third-order stage that far apart has no step here.
constexpr double kPropagatorRatio = 1e6;
// Nor when the op-amp's pole lies more than this many times faster than the pair's slowest decay.
constexpr double kOpAmpPoleRatio = 1e12;
// A step whose ringing is more than this many times faster than its slowest decay (a second-order
// Q above about 5000) is not scanned for its figures.
constexpr double kMaxRingingPerDecay = 1e4;

// The output of a stage at any time: the sum of its two decaying exponentials for a second-order
// stage with real poles far enough apart, otherwise the propagated state equations.
class StepEvaluator {
 public:
  explicit StepEvaluator(const StageTransfer& t) : model_(BuildStepModel(t)) {
    lowPass_ = t.Zeros == 0;
    gain_ = t.Gain / t.Lead;
    final_ = t.Gain / t.Den[0];
    computable_ = std::isfinite(t.ScaleRadPerS) && t.ScaleRadPerS > 0 && std::isfinite(gain_) &&
                  gain_ != 0 && std::isfinite(t.QuadC0) && std::isfinite(t.QuadC1) &&
                  (t.Order == 2 || std::isfinite(t.RealPole));
    for (const auto& row : model_.A) {
      for (const double v : row) computable_ = computable_ && std::isfinite(v);
    }
    if (t.Order == 3) {
      // The op-amp's pole against the pair's slowest decay.
      const auto pair = RealPairRates(t.QuadC1, t.QuadC0);
      const double slowest = pair ? pair->slow : t.QuadC1 / 2;
      if (!(-t.RealPole <= kOpAmpPoleRatio * slowest)) computable_ = false;
    }
    if (const auto pair = RealPairRates(t.QuadC1, t.QuadC0)) {
      const double ratio = pair->fast / pair->slow;
      if (t.Order == 2 && ratio >= kClosedFormRatio) {
        closed_ = true;
        pair_ = *pair;
      } else if (!(ratio <= kPropagatorRatio)) {
        computable_ = false;
      }
    }
  }

  bool Computable() const { return computable_; }
  bool ClosedForm() const { return closed_; }
  const StepModel& Model() const { return model_; }

  // The output at τ (in 1/ωo), straight from the closed form or e^(A·τ).
  double At(double tau) const {
    if (!closed_) return Output(model_, Advance(Propagator(model_, tau), kAtRest));
    const double a = pair_.slow;
    const double b = pair_.fast;
    if (lowPass_) {
      // (k/ab)·(1 − (b·e^(−aτ) − a·e^(−bτ))/(b − a)), in the expm1 form that keeps the early
      // rise; it never passes its final value.
      const double y = final_ * ((a * std::expm1(-b * tau) - b * std::expm1(-a * tau)) / (b - a));
      return final_ > 0 ? std::clamp(y, 0.0, final_) : std::clamp(y, final_, 0.0);
    }
    // k·(b·e^(−bτ) − a·e^(−aτ))/(b − a): the jump to k, then the swing below zero.
    return gain_ * ((b * std::exp(-b * tau) - a * std::exp(-a * tau)) / (b - a));
  }

 private:
  StepModel model_;
  bool lowPass_ = true;
  double gain_ = 0;
  double final_ = 0;  // the low-pass's final value k/(ab), as StepFinalValue gives it
  bool computable_ = true;
  bool closed_ = false;
  RealPair pair_{};
};

// The output at 0, dt, 2·dt, … in turn.
class StepSampler {
 public:
  StepSampler(const StepEvaluator& e, double dt) : evaluator_(e), dt_(dt) {
    if (!e.ClosedForm()) phi_ = Propagator(e.Model(), dt);
  }

  double Next() {
    if (evaluator_.ClosedForm()) return evaluator_.At(static_cast<double>(index_++) * dt_);
    const double y = Output(evaluator_.Model(), state_);
    state_ = Advance(phi_, state_);
    return y;
  }

 private:
  const StepEvaluator& evaluator_;
  double dt_;
  Matrix4 phi_{};
  State state_ = kAtRest;
  std::size_t index_ = 0;
};

// The slowest decay rate and the fastest ringing of the poles, in units of ωo.
struct PoleRates {
  double slowestDecay;
  double ringing;  // 0 when the pole pair is real
};

PoleRates Rates(const StageTransfer& t) {
  PoleRates r{};
  if (const auto pair = RealPairRates(t.QuadC1, t.QuadC0)) {
    r.slowestDecay = pair->slow;
  } else {
    r.slowestDecay = t.QuadC1 / 2;
    const double half = t.QuadC1 / 2;
    r.ringing = std::sqrt(t.QuadC0 - half * half);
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
// final value on the exact output. Nothing when the stage's step cannot be computed.
std::optional<StepScan> ScanStep(const StageTransfer& t, double band) {
  const StepEvaluator evaluator(t);
  const double final = StepFinalValue(t);
  const double unit = std::abs(t.PassBandGain);
  if (!evaluator.Computable() || !std::isfinite(final) || !(unit > 0) || !std::isfinite(unit) ||
      !(band > 0)) {
    return std::nullopt;
  }
  // The signed swing past the final value, against the direction from which the output comes.
  const double direction = (t.Zeros == 0 ? 1.0 : -1.0) * (t.PassBandGain < 0 ? -1.0 : 1.0);
  const auto swing = [&](double y) { return direction * (y - final) / unit; };
  const auto outside = [&](double y) { return std::abs(y - final) / unit > band; };

  const PoleRates rates = Rates(t);
  double span = 10 / rates.slowestDecay;
  if (!std::isfinite(span) || !(span > 0) || !std::isfinite(rates.ringing)) return std::nullopt;
  // Ringing this much faster than the slowest decay needs more samples than a scan may take.
  if (!(rates.ringing <= kMaxRingingPerDecay * rates.slowestDecay)) return std::nullopt;
  constexpr double kMaxSamples = 4e6;
  constexpr double kSampleBudget = 8e6;  // over all attempts
  constexpr int kMaxDoublings = 12;
  double spent = 0;
  for (int attempt = 0;; ++attempt) {
    double dt = span / 4000;
    if (rates.ringing > 0) dt = std::min(dt, 2 * std::numbers::pi / rates.ringing / 64);
    const double samples = std::min(std::ceil(span / dt), kMaxSamples);
    if (!(samples >= 1)) return std::nullopt;
    const auto n = static_cast<std::size_t>(samples);
    dt = span / samples;
    StepSampler sampler(evaluator, dt);
    std::size_t lastOutside = 0;
    bool everOutside = false;
    std::size_t extreme = 0;
    double extremeSwing = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i <= n; ++i) {
      const double y = sampler.Next();
      if (!std::isfinite(y)) return std::nullopt;
      if (outside(y)) {
        lastOutside = i;
        everOutside = true;
      }
      const double sw = swing(y);
      if (sw > extremeSwing) {
        extremeSwing = sw;
        extreme = i;
      }
    }
    spent += samples;
    if (everOutside && lastOutside * 5 >= n * 4 && attempt < kMaxDoublings &&
        spent < kSampleBudget) {
      span *= 2;
      continue;
    }

    StepScan scan{0, 0};
    if (everOutside) {
      // Bisection between the last sample outside and the next one inside.
      const double lo = static_cast<double>(lastOutside) * dt;
      scan.settlingTau = BisectBoundary([&](double time) { return !outside(evaluator.At(time)); },
                                        lo, lo + dt, {80, 1e-15, true});
    }
    if (extremeSwing > 0 && extreme > 0) {
      // Golden-section search for the largest swing around the largest sample.
      const SearchPeak peak =
          GoldenSectionMaximum([&](double time) { return swing(evaluator.At(time)); },
                               static_cast<double>(extreme - 1) * dt,
                               static_cast<double>(extreme + 1) * dt, {80, 1e-13, true});
      scan.overshoot = std::max(extremeSwing, peak.Value);
    }
    return scan;
  }
}

}  // namespace

std::vector<StepPoint> StepResponse(const StageTransfer& transfer, double untilS, int points) {
  std::vector<StepPoint> result;
  const StepEvaluator evaluator(transfer);
  const double wo = transfer.ScaleRadPerS;
  if (points <= 0 || !evaluator.Computable() || !(untilS >= 0) || !std::isfinite(untilS) ||
      !std::isfinite(untilS * wo)) {
    return result;
  }
  result.reserve(static_cast<std::size_t>(points));
  const double dt = points > 1 ? untilS / (points - 1) : 0.0;
  StepSampler sampler(evaluator, dt * wo);
  for (int i = 0; i < points; ++i) {
    result.push_back({i == points - 1 && points > 1 ? untilS : dt * i, sampler.Next()});
  }
  return result;
}

std::vector<double> StepResponseAt(const StageTransfer& transfer, std::span<const double> timesS) {
  std::vector<double> result;
  result.reserve(timesS.size());
  const StepEvaluator evaluator(transfer);
  if (!evaluator.Computable()) {
    result.assign(timesS.size(), kNaN);
    return result;
  }
  const StepModel& m = evaluator.Model();
  State s = kAtRest;
  double now = 0;
  double lastStep = -1;
  Matrix4 phi{};
  for (const double t : timesS) {
    if (!(t >= 0) || !std::isfinite(t * transfer.ScaleRadPerS)) {
      result.push_back(kNaN);
      continue;
    }
    if (evaluator.ClosedForm()) {
      result.push_back(evaluator.At(t * transfer.ScaleRadPerS));
      continue;
    }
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
  const std::optional<StepScan> scan = ScanStep(transfer, band);
  if (!scan) return kNaN;
  const double settling = scan->settlingTau / transfer.ScaleRadPerS;
  return std::isfinite(settling) ? settling : kNaN;
}

double StepOvershootPercent(const StageTransfer& transfer) {
  if (!transfer.Stable) return kNaN;
  const std::optional<StepScan> scan = ScanStep(transfer, 0.01);
  return scan ? 100 * scan->overshoot : kNaN;
}

double DefaultStepDurationS(const StageTransfer& transfer) {
  if (!transfer.Stable) return kNaN;
  double settling = StepSettlingTimeS(transfer, 1e-3);
  if (settling == 0) settling = 10 / Rates(transfer).slowestDecay / transfer.ScaleRadPerS;
  const double span = 1.25 * settling;
  return std::isfinite(span) && span > 0 ? span : kNaN;
}
