#pragma once

#include <array>

// e^M of a small square matrix, by scaling and squaring with a Taylor series.

using Matrix4 = std::array<std::array<double, 4>, 4>;

// e^M. Accurate to a few units in the last place of the largest entries for matrices whose
// exponential does not grow enormously; entries must be finite.
Matrix4 MatrixExponential(const Matrix4& m);

// a·b.
Matrix4 MatrixProduct(const Matrix4& a, const Matrix4& b);
