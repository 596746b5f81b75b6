#pragma once

#include <span>
#include <vector>

#include "engine/response/response_spans.h"
#include "engine/stage/stage_transfer.h"

// The frequency response of a stage, and of a filter as the product of its stages' transfers
// (its factors, in signal order): magnitude, phase and group delay at given frequencies. A filter
// of one factor gives exactly that factor's response, so a single stage and a cascade of one
// stage draw the same numbers.

struct ResponsePoint {
  double FrequencyHz = 0;
  double MagnitudeDb = 0;
  double PhaseDeg = 0;     // unwrapped
  double GroupDelayS = 0;  // −dφ/dω
};

// The default sweep: DefaultSweepSpan, 201 points spaced evenly on a log scale.
inline constexpr int kDefaultSweepPoints = 201;

// The response at one frequency. The phase lies on the branch that is continuous from DC and
// reads within (−180°, 180°] in the pass band (at DC for a low-pass, at high frequencies for a
// high-pass, which starts half a turn above it): 0°, or 180° for a negative gain.
ResponsePoint EvaluateResponse(const StageTransfer& transfer, double frequencyHz);

// The response at each of the given frequencies (ascending, positive). The phase is continuous
// along the sweep, on the branch on which the pass band reads within (−180°, 180°]: the same
// branch whatever the frequencies swept, so that a sweep over part of the span draws the same
// phase there.
std::vector<ResponsePoint> SweepResponse(const StageTransfer& transfer,
                                         std::span<const double> frequenciesHz);

// The phase a product of stable factors reads in its pass band, on the branch that is continuous
// from DC (EvaluateProduct's): the sum of each factor's phase just above DC less a quarter turn
// for each zero there, which in a high-pass's pass band as many poles have matched. A whole
// number of quarter turns; not yet brought into (−180°, 180°].
double PassBandPhaseDeg(std::span<const StageTransfer> factors);

// The product of the factors at one frequency: the gains in dB and the group delays add, and
// the phase is continuous from DC, where it is the sum of the factors' phases there, not yet
// brought into (−180°, 180°].
ResponsePoint EvaluateProduct(std::span<const StageTransfer> factors, double frequencyHz);

// Only its gain in dB (cheaper), the same number as EvaluateProduct's.
double ProductGainDb(std::span<const StageTransfer> factors, double frequencyHz);

// The product's response at each frequency, as SweepResponse's for one factor: the phase
// continuous along the sweep, on the branch on which the pass band (PassBandPhaseDeg) reads
// within (−180°, 180°], whatever the frequencies swept.
std::vector<ResponsePoint> SweepProduct(std::span<const StageTransfer> factors,
                                        std::span<const double> frequenciesHz);

// count frequencies from fromHz to toHz (both included) spaced evenly on a log scale; one point
// is fromHz alone.
std::vector<double> LogSpacedFrequencies(double fromHz, double toHz, int count);

// The default sweep around the stage's fo.
std::vector<double> DefaultSweepFrequencies(const StageTransfer& transfer);
