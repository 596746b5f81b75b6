#include "engine/aids/sensitivity.h"

#include <cmath>

#include "engine/stage/stage_transfer.h"

namespace {

// The exponent of R1, R2, C1, C2 in each damping term t = sqrt(...), as in the analysis.
struct Exponents {
  double r1, r2, c1, c2;
};
constexpr Exponents kLowPassT1 = {-0.5, 0.5, -0.5, 0.5};  // sqrt(R2 C2 / (R1 C1))
constexpr Exponents kLowPassT3 = {0.5, -0.5, 0.5, -0.5};  // sqrt(R1 C1 / (R2 C2))
constexpr Exponents kT2 = {0.5, -0.5, -0.5, 0.5};         // sqrt(R1 C2 / (R2 C1)), both kinds
constexpr Exponents kHighPassT1 = kLowPassT3;
constexpr Exponents kHighPassT3 = kLowPassT1;

bool PositivePart(double x) { return x > 0 && std::isfinite(x); }

}  // namespace

StageSensitivities CalcSensitivities(FilterKind kind, StageForm form, const StageParts& p) {
  StageSensitivities s;
  const bool gain = HasGainResistors(form);
  if (!PositivePart(p.R1) || !PositivePart(p.R2) || !PositivePart(p.C1) || !PositivePart(p.C2) ||
      (gain && (!PositivePart(p.R3) || !PositivePart(p.R4)))) {
    return s;
  }
  // Parts whose stage cannot be computed have no sensitivities either.
  if (!StageTransferFromParts(kind, form, p, OpAmpModel::Ideal())) return s;
  const bool lowPass = kind == FilterKind::LowPass;
  const Exponents e1 = lowPass ? kLowPassT1 : kHighPassT1;
  const Exponents e3 = lowPass ? kLowPassT3 : kHighPassT3;
  const auto term = [&](const Exponents& e) {
    return std::pow(p.R1, e.r1) * std::pow(p.R2, e.r2) * std::pow(p.C1, e.c1) *
           std::pow(p.C2, e.c2);
  };
  const double t1 = term(e1);
  const double t2 = term(kT2);
  const double t3 = term(e3);
  const double k = gain ? p.R4 / p.R3 : 0.0;  // H - 1
  // 1/Q = D = t1 + t2 - k t3; x dD/dx sums each term times its exponent of x.
  const double d = t1 + t2 - k * t3;
  if (!(d > 0) || !std::isfinite(d) || !std::isfinite(t1) || !std::isfinite(t2) ||
      !std::isfinite(t3) || !std::isfinite(k)) {
    return s;
  }
  s.Valid = true;
  const auto qOf = [&](double Exponents::*part) {
    return -(e1.*part * t1 + kT2.*part * t2 - k * t3 * (e3.*part)) / d;
  };
  s.Q.R1 = qOf(&Exponents::r1);
  s.Q.R2 = qOf(&Exponents::r2);
  s.Q.C1 = qOf(&Exponents::c1);
  s.Q.C2 = qOf(&Exponents::c2);
  s.Fo = {-0.5, -0.5, kNoValue, kNoValue, -0.5, -0.5};
  s.H = {0.0, 0.0, kNoValue, kNoValue, 0.0, 0.0};
  if (gain) {
    // k = R4 / R3 enters D as -k t3: its exponent is 1 for R4 and -1 for R3.
    s.Q.R4 = k * t3 / d;
    s.Q.R3 = -s.Q.R4;
    s.Fo.R3 = s.Fo.R4 = 0.0;
    const double h = 1 + k;
    s.H.R4 = k / h;
    s.H.R3 = -s.H.R4;
  }
  return s;
}
