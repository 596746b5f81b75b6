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
      for (std::size_t j = 0; j < n; ++j) c.At(i, j) += aik * b.At(k, j);
    }
  }
  return c;
}

void MultiplyInto(const DenseMatrix& m, const std::vector<double>& v, std::vector<double>& out) {
  out.resize(m.Size);
  for (std::size_t i = 0; i < m.Size; ++i) {
    double sum = 0;
    for (std::size_t j = 0; j < m.Size; ++j) sum += m.At(i, j) * v[j];
    out[i] = sum;
  }
}

std::vector<double> Multiply(const DenseMatrix& m, const std::vector<double>& v) {
  std::vector<double> out;
  MultiplyInto(m, v, out);
  return out;
}

DenseMatrix Exponential(const DenseMatrix& m, double t) {
  const std::size_t n = m.Size;
  DenseMatrix a(n);
  for (std::size_t i = 0; i < n * n; ++i) a.Values[i] = m.Values[i] * t;
  // The largest column sum of |m·t|, brought to at most 1/2 by halving s times.
  double norm = 0;
  for (std::size_t j = 0; j < n; ++j) {
    double column = 0;
    for (std::size_t i = 0; i < n; ++i) column += std::abs(a.At(i, j));
    if (column > norm) norm = column;
  }
  // m·t beyond the doubles (or NaN) has no exponential to compute: every entry is NaN.
  if (!(norm <= std::numeric_limits<double>::max())) {
    std::fill(a.Values.begin(), a.Values.end(), std::numeric_limits<double>::quiet_NaN());
    return a;
  }
  int squarings = 0;
  if (norm > 0.5) {
    // log2(2·norm) without 2·norm overflowing: at most 1025.
    const double log2Twice = norm <= std::numeric_limits<double>::max() / 2 ? std::log2(norm / 0.5)
                                                                            : std::log2(norm) + 1;
    squarings = static_cast<int>(std::ceil(log2Twice));
  }
  const double scale = std::ldexp(1.0, -squarings);
  for (double& v : a.Values) v *= scale;
  // 20 Taylor terms leave an error below 0.5^21 / 21! relative, far under rounding, in the
  // Horner form I + a(I + a/2(I + a/3(...))); squaring then undoes the halving.
  DenseMatrix e(n);
  for (std::size_t i = 0; i < n; ++i) e.At(i, i) = 1;
  for (int k = 20; k >= 1; --k) {
    DenseMatrix next = Multiply(a, e);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        next.At(i, j) = next.At(i, j) / k + (i == j ? 1.0 : 0.0);
      }
    }
    e = std::move(next);
  }
  for (int i = 0; i < squarings; ++i) e = Multiply(e, e);
  return e;
}

bool AllFinite(const DenseMatrix& m) {
  return std::all_of(m.Values.begin(), m.Values.end(), [](double v) { return std::isfinite(v); });
}
