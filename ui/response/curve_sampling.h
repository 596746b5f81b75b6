#pragma once

#include <vector>

#include "engine/filter/cascade_transfer.h"
#include "engine/response/step_response.h"
#include "ui/response/curve_set.h"

// The curves of a filter over a span, as the curve pages draw and save them: the one place they
// call the engine's sweep and step.

// points frequencies from fromHz to toHz (both included), spaced evenly on a log scale.
std::vector<ResponsePoint> SampleSweep(const CascadeTransfer& transfer, double fromHz, double toHz,
                                       int points);

// points times from fromS to untilS (both included), evenly spaced. Empty when the cascade's
// step cannot be computed; a single stage's gives NaN outputs instead, as the stage's own step
// does.
std::vector<StepPoint> SampleStep(const CascadeTransfer& transfer, TSampling sampling, double fromS,
                                  double untilS, int points);
