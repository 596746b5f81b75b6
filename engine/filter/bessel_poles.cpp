#include "engine/filter/bessel_poles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// Coefficients a0 … an, lowest power first.
std::vector<double> ReverseBesselCoefficients(int n) {
  std::vector<double> a(static_cast<std::size_t>(n) + 1);
  // The products lose a few bits above 2^53 on the way, but every coefficient is an integer
  // below 2^53 (the largest, 20! / (2^10 10!), is about 6.5e8), so rounding restores it exactly.
  for (int k = 0; k <= n; ++k) {
    double value = 1;
    for (int i = n + 1; i <= 2 * n - k; ++i) value *= i;  // (2n − k)! / n!
    for (int i = 2; i <= n; ++i) value *= i;              // · n!
    for (int i = 2; i <= k; ++i) value /= i;              // / k!
    for (int i = 2; i <= n - k; ++i) value /= i;          // / (n − k)!
    value /= std::ldexp(1.0, n - k);
    a[static_cast<std::size_t>(k)] = std::round(value);
  }
  return a;
}

// p(z) and p'(z) by Horner's rule.
void Evaluate(const std::vector<double>& a, Complex z, Complex& p, Complex& dp) {
  p = 0;
  dp = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    dp = dp * z + p;
    p = p * z + a[i];
  }
}

}  // namespace

std::vector<Complex> ReverseBesselRoots(int order) {
  if (order < 1 || order > 10) return {};
  const std::vector<double> a = ReverseBesselCoefficients(order);
  const auto n = static_cast<std::size_t>(order);
  // Starting points on a circle of the roots' geometric mean radius, turned off the real axis so
  // that no two start as conjugates or on it.
  const double radius = std::pow(a[0] / a[n], 1.0 / order);
  std::vector<Complex> z(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double angle = 2 * std::numbers::pi * (static_cast<double>(k) + 0.25) / order + 0.4;
    z[k] = std::polar(radius, angle);
  }
  for (int iteration = 0; iteration < 500; ++iteration) {
    double largestStep = 0;
    for (std::size_t k = 0; k < n; ++k) {
      Complex p;
      Complex dp;
      Evaluate(a, z[k], p, dp);
      if (p == 0.0) continue;
      const Complex ratio = p / dp;
      Complex repulsion = 0;
      for (std::size_t j = 0; j < n; ++j) {
        if (j != k) repulsion += 1.0 / (z[k] - z[j]);
      }
      const Complex step = ratio / (1.0 - ratio * repulsion);
      z[k] -= step;
      largestStep = std::max(largestStep, std::abs(step) / std::abs(z[k]));
    }
    if (largestStep < 1e-15) break;
  }
  // Newton polishing on the polynomial itself.
  for (Complex& root : z) {
    for (int i = 0; i < 3; ++i) {
      Complex p;
      Complex dp;
      Evaluate(a, root, p, dp);
      if (dp == 0.0) break;
      root -= p / dp;
    }
  }
  // Exact conjugate symmetry: the upper half's roots are mirrored, the odd one made real.
  std::sort(z.begin(), z.end(), [](Complex x, Complex y) { return x.imag() > y.imag(); });
  std::vector<Complex> roots;
  roots.reserve(n);
  for (std::size_t k = 0; k < n / 2; ++k) roots.push_back(z[k]);
  for (std::size_t k = 0; k < n / 2; ++k) roots.push_back(std::conj(z[k]));
  if (n % 2 == 1) roots.emplace_back(z[n / 2].real(), 0.0);
  return roots;
}
