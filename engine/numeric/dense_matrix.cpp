#include "engine/numeric/dense_matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// c = a·b for n × n matrices, each entry summed over k in turn from 0; for a size known here,
// summed in a local array that the compiler keeps apart from a and b.
template <std::size_t N>
void ProductOfSize(std::size_t n, const double* a, const double* b, double* c) {
  if constexpr (N != 0) {
    std::array<double, N * N> sum{};
    for (std::size_t i = 0; i < N; ++i) {
      for (std::size_t k = 0; k < N; ++k) {
        const double aik = a[i * N + k];
        for (std::size_t j = 0; j < N; ++j) sum[i * N + j] += aik * b[k * N + j];
      }
    }
    std::copy(sum.begin(), sum.end(), c);
  } else {
    std::fill(c, c + n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t k = 0; k < n; ++k) {
        const double aik = a[i * n + k];
        for (std::size_t j = 0; j < n; ++j) c[i * n + j] += aik * b[k * n + j];
      }
    }
  }
}

// out = m·v, each entry summed over j in turn from 0.
template <std::size_t N>
void VectorProductOfSize(std::size_t n, const double* m, const double* v, double* out) {
  if constexpr (N != 0) n = N;
  for (std::size_t i = 0; i < n; ++i) {
    double sum = 0;
    for (std::size_t j = 0; j < n; ++j) sum += m[i * n + j] * v[j];
    out[i] = sum;
  }
}

// a·b of two n-vectors, summed in turn from 0.
template <std::size_t N>
double DotOfSize(std::size_t n, const double* a, const double* b) {
  if constexpr (N != 0) n = N;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

// c = a·b into c's own storage (c is neither a nor b), unrolled for the stage's small sizes.
void MultiplyInto(const DenseMatrix& a, const DenseMatrix& b, DenseMatrix& c) {
  const std::size_t n = a.Size;
  c.Size = n;
  c.Values.resize(n * n);
  switch (n) {
    case 3:
      return ProductOfSize<3>(n, a.Values.data(), b.Values.data(), c.Values.data());
    case 4:
      return ProductOfSize<4>(n, a.Values.data(), b.Values.data(), c.Values.data());
    default:
      return ProductOfSize<0>(n, a.Values.data(), b.Values.data(), c.Values.data());
  }
}

}  // namespace

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  switch (a.size()) {
    case 3:
      return DotOfSize<3>(3, a.data(), b.data());
    case 4:
      return DotOfSize<4>(4, a.data(), b.data());
    default:
      return DotOfSize<0>(a.size(), a.data(), b.data());
  }
}

DenseMatrix Multiply(const DenseMatrix& a, const DenseMatrix& b) {
  DenseMatrix c;
  MultiplyInto(a, b, c);
  return c;
}

void MultiplyInto(const DenseMatrix& m, const std::vector<double>& v, std::vector<double>& out) {
  const std::size_t n = m.Size;
  out.resize(n);
  switch (n) {
    case 3:
      return VectorProductOfSize<3>(n, m.Values.data(), v.data(), out.data());
    case 4:
      return VectorProductOfSize<4>(n, m.Values.data(), v.data(), out.data());
    default:
      return VectorProductOfSize<0>(n, m.Values.data(), v.data(), out.data());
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
  DenseMatrix next(n);
  for (std::size_t i = 0; i < n; ++i) e.At(i, i) = 1;
  for (int k = 20; k >= 1; --k) {
    MultiplyInto(a, e, next);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        next.At(i, j) = next.At(i, j) / k + (i == j ? 1.0 : 0.0);
      }
    }
    std::swap(e, next);
  }
  for (int i = 0; i < squarings; ++i) {
    MultiplyInto(e, e, next);
    std::swap(e, next);
  }
  return e;
}

bool AllFinite(const DenseMatrix& m) {
  return std::all_of(m.Values.begin(), m.Values.end(), [](double v) { return std::isfinite(v); });
}
