#include "engine/stage/stage_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <numbers>

// The node equations of the stage, with VB the non-inverting input, Vn = β·Vout the inverting
// input (β = 1 for the follower, R3/(R3 + R4) with the gain resistors) and the op-amp's output an
// ideal source Vout = A(s)·(VB − β·Vout), so that VB = m(s)·Vout with m(s) = β + 1/A(s).
//
// Low-pass (IN –R1– A –R2– B, C1 from A to OUT, C2 from B to ground):
//   node B:  (VA − VB)/R2 = s·C2·VB              →  VA = VB·(1 + s·R2·C2)
//   node A:  (Vin − VA)/R1 + (VB − VA)/R2 + (Vout − VA)·s·C1 = 0
//   → Vin = VB·D0(s) − Vout·s·R1·C1,  D0(s) = 1 + s·a1 + s²·a2,
//     a1 = R1·C1 + R1·C2 + R2·C2,  a2 = R1·R2·C1·C2
//   → H(s) = 1 / (m(s)·D0(s) − s·R1·C1).
// High-pass (IN –C1– A –C2– B, R1 from A to OUT, R2 from B to ground):
//   node B:  (VA − VB)·s·C2 = VB/R2               →  VA = VB·(1 + s·R2·C2)/(s·R2·C2)
//   node A:  (Vin − VA)·s·C1 + (VB − VA)·s·C2 + (Vout − VA)/R1 = 0
//   → Vin·s²·a2 = VB·D0(s) − Vout·s·R2·C2 with the same D0, a1 and a2
//   → H(s) = s²·a2 / (m(s)·D0(s) − s·R2·C2).
// Both share the denominator m(s)·D0(s) − s·f, with the feedback constant f = R1·C1 (low-pass)
// or R2·C2 (high-pass). The single-pole op-amp gives 1/A(s) = 1/A0 + s·τ, τ = 1/(2π·GBW), so
// m(s) = b + s·τ with b = β + 1/A0, and the denominator is of third order:
//   b + s·(b·a1 + τ − f) + s²·(b·a2 + τ·a1) + s³·τ·a2.
// The ideal op-amp is τ = 0 and b = β (second order). In x = s·√a2 (ωo = 1/√a2) the numerator
// is 1 (low-pass) or x² (high-pass), and the denominator
//   b + (b·a1 + τ − f)·ωo·x + (b + τ·ωo·a1·ωo)·x² + τ·ωo·x³.

