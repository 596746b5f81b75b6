#pragma once

#include <vector>

#include "engine/filter/cascade_transfer.h"
#include "engine/response/step_response.h"

// The cascade's response to a unit step at t = 0 from rest, computed exactly as a chain of its
// factors (engine/response/step_response.h), which says when a step cannot be computed: the
// curves are then empty and the figures NaN rather than holding an infinite or NaN output.

// points samples from 0 to untilS (both included), evenly spaced.
std::vector<StepPoint> CascadeStepResponse(const CascadeTransfer& transfer, double untilS,
                                           int points);

// The output at each of the given times (ascending, not negative).
std::vector<double> CascadeStepResponseAt(const CascadeTransfer& transfer,
                                          const std::vector<double>& timesS);

struct CascadeStepFigures {
  // How far the output swings past its final value, in percent of the pass-band gain: above the
  // DC gain for a low-pass, below zero for a high-pass. 0 when it never does.
  double OvershootPercent = kNoValue;
  // The last time the output is farther than the band (times the pass-band gain) from its final
  // value; 0 when it never is.
  double SettlingTimeS = kNoValue;
};

// NaN figures for an unstable cascade, or one whose step cannot be computed.
CascadeStepFigures CalcCascadeStepFigures(const CascadeTransfer& transfer, double band);

// A time span long enough to show the output settled within 0.1 %: that settling time and a
// quarter more. NaN when the cascade is unstable or its step cannot be computed.
double CascadeStepDurationS(const CascadeTransfer& transfer);
