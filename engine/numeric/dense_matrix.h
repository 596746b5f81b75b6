#pragma once

#include <cstddef>
#include <vector>

// A small dense square matrix, row-major, for the state equations of the step responses.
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

// a·b of two vectors of the same size.
double Dot(const std::vector<double>& a, const std::vector<double>& b);

// out = m·v, into out's own storage (out is not v).
void MultiplyInto(const DenseMatrix& m, const std::vector<double>& v, std::vector<double>& out);

// e^(m·t), by scaling and squaring with a Taylor series: accurate to a few units in the last
// place of the largest entries for matrices whose exponential does not grow enormously. When m·t
// overflows (or holds NaN), every entry of the result is NaN.
DenseMatrix Exponential(const DenseMatrix& m, double t);

// Whether every entry is a number (none NaN or infinite).
bool AllFinite(const DenseMatrix& m);
