#pragma once

#include <complex>
#include <vector>

// The roots of the reverse Bessel polynomial of order n (1 to 10),
//   θn(s) = Σ_k (2n − k)! / (2^(n−k) k! (n − k)!) s^k,
// the poles of the Bessel filter whose group delay at DC is 1 s. Found in double precision by
// the Aberth–Ehrlich iteration and polished by Newton steps on the polynomial. Conjugate roots
// come out as exact mirror images, and the real root of an odd order has no imaginary part.
// Empty for an order outside 1 to 10.
std::vector<std::complex<double>> ReverseBesselRoots(int order);
