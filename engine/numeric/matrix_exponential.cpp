#include "engine/numeric/matrix_exponential.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr std::size_t kN = 4;

double OneNorm(const Matrix4& m) {
  double best = 0;
  for (std::size_t j = 0; j < kN; ++j) {
    double column = 0;
    for (std::size_t i = 0; i < kN; ++i) column += std::abs(m[i][j]);
    if (column > best) best = column;
  }
  return best;
}

}  // namespace

Matrix4 MatrixProduct(const Matrix4& a, const Matrix4& b) {
  Matrix4 c{};
  for (std::size_t i = 0; i < kN; ++i) {
    for (std::size_t k = 0; k < kN; ++k) {
      const double aik = a[i][k];
      for (std::size_t j = 0; j < kN; ++j) c[i][j] += aik * b[k][j];
    }
  }
  return c;
}

Matrix4 MatrixExponential(const Matrix4& m) {
  // Halve until the norm is at most 1/2; then 20 Taylor terms leave an error below
  // 0.5^21 / 21! relative, far under rounding, and squaring undoes the halving.
  int squarings = 0;
  const double norm = OneNorm(m);
  if (norm > 0.5) squarings = static_cast<int>(std::ceil(std::log2(norm / 0.5)));
  const double scale = std::ldexp(1.0, -squarings);
  Matrix4 a{};
  for (std::size_t i = 0; i < kN; ++i) {
    for (std::size_t j = 0; j < kN; ++j) a[i][j] = m[i][j] * scale;
  }
  // Horner form: I + a(I + a/2(I + a/3(...))).
  Matrix4 e{};
  for (std::size_t i = 0; i < kN; ++i) e[i][i] = 1;
  for (int k = 20; k >= 1; --k) {
    Matrix4 next = MatrixProduct(a, e);
    for (std::size_t i = 0; i < kN; ++i) {
      for (std::size_t j = 0; j < kN; ++j) next[i][j] = next[i][j] / k + (i == j ? 1.0 : 0.0);
    }
    e = next;
  }
  for (int i = 0; i < squarings; ++i) e = MatrixProduct(e, e);
  return e;
}
