#pragma once

#include <cstddef>
#include <vector>

// A small dense square matrix, row-major, for the cascade's state equations.
struct DenseMatrix {
  std::size_t Size = 0;
  std::vector<double> Values;  // Size × Size

  explicit DenseMatrix(std::size_t size = 0) : Size(size), Values(size * size, 0.0) {}
  double& At(std::size_t row, std::size_t column) { return Values[row * Size + column]; }
  double At(std::size_t row, std::size_t column) const { return Values[row * Size + column]; }
};

// a·b (same size).
DenseMatrix Multiply(const DenseMatrix& a, const DenseMatrix& b);

// m·v.
std::vector<double> Multiply(const DenseMatrix& m, const std::vector<double>& v);

// e^(m·t), by scaling and squaring with a Taylor series. Entries must be finite; when m·t
// overflows (or holds NaN), every entry of the result is NaN.
DenseMatrix Exponential(const DenseMatrix& m, double t);