namespace {

constexpr double kPi = std::numbers::pi;

// x³ + a2·x² + a1·x + a0 and its derivative at x.
struct CubicValue {
  double f, df;
};
CubicValue EvaluateMonicCubic(double a2, double a1, double a0, double x) {
  return {((x + a2) * x + a1) * x + a0, (3 * x + 2 * a2) * x + a1};
}

// A real root of the monic cubic: Newton's method kept inside a bracket that always holds a sign
// change, so that it cannot leave it, then polished to the last bit.
double CubicRealRoot(double a2, double a1, double a0) {
  const double bound = 1 + std::max({std::abs(a2), std::abs(a1), std::abs(a0)});
  double lo = -bound;  // f(lo) < 0
  double hi = a0 > 0 ? 0.0 : bound;
  if (a0 == 0) return 0;
  double x = 0.5 * (lo + hi);
  for (int i = 0; i < 400; ++i) {
    const CubicValue v = EvaluateMonicCubic(a2, a1, a0, x);
    if (v.f == 0) return x;
    if (v.f < 0) {
      lo = x;
    } else {
      hi = x;
    }
    double next = v.df != 0 ? x - v.f / v.df : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (next == x || hi - lo <= 4 * std::numeric_limits<double>::epsilon() * std::abs(x)) {
      return next;
    }
    x = next;
  }
  return x;
}

// Newton steps on the cubic from a root that is already close.
double PolishRoot(double a2, double a1, double a0, double x) {
  for (int i = 0; i < 3; ++i) {
    const CubicValue v = EvaluateMonicCubic(a2, a1, a0, x);
    if (v.df == 0 || v.f == 0) break;
    x -= v.f / v.df;
  }
  return x;
}

// Splits the monic cubic into (x − r)·(x² + c1·x + c0), with r the most negative real root
// when all three are real: for a stage that is the op-amp's fast pole.
void FactorCubic(double a2, double a1, double a0, double& r, double& c1, double& c0) {
  r = CubicRealRoot(a2, a1, a0);
  // (x − r)·(x² + c1·x + c0) = x³ + (c1 − r)·x² + (c0 − r·c1)·x − r·c0. A root larger than
  // the pair is divided out from the constant term, a smaller one from the leading term: either
  // way without cancellation.
  if (r * r >= std::abs(a0 / r)) {
    c0 = -a0 / r;
    c1 = (c0 - a1) / r;
  } else {
    c1 = a2 + r;
    c0 = a1 + r * c1;
  }
  const double disc = c1 * c1 - 4 * c0;
  if (disc < 0) return;
  const double q = -0.5 * (c1 + std::copysign(std::sqrt(disc), c1));
  double roots[3] = {r, q, q != 0 ? c0 / q : 0.0};
  for (double& root : roots) root = PolishRoot(a2, a1, a0, root);
  std::sort(std::begin(roots), std::end(roots));
  r = roots[0];
  c1 = -(roots[1] + roots[2]);
  c0 = roots[1] * roots[2];
}

bool IsPositiveNumber(double v) { return std::isfinite(v) && v > 0; }

// Positive, finite and not so small that its reciprocal overflows.
bool IsNormalPositive(double v) {
  return std::isfinite(v) && v >= std::numeric_limits<double>::min();
}

// Whether everything the program derives from the transfer can be computed: its coefficients and
// factors are numbers, ωo lies far enough inside the double range for the curves and figures
// taken around it (four decades either side, in hertz and in rad/s), the pass-band gain is a
// non-zero number, and a pole pair in the left half-plane has a Q whose square and reciprocal
// square are numbers (so the spread of its poles and the step's span, in seconds, are numbers).
bool IsComputable(const StageTransfer& t) {
  for (const double d : t.Den) {
    if (!std::isfinite(d)) return false;
  }
  if (!std::isfinite(t.Lead) || t.Lead == 0 || !std::isfinite(t.Gain) || t.Gain == 0) return false;
  if (!std::isfinite(t.PassBandGain) || t.PassBandGain == 0) return false;
  if (!std::isfinite(t.QuadC0) || !std::isfinite(t.QuadC1)) return false;
  if (t.Order == 3 && (!std::isfinite(t.RealPole) || t.RealPole == 0)) return false;
  const double wo = t.ScaleRadPerS;
  if (!IsNormalPositive(wo * 1e-4 / (2 * kPi)) || !std::isfinite(wo * 1e4)) return false;
  if (t.Stable) {
    const double q = std::sqrt(t.QuadC0) / t.QuadC1;
    if (!IsNormalPositive(q * q) || !std::isfinite(q * q) || !IsNormalPositive(1 / (q * q))) {
      return false;
    }
    // The slowest and the fastest decay rate, in 1/s, to within a factor of two.
    const double root = std::sqrt(t.QuadC0);
    double slowest = root * std::min(q, 0.5 / q);
    double fastest = root * std::max(1 / q, 1.0);
    if (t.Order == 3) {
      slowest = std::min(slowest, -t.RealPole);
      fastest = std::max(fastest, -t.RealPole);
    }
    if (!IsNormalPositive(slowest * wo) || !IsNormalPositive(1e-2 / (slowest * wo)) ||
        !std::isfinite(fastest * wo)) {
      return false;
    }
  }
  return true;
}

// The factors, stability and phase offset of a transfer whose coefficients are set.
void CompleteTransfer(StageTransfer& t) {
  const auto& d = t.Den;
  if (t.Order == 3) {
    t.Lead = d[3];
    FactorCubic(d[2] / d[3], d[1] / d[3], d[0] / d[3], t.RealPole, t.QuadC1, t.QuadC0);
    t.Stable = t.RealPole < 0 && t.QuadC1 > 0 && t.QuadC0 > 0;
  } else {
    t.Lead = d[2];
    t.QuadC1 = d[1] / d[2];
    t.QuadC0 = d[0] / d[2];
    t.Stable = t.QuadC1 > 0 && t.QuadC0 > 0;
  }
  // Just above DC the numerator's phase is Zeros·90° (180° more for a negative gain). In a
  // high-pass's pass band as many poles have turned it back by 90° each: the offset puts the
  // phase there within (−180°, 180°].
  const double numeratorPhase = t.Zeros * (kPi / 2) + (t.Gain < 0 ? kPi : 0.0);
  const double passBand = numeratorPhase - DenominatorPhaseRad(t, 0.0) - t.Zeros * (kPi / 2);
  t.PhaseOffsetRad = -2 * kPi * std::ceil((passBand - kPi) / (2 * kPi));
}

}  // namespace

double StageTransfer::NominalFoHz() const { return ScaleRadPerS / (2 * kPi); }

double DenominatorPhaseRad(const StageTransfer& t, double nu) {
  // Each factor's value at jν has an imaginary part of constant sign for ν > 0, so atan2 is
  // continuous along ν: x − r gives −r + jν, x² + c1·x + c0 gives c0 − ν² + j·c1·ν.
  double phase = t.Lead < 0 ? kPi : 0.0;
  if (t.Order == 3) phase += std::atan2(nu, -t.RealPole);
  phase += std::atan2(t.QuadC1 * nu, t.QuadC0 - nu * nu);
  return phase;
}

