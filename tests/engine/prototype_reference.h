#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "engine/filter/prototype.h"

// Textbook forms of the standard responses, worked out in the tests apart from the engine.

// Chebyshev T_n(x) by its recurrence.
inline long double ChebyshevT(int n, long double x) {
  long double previous = 1;
  long double current = x;
  if (n == 0) return previous;
  for (int k = 1; k < n; ++k) {
    const long double next = 2 * x * current - previous;
    previous = current;
    current = next;
  }
  return current;
}

// Coefficients (lowest power first) of the reverse Bessel polynomial from its recurrence
// θn = (2n − 1) θ(n−1) + s² θ(n−2), θ0 = 1, θ1 = s + 1.
inline std::vector<long double> BesselPolynomial(int n) {
  std::vector<long double> older = {1};
  std::vector<long double> old = {1, 1};
  if (n == 0) return older;
  for (int m = 2; m <= n; ++m) {
    std::vector<long double> next(static_cast<std::size_t>(m) + 1, 0);
    for (std::size_t i = 0; i < old.size(); ++i) next[i] += (2 * m - 1) * old[i];
    for (std::size_t i = 0; i < older.size(); ++i) next[i + 2] += older[i];
    older = old;
    old = next;
  }
  return old;
}

// |θ(jω)|² / θ(0)².
inline long double BesselPowerRatio(const std::vector<long double>& c, long double w) {
  std::complex<long double> v = 0;
  for (std::size_t i = c.size(); i-- > 0;) v = v * std::complex<long double>(0, w) + c[i];
  return std::norm(v) / (c[0] * c[0]);
}

// The Bessel prototype's −3.01 dB frequency for a group delay of 1 s at DC: where
// |θ(jω)|² = 2 θ(0)², by bisection on the polynomial's coefficients.
inline long double BesselHalfPowerFrequency(int n) {
  const std::vector<long double> c = BesselPolynomial(n);
  long double lo = 0.01L;
  long double hi = 100;
  for (int i = 0; i < 300; ++i) {
    const long double mid = (lo + hi) / 2;
    (BesselPowerRatio(c, mid) < 2 ? lo : hi) = mid;
  }
  return lo;
}

// Where ε² T_n(ω)² = 1 for a ripple in dB (the 3 dB point of the ripple-edge prototype), by
// bisection on the recurrence.
inline long double ChebyshevThreeDbFrequency(int n, double rippleDb) {
  const long double eps2 = std::pow(10.0L, rippleDb / 10.0L) - 1;
  long double lo = 1;
  long double hi = 100;
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    const long double t = ChebyshevT(n, mid);
    (eps2 * t * t < 1 ? lo : hi) = mid;
  }
  return lo;
}

// Where the normalised prototype's power is half its maximum (ω, fc = 1), in closed form: 1 at
// the 3 dB convention; cosh(acosh(1/ε)/n) for a Chebyshev filter placed at its ripple edge,
// where ε²·T_n² = 1; (√2 − 1)^(1/n) for Linkwitz–Riley, where (1 + ω^n)² = 2.
inline double PrototypeHalfPowerFrequency(const PrototypeRequest& r) {
  if (r.Response == CascadeResponse::LinkwitzRiley) {
    return std::pow(std::sqrt(2.0) - 1, 1.0 / r.Order);
  }
  if (r.Response == CascadeResponse::Chebyshev && r.Cutoff != ChebyshevCutoff::ThreeDb) {
    const double eps = std::sqrt(std::pow(10.0, r.RippleDb / 10) - 1);
    return std::cosh(std::acosh(1 / eps) / r.Order);
  }
  return 1;
}
