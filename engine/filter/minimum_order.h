#pragma once

#include <optional>

#include "engine/filter/cascade_types.h"
#include "engine/filter/prototype.h"
#include "engine/stage/filter_types.h"

// The smallest order of a response that attenuates a stop frequency fs by at least As dB below
// the pass band's maximum. The attenuation of each order comes from closed forms for
// Butterworth, 10·log10(1 + Ω^(2n)), and Chebyshev, 10·log10(1 + ε² cosh²(n·acosh Ω')) with
// Ω' = Ω for the ripple-edge convention and Ω·cosh(acosh(1/ε)/n) for the 3 dB one; for Bessel and
// Linkwitz–Riley the prototype's response is evaluated. Ω is fs/fc for a low-pass and fc/fs for
// a high-pass.

struct MinimumOrder {
  std::optional<CascadeProblem> Problem;
  int Order = 0;
  double AttenuationDb = kNoValue;  // what that order gives at fs
};

// The checks, in order: fc, fs, As, the ripple (Chebyshev), fs on the stop-band side of fc; then
// NoOrderMeets when even order 10 falls short. The request's Order is not read.
MinimumOrder FindMinimumOrder(FilterKind kind, const PrototypeRequest& prototype, double fcHz,
                              double fsHz, double attenuationDb);

// The attenuation in dB below the pass band's maximum of a low-pass prototype at Ω rad/s.
double PrototypeAttenuationDb(const Prototype& prototype, double omega);