std::optional<StageTransfer> StageTransferFromParts(FilterKind kind, StageForm form,
                                                    const StageParts& p, const OpAmpModel& opAmp) {
  if (!IsPositiveNumber(p.R1) || !IsPositiveNumber(p.R2) || !IsPositiveNumber(p.C1) ||
      !IsPositiveNumber(p.C2)) {
    return std::nullopt;
  }
  double beta = 1;
  if (HasGainResistors(form)) {
    if (!IsPositiveNumber(p.R3) || !std::isfinite(p.R4) || !IsPositiveNumber(p.R3 + p.R4)) {
      return std::nullopt;
    }
    beta = p.R3 / (p.R3 + p.R4);
  }
  double b = beta;
  double tau = 0;
  if (!opAmp.IsIdeal()) {
    if (!IsPositiveNumber(opAmp.OpenLoopGain)) return std::nullopt;
    b = beta + 1 / opAmp.OpenLoopGain;
    tau = 1 / (2 * kPi * opAmp.GbwHz);
    // The op-amp's pole, A0·τ in seconds, is a number too (the netlist's pole capacitor).
    if (!std::isfinite(tau) || !std::isfinite(opAmp.OpenLoopGain * tau)) return std::nullopt;
  }

  const double a2 = p.R1 * p.R2 * p.C1 * p.C2;
  const double wo = 1 / std::sqrt(a2);
  const double a1 = p.R1 * p.C1 + p.R1 * p.C2 + p.R2 * p.C2;
  const double feedback = kind == FilterKind::LowPass ? p.R1 * p.C1 : p.R2 * p.C2;
  if (!std::isfinite(wo) || !IsPositiveNumber(a2) || !std::isfinite(a1)) return std::nullopt;

  StageTransfer t;
  t.Kind = kind;
  t.ScaleRadPerS = wo;
  t.Gain = 1;
  t.Zeros = kind == FilterKind::LowPass ? 0 : 2;
  t.Order = tau > 0 ? 3 : 2;
  t.Den = {b, (b * a1 + tau - feedback) * wo, b + tau * wo * a1 * wo, tau * wo};
  t.PassBandGain = 1 / b;
  CompleteTransfer(t);
  if (!IsComputable(t)) return std::nullopt;
  return t;
}

std::optional<StageTransfer> StageTransferFromRequest(FilterKind kind,
                                                      const TransferParameters& request) {
  if (!IsPositiveNumber(request.Fo) || !IsPositiveNumber(request.Q) || !std::isfinite(request.H) ||
      request.H == 0) {
    return std::nullopt;
  }
  StageTransfer t;
  t.Kind = kind;
  t.ScaleRadPerS = 2 * kPi * request.Fo;
  t.Gain = request.H;
  t.Zeros = kind == FilterKind::LowPass ? 0 : 2;
  t.Order = 2;
  t.Den = {1, 1 / request.Q, 1, 0};
  t.PassBandGain = request.H;
  if (!std::isfinite(t.ScaleRadPerS)) return std::nullopt;
  CompleteTransfer(t);
  if (!IsComputable(t)) return std::nullopt;
  return t;
}

std::optional<StageTransfer> StageTransferFromCoefficients(FilterKind kind, int zeros,
                                                           double scaleRadPerS, double gain,
                                                           const std::array<double, 4>& den,
                                                           int order, double passBandGain) {
  if (order != 2 && order != 3) return std::nullopt;
  if (zeros < 0 || zeros > 2 || !IsPositiveNumber(scaleRadPerS)) return std::nullopt;
  StageTransfer t;
  t.Kind = kind;
  t.ScaleRadPerS = scaleRadPerS;
  t.Gain = gain;
  t.Zeros = zeros;
  t.Order = order;
  t.Den = den;
  if (order == 2) t.Den[3] = 0;
  t.PassBandGain = passBandGain;
  for (const double d : t.Den) {
    if (!std::isfinite(d)) return std::nullopt;
  }
  if (t.Den[static_cast<std::size_t>(order)] == 0) return std::nullopt;
  CompleteTransfer(t);
  if (!IsComputable(t)) return std::nullopt;
  return t;
}

TransferParameters PolePairParameters(const StageTransfer& t) {
  TransferParameters result;
  result.H = t.PassBandGain;
  if (t.QuadC0 > 0) {
    const double w = std::sqrt(t.QuadC0);
    result.Fo = w * t.ScaleRadPerS / (2 * kPi);
    result.Q = w / t.QuadC1;
  }
  return result;
}
