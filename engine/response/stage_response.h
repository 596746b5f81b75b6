#pragma once

#include <span>
#include <vector>

#include "engine/response/response_spans.h"
#include "engine/stage/stage_transfer.h"

// The frequency response of a stage: magnitude, phase and group delay at given frequencies.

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

// count frequencies from fromHz to toHz (both included) spaced evenly on a log scale; one point
// is fromHz alone.
std::vector<double> LogSpacedFrequencies(double fromHz, double toHz, int count);

// The default sweep around the stage's fo.
std::vector<double> DefaultSweepFrequencies(const StageTransfer& transfer);
