#include "engine/response/step_response.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "engine/numeric/dense_matrix.h"
#include "engine/numeric/scalar_search.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The pole pair's two real poles −slow and −fast in units of its ωo (slow ≤ fast), without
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
// digits; a pair that far apart has no step here unless the closed form gives it.
constexpr double kPropagatorRatio = 1e6;
// Nor when a stage's op-amp pole lies more than this many times faster than the pair's slowest
// decay, or a stage of a chain decays this many times faster than the slowest.
constexpr double kDecayRatio = 1e12;
// A step whose ringing is more than this many times faster than its slowest decay (a second-order
// Q above about 5000) is not scanned for its figures.
constexpr double kMaxRingingPerDecay = 1e4;

// The slowest decay rate and the fastest ringing of the poles.
struct PoleRates {
  double slowestDecay;
  double ringing;  // 0 when every pole is real
};

// One factor's, in units of its own ωo.
PoleRates FactorRates(const StageTransfer& t) {
  PoleRates r{};
  if (t.Order == 1) {
    r.slowestDecay = t.Den[0] / t.Den[1];
    return r;
  }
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

// The state equations of the chain in the time unit 1/Unit: each factor's sections in turn,
// driven by the previous factor's output, with the step input u = 1 held as the last state, so
// that one matrix exponential advances both state and input. A second- or third-order factor is
// a first-order section (x − r pole, unit DC gain; order 3 only) driving the pole pair's section
// in controllable form; a first-order factor is one section. Each factor passes its output on
// with a gain of magnitude 1 (its sign kept); the product of their magnitudes scales only the
// chain's output, so that a stage of huge gain puts no huge entry into A, whose exponential would
// lose the final value in its rounding.
struct StepModel {
  DenseMatrix A;          // d/dτ state = A·state
  std::vector<double> C;  // output = C·state
  std::vector<double> Rest;
  double Unit = 1;  // rad/s
};

StepModel BuildStepModel(std::span<const StageTransfer> factors) {
  StepModel m;
  std::size_t size = 1;
  double logSum = 0;
  for (const StageTransfer& f : factors) {
    size += static_cast<std::size_t>(std::clamp(f.Order, 1, 3));
    logSum += std::log(f.ScaleRadPerS);
  }
  m.A = DenseMatrix(size);
  m.Rest.assign(size, 0.0);
  const std::size_t u = size - 1;
  m.Rest[u] = 1;
  m.Unit = factors.size() == 1 ? factors[0].ScaleRadPerS
                               : std::exp(logSum / static_cast<double>(factors.size()));
  std::vector<double> input(size, 0.0);  // what drives the factor, as a combination of states
  input[u] = 1;
  std::size_t first = 0;
  double outputScale = 1;  // the product of the factors' gain magnitudes
  // ±1 for the factor's gain k, whose magnitude moves into outputScale.
  const auto unit = [&](double k) {
    outputScale *= std::abs(k);
    return k < 0 ? -1.0 : 1.0;
  };
  // row += scale·v, leaving the entries that v does not reach as they are.
  const auto add = [&](std::size_t row, const std::vector<double>& v, double scale) {
    for (std::size_t j = 0; j < size; ++j) {
      if (v[j] != 0) m.A.At(row, j) += scale * v[j];
    }
  };
  for (const StageTransfer& f : factors) {
    const auto order = static_cast<std::size_t>(std::clamp(f.Order, 1, 3));
    std::vector<double> output(size, 0.0);
    if (order == 1) {
      // Gain·x^zeros/(d1·x + d0) = g·x^zeros/(x + p): the state follows 1/(x + p) of the input.
      const std::size_t z = first;
      const double p = f.Den[0] / f.Den[1];
      const double g = unit(f.Gain / f.Den[1]);
      m.A.At(z, z) = -p;
      add(z, input, 1);
      if (f.Zeros == 0) {
        output[z] = g;
      } else {
        // g·x/(x + p) = g − g·p/(x + p)
        for (std::size_t j = 0; j < size; ++j) output[j] = g * input[j];
        output[z] = -g * p;
      }
    } else {
      const std::size_t z1 = first;
      const std::size_t z2 = first + order - 2;
      const std::size_t z3 = z2 + 1;
      std::vector<double> w = input;  // what drives the pole pair
      double k = f.Gain / f.Lead;
      if (order == 3) {
        // r/(x − r)·(−1): unit DC gain; the factor −r moves into the output gain.
        m.A.At(z1, z1) = f.RealPole;
        add(z1, input, -f.RealPole);
        k /= -f.RealPole;
        w.assign(size, 0.0);
        w[z1] = 1;
      }
      k = unit(k);
      m.A.At(z2, z3) = 1;
      m.A.At(z3, z2) = -f.QuadC0;
      m.A.At(z3, z3) = -f.QuadC1;
      add(z3, w, 1);
      if (f.Zeros == 0) {
        // 1/(x² + c1·x + c0)
        output[z2] = k;
      } else if (f.Zeros == 1) {
        // x/(x² + c1·x + c0): the derivative of the state above
        output[z3] = k;
      } else {
        // x²/(x² + c1·x + c0) = 1 − (c1·x + c0)/(x² + c1·x + c0)
        for (std::size_t j = 0; j < size; ++j) {
          if (w[j] != 0) output[j] += k * w[j];
        }
        output[z2] = -k * f.QuadC0;
        output[z3] = -k * f.QuadC1;
      }
    }
    // d/dτ = (ωo/Unit)·d/dτo for the factor's own time unit.
    const double ratio = f.ScaleRadPerS / m.Unit;
    if (ratio != 1) {
      for (std::size_t i = first; i < first + order; ++i) {
        for (std::size_t j = 0; j < size; ++j) m.A.At(i, j) *= ratio;
      }
    }
    input = std::move(output);
    first += order;
  }
  m.C = std::move(input);
  if (outputScale != 1) {
    for (double& c : m.C) c *= outputScale;
  }
  return m;
}

double Output(const StepModel& m, const std::vector<double>& s) { return Dot(m.C, s); }

// The output of the chain at any time: the sum of two decaying exponentials for a lone
// second-order stage with real poles far enough apart, otherwise the propagated state equations.
class StepEvaluator {
 public:
  explicit StepEvaluator(const StepChain& chain) : model_(BuildStepModel(chain.Factors)) {
    const auto factors = chain.Factors;
    stable_ = chain.Stable;
    computable_ = !factors.empty();
    lowPass_ = true;
    final_ = 1;
    for (const StageTransfer& t : factors) {
      lowPass_ = lowPass_ && t.Zeros == 0;
      final_ *= t.Gain / t.Den[0];
      const double gain = t.Gain / t.Lead;
      computable_ = computable_ && std::isfinite(t.ScaleRadPerS) && t.ScaleRadPerS > 0 &&
                    std::isfinite(gain) && gain != 0 && std::isfinite(t.QuadC0) &&
                    std::isfinite(t.QuadC1) && (t.Order != 3 || std::isfinite(t.RealPole));
    }
    if (!lowPass_) final_ = 0;
    computable_ = computable_ && AllFinite(model_.A);
    if (!computable_) return;
    for (const StageTransfer& t : factors) {
      if (t.Order == 1) continue;
      const auto pair = RealPairRates(t.QuadC1, t.QuadC0);
      if (t.Order == 3) {
        // The op-amp's pole against the pair's slowest decay.
        const double slowest = pair ? pair->slow : t.QuadC1 / 2;
        if (!(-t.RealPole <= kDecayRatio * slowest)) computable_ = false;
      }
      if (!pair) continue;
      const double ratio = pair->fast / pair->slow;
      if (factors.size() == 1 && t.Order == 2 && ratio >= kClosedFormRatio) {
        closed_ = true;
        pair_ = *pair;
        gain_ = t.Gain / t.Lead;
        bandPass_ = t.Zeros == 1;
      } else if (!(ratio <= kPropagatorRatio)) {
        computable_ = false;
      }
    }
    // The stages' slowest decays against one another, in the chain's time unit.
    rates_ = {std::numeric_limits<double>::infinity(), 0};
    double fastestFactor = 0;
    for (const StageTransfer& t : factors) {
      const PoleRates r = FactorRates(t);
      const double k = t.ScaleRadPerS / model_.Unit;
      const double slowest = factors.size() == 1 ? r.slowestDecay : k * r.slowestDecay;
      rates_.slowestDecay = std::min(rates_.slowestDecay, slowest);
      rates_.ringing = std::max(rates_.ringing, factors.size() == 1 ? r.ringing : k * r.ringing);
      fastestFactor = std::max(fastestFactor, slowest);
    }
    if (factors.size() > 1 && rates_.slowestDecay > 0 &&
        !(fastestFactor <= kDecayRatio * rates_.slowestDecay)) {
      computable_ = false;
    }
  }

  bool Computable() const { return computable_; }
  bool ClosedForm() const { return closed_; }
  bool LowPass() const { return lowPass_; }
  double Final() const { return stable_ ? final_ : kNaN; }
  const StepModel& Model() const { return model_; }
  const PoleRates& Rates() const { return rates_; }

  // e^(A·τ): NaN throughout when A·τ overflows.
  DenseMatrix Propagator(double tau) const { return Exponential(model_.A, tau); }

  // The output after the state s is advanced by phi; a propagator that overflows leaves a stable
  // chain settled (A·τ overflows only some 10²⁸⁰ decays after the step).
  bool Settles(const DenseMatrix& phi) const { return stable_ && !AllFinite(phi); }

  // The output at τ (in 1/Unit), straight from the closed form or e^(A·τ).
  double At(double tau) const {
    if (!closed_) {
      const DenseMatrix phi = Propagator(tau);
      if (Settles(phi)) return final_;
      return Output(model_, Multiply(phi, model_.Rest));
    }
    const double a = pair_.slow;
    const double b = pair_.fast;
    if (lowPass_) {
      // (k/ab)·(1 − (b·e^(−aτ) − a·e^(−bτ))/(b − a)), in the expm1 form that keeps the early
      // rise; it never passes its final value.
      const double y = final_ * ((a * std::expm1(-b * tau) - b * std::expm1(-a * tau)) / (b - a));
      return final_ > 0 ? std::clamp(y, 0.0, final_) : std::clamp(y, final_, 0.0);
    }
    if (bandPass_) {
      // k·(e^(−aτ) − e^(−bτ))/(b − a): the rise from zero and the decay back to it.
      return gain_ * ((std::expm1(-a * tau) - std::expm1(-b * tau)) / (b - a));
    }
    // k·(b·e^(−bτ) − a·e^(−aτ))/(b − a): the jump to k, then the swing below zero.
    return gain_ * ((b * std::exp(-b * tau) - a * std::exp(-a * tau)) / (b - a));
  }

 private:
  StepModel model_;
  PoleRates rates_{};
  bool stable_ = false;
  bool lowPass_ = true;
  bool bandPass_ = false;  // the closed form's factor has one zero at DC
  double gain_ = 0;        // the lone stage's Gain/Lead
  double final_ = 0;       // where a stable chain settles, as ChainStepFinalValue gives it
  bool computable_ = true;
  bool closed_ = false;
  RealPair pair_{};
};

// The output at 0, dt, 2·dt, … in turn.
class StepSampler {
 public:
  StepSampler(const StepEvaluator& e, double dt) : evaluator_(e), dt_(dt) {
    if (e.ClosedForm()) return;
    phi_ = e.Propagator(dt);
    settles_ = e.Settles(phi_);
    state_ = e.Model().Rest;
  }

  double Next() {
    if (evaluator_.ClosedForm()) {
      // The first sample at 0 also when dt is beyond the doubles.
      const double tau = index_ == 0 ? 0.0 : static_cast<double>(index_) * dt_;
      ++index_;
      return evaluator_.At(tau);
    }
    if (settled_) return evaluator_.Final();
    const double y = Output(evaluator_.Model(), state_);
    settled_ = settles_;
    MultiplyInto(phi_, state_, next_);
    std::swap(state_, next_);
    return y;
  }

 private:
  const StepEvaluator& evaluator_;
  double dt_;
  DenseMatrix phi_;
  bool settles_ = false;
  bool settled_ = false;
  std::vector<double> state_;
  std::vector<double> next_;
  std::size_t index_ = 0;
};

// What a scan of the output past its settling finds, in units of the pass-band gain.
struct StepScan {
  double settlingTau;  // the last time outside the band
  double overshoot;    // fraction of the pass-band gain, not negative
};

// Samples the output densely enough for its ringing until it stays inside the band for the last
// fifth of the span, then refines the last exit from the band and the largest swing past the
// final value on the exact output. Nothing when the step cannot be computed.
std::optional<StepScan> ScanStep(const StepEvaluator& evaluator, const StepChain& chain,
                                 double band) {
  const double final = evaluator.Final();
  const double unit = std::abs(chain.PassBandGain);
  if (!evaluator.Computable() || !std::isfinite(final) || !(unit > 0) || !std::isfinite(unit) ||
      !(band > 0)) {
    return std::nullopt;
  }
  // The signed swing past the final value, against the direction from which the output comes.
  const double direction =
      (evaluator.LowPass() ? 1.0 : -1.0) * (chain.PassBandGain < 0 ? -1.0 : 1.0);
  const auto swing = [&](double y) { return direction * (y - final) / unit; };
  const auto outside = [&](double y) { return std::abs(y - final) / unit > band; };

  const PoleRates rates = evaluator.Rates();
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

StepChain StageStepChain(const StageTransfer& transfer) {
  return {std::span<const StageTransfer>(&transfer, 1), transfer.PassBandGain, transfer.Stable};
}

std::vector<StepPoint> ChainStepResponse(const StepChain& chain, double untilS, int points) {
  std::vector<StepPoint> result;
  if (points <= 0 || chain.Factors.empty()) return result;
  const StepEvaluator evaluator(chain);
  const double unit = evaluator.Model().Unit;
  if (!evaluator.Computable() || !(untilS >= 0) || !std::isfinite(untilS)) return result;
  result.reserve(static_cast<std::size_t>(points));
  const double dt = points > 1 ? untilS / (points - 1) : 0.0;
  StepSampler sampler(evaluator, dt * unit);
  for (int i = 0; i < points; ++i) {
    result.push_back({i == points - 1 && points > 1 ? untilS : dt * i, sampler.Next()});
  }
  return result;
}

std::vector<double> ChainStepResponseAt(const StepChain& chain, std::span<const double> timesS) {
  std::vector<double> result;
  result.reserve(timesS.size());
  if (chain.Factors.empty()) {
    result.assign(timesS.size(), kNaN);
    return result;
  }
  const StepEvaluator evaluator(chain);
  if (!evaluator.Computable()) {
    result.assign(timesS.size(), kNaN);
    return result;
  }
  const StepModel& m = evaluator.Model();
  std::vector<double> s = m.Rest;
  std::vector<double> next;
  bool settled = false;
  double now = 0;
  double lastStep = -1;
  DenseMatrix phi;
  for (const double t : timesS) {
    if (!(t >= 0) || !std::isfinite(t)) {
      result.push_back(kNaN);
      continue;
    }
    if (evaluator.ClosedForm()) {
      result.push_back(evaluator.At(t * m.Unit));
      continue;
    }
    const double step = t - now;
    if (step > 0 && !settled) {
      // Uneven steps get their own propagator; a repeated step reuses the last one.
      if (step != lastStep) {
        phi = evaluator.Propagator(step * m.Unit);
        lastStep = step;
      }
      settled = evaluator.Settles(phi);
      MultiplyInto(phi, s, next);
      std::swap(s, next);
      now = t;
    }
    result.push_back(settled ? evaluator.Final() : Output(m, s));
  }
  return result;
}

double ChainStepFinalValue(const StepChain& chain) {
  if (!chain.Stable || chain.Factors.empty()) return kNaN;
  bool lowPass = true;
  double g = 1;
  for (const StageTransfer& t : chain.Factors) {
    lowPass = lowPass && t.Zeros == 0;
    g *= t.Gain / t.Den[0];
  }
  return lowPass ? g : 0.0;
}

StepFigures ChainStepFigures(const StepChain& chain, double band) {
  StepFigures f;
  if (!chain.Stable || chain.Factors.empty()) return f;
  const StepEvaluator evaluator(chain);
  const std::optional<StepScan> scan = ScanStep(evaluator, chain, band);
  if (!scan) return f;
  f.OvershootPercent = 100 * scan->overshoot;
  const double settling = scan->settlingTau / evaluator.Model().Unit;
  f.SettlingTimeS = std::isfinite(settling) ? settling : kNaN;
  return f;
}

double ChainStepDurationS(const StepChain& chain) {
  if (!chain.Stable || chain.Factors.empty()) return kNaN;
  double settling = ChainStepFigures(chain, 1e-3).SettlingTimeS;
  if (settling == 0) {
    const StepEvaluator evaluator(chain);
    settling = 10 / evaluator.Rates().slowestDecay / evaluator.Model().Unit;
  }
  const double span = 1.25 * settling;
  return std::isfinite(span) && span > 0 ? span : kNaN;
}

std::vector<StepPoint> StepResponse(const StageTransfer& transfer, double untilS, int points) {
  return ChainStepResponse(StageStepChain(transfer), untilS, points);
}

std::vector<double> StepResponseAt(const StageTransfer& transfer, std::span<const double> timesS) {
  return ChainStepResponseAt(StageStepChain(transfer), timesS);
}

double StepFinalValue(const StageTransfer& transfer) {
  return ChainStepFinalValue(StageStepChain(transfer));
}

double StepSettlingTimeS(const StageTransfer& transfer, double band) {
  return ChainStepFigures(StageStepChain(transfer), band).SettlingTimeS;
}

double StepOvershootPercent(const StageTransfer& transfer) {
  return ChainStepFigures(StageStepChain(transfer), 0.01).OvershootPercent;
}

double DefaultStepDurationS(const StageTransfer& transfer) {
  return ChainStepDurationS(StageStepChain(transfer));
}
