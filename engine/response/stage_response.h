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
// starts there within (−180°, 180°] (0° for a low-pass, 180° for a high-pass of positive gain).
ResponsePoint EvaluateResponse(const StageTransfer& transfer, double frequencyHz);

// The response at each of the given frequencies (ascending, positive). The phase is continuous
// along the sweep and its first value lies within (−180°, 180°].
std::vector<ResponsePoint> SweepResponse(const StageTransfer& transfer,
                                         std::span<const double> frequenciesHz);

// The product of the factors at one frequency: the gains in dB and the group delays add, and
// the phase is continuous from DC, where it is the sum of the factors' phases there, not yet
// brought into (−180°, 180°].
ResponsePoint EvaluateProduct(std::span<const StageTransfer> factors, double frequencyHz);

// Only its gain in dB (cheaper), the same number as EvaluateProduct's.
double ProductGainDb(std::span<const StageTransfer> factors, double frequencyHz);

// The product's response at each frequency, as SweepResponse's for one factor: the phase
// continuous along the sweep with its first value in (−180°, 180°].
std::vector<ResponsePoint> SweepProduct(std::span<const StageTransfer> factors,
                                        std::span<const double> frequenciesHz);

// count frequencies from fromHz to toHz (both included) spaced evenly on a log scale; one point
// is fromHz alone.
std::vector<double> LogSpacedFrequencies(double fromHz, double toHz, int count);

// The default sweep around the stage's fo.
std::vector<double> DefaultSweepFrequencies(const StageTransfer& transfer);
