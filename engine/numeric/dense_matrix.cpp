#include "engine/numeric/dense_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

DenseMatrix Multiply(const DenseMatrix& a, const DenseMatrix& b) {
  const std::size_t n = a.Size;
  DenseMatrix c(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) {
      const double aik = a.At(i, k);
      if (aik == 0) continue;
      for (std::size_t j = 0; j < n; ++j) c.At(i, j) += aik * b.At(k, j);
    }
  }
  return c;
}

std::vector<double> Multiply(const DenseMatrix& m, const std::vector<double>& v) {
  std::vector<double> out(m.Size, 0.0);
  for (std::size_t i = 0; i < m.Size; ++i) {
    double sum = 0;
    for (std::size_t j = 0; j < m.Size; ++j) sum += m.At(i, j) * v[j];
    out[i] = sum;
  }
  return out;
}

DenseMatrix Exponential(const DenseMatrix& m, double t) {
  const std::size_t n = m.Size;
  // The largest row sum of |m·t| brought below 1/2 by halving s times.
  double norm = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double row = 0;
    for (std::size_t j = 0; j < n; ++j) row += std::abs(m.At(i, j) * t);
    norm = std::max(norm, row);
  }
  // m·t beyond the doubles (or NaN) has no exponential to compute: every entry is NaN.
  if (!(norm <= std::numeric_limits<double>::max())) {
    DenseMatrix none(n);
    std::fill(none.Values.begin(), none.Values.end(), std::numeric_limits<double>::quiet_NaN());
    return none;
  }
  int squarings = 0;
  if (norm > 0.5) squarings = static_cast<int>(std::ceil(std::log2(norm / 0.5)));
  const double scale = std::ldexp(t, -squarings);
  DenseMatrix a(n);
  for (std::size_t i = 0; i < n * n; ++i) a.Values[i] = m.Values[i] * scale;
  // Taylor series to the 18th power: the remainder of ||a|| ≤ 1/2 is below 1e-22.
  DenseMatrix sum(n);
  DenseMatrix term(n);
  for (std::size_t i = 0; i < n; ++i) sum.At(i, i) = term.At(i, i) = 1;
  for (int k = 1; k <= 18; ++k) {
    term = Multiply(term, a);
    for (double& v : term.Values) v /= k;
    for (std::size_t i = 0; i < n * n; ++i) sum.Values[i] += term.Values[i];
  }
  for (int i = 0; i < squarings; ++i) sum = Multiply(sum, sum);
  return sum;
}
