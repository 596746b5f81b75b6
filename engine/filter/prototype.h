#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "engine/filter/cascade_types.h"
#include "engine/stage/filter_types.h"

// The normalised low-pass prototypes: the poles of a standard response with its cutoff at
// 1 rad/s, computed at run time in double precision.
//
// - Butterworth: the n poles e^(jπ(2k + n − 1)/(2n)), k = 1 … n; −3.01 dB at 1 rad/s.
// - Bessel: the roots of the reverse Bessel polynomial, divided by the frequency at which the
//   magnitude is exactly 1/√2 of its DC value (solved numerically).
// - Chebyshev type I with ripple r dB: ε = √(10^(r/10) − 1), a = asinh(1/ε)/n, poles
//   −sinh(a) sin θk + j cosh(a) cos θk with θk = π(2k − 1)/(2n). 1 rad/s is the edge of the
//   ripple band, or, with the 3 dB convention, the frequency cosh(acosh(1/ε)/n) of the ripple-edge
//   prototype where the gain is 1/√2 of the pass band's maximum.
// - Linkwitz–Riley of order n (even): the Butterworth poles of order n/2, each twice; −6.02 dB at
//   1 rad/s.

struct PrototypeRequest {
  CascadeResponse Response = CascadeResponse::Butterworth;
  int Order = 2;                       // 1 to 10; Chebyshev 2 to 10; Linkwitz–Riley even
  double RippleDb = kDefaultRippleDb;  // Chebyshev only
  ChebyshevCutoff Cutoff = ChebyshevCutoff::RippleEdge;  // Chebyshev only
};

struct Prototype {
  std::optional<CascadeProblem> Problem;
  // All n poles in rad/s for a cutoff of 1 rad/s, in the left half-plane; complex ones with
  // their conjugates. The DC gain of Π(−p)/Π(s − p) is 1.
  std::vector<std::complex<double>> Poles;
  CutoffConvention Convention = CutoffConvention::ThreeDb;
  // The gain at the cutoff in dB, relative to the pass band's maximum (−3.0103, −ripple, −6.0206).
  double LevelDb = 0;
  // How far the pass band's maximum lies above the DC gain in dB: the ripple for an even-order
  // Chebyshev filter, 0 otherwise.
  double MaximumAboveDcDb = 0;
  // The ripple asked for and the edge of the ripple band in units of the cutoff: 1 with the
  // ripple-edge convention, 1/cosh(acosh(1/ε)/n) with the 3 dB one. Both NaN for a response
  // without ripple (Butterworth, Bessel, Linkwitz–Riley).
  double RippleDb = kNoValue;
  double RippleEdge = kNoValue;
};

// The checks of a prototype request, in order: order range, odd Linkwitz–Riley, ripple range.
std::optional<CascadeProblem> CheckPrototypeRequest(const PrototypeRequest& request);

Prototype LowPassPrototype(const PrototypeRequest& request);

// The gain in dB, below the pass band's maximum, at which the convention puts fc.
double ConventionLevelDb(CutoffConvention convention, double rippleDb);

// The convention of a response (the Chebyshev cutoff choice counts only for Chebyshev).
CutoffConvention ConventionOf(CascadeResponse response, ChebyshevCutoff cutoff);
