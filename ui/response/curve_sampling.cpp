/*
 * Turns a filter's transfer and a span into the points the curve pages draw. The sweep goes
 * straight to the engine's cascade sweep at log-spaced frequencies. The step chooses between a
 * single stage's own step function and the cascade's, taking the cascade's whole curve from rest
 * or sampling it at evenly spaced times.
 */
#include "ui/response/curve_sampling.h"

#include "engine/filter/cascade_step.h"
#include "engine/response/stage_response.h"

namespace {

// True only for Stage sampling of a transfer with exactly one factor; Stage sampling of a longer
// cascade falls back to the cascade's step.
bool AsStage(const CascadeTransfer& transfer, TSampling sampling) {
  return sampling == TSampling::Stage && transfer.Factors.size() == 1;
}

// Time i lies at i/(points-1) of the span, both ends included: 0 to 1 s with 5 points gives 0,
// 0.25, 0.5, 0.75 and 1 s. With one point the divisor would be zero, which SampleStep rules out
// first.
std::vector<double> EvenTimes(double fromS, double untilS, int points) {
  std::vector<double> times(static_cast<std::size_t>(points));
  for (std::size_t i = 0; i < times.size(); ++i) {
    times[i] =
        fromS + (untilS - fromS) * static_cast<double>(i) / static_cast<double>(times.size() - 1);
  }
  return times;
}

}  // namespace

std::vector<ResponsePoint> SampleSweep(const CascadeTransfer& transfer, double fromHz, double toHz,
                                       int points) {
  // A filter of one factor sweeps to that stage's own numbers: one sweep serves both windows.
  return SweepCascade(transfer, LogSpacedFrequencies(fromHz, toHz, points));
}

std::vector<StepPoint> SampleStep(const CascadeTransfer& transfer, TSampling sampling, double fromS,
                                  double untilS, int points) {
  // Fewer than two points cannot span fromS..untilS, and EvenTimes would divide by zero.
  if (points < 2) return {};
  // A cascade's step from rest goes through its whole curve, sampled at even steps.
  if (!AsStage(transfer, sampling) && fromS == 0) {
    return CascadeStepResponse(transfer, untilS, points);
  }
  const std::vector<double> times = EvenTimes(fromS, untilS, points);
  const std::vector<double> outputs = AsStage(transfer, sampling)
                                          ? StepResponseAt(transfer.Factors.front(), times)
                                          : CascadeStepResponseAt(transfer, times);
  // A length mismatch gives no curve rather than pairing times with the wrong outputs.
  if (outputs.size() != times.size()) return {};
  std::vector<StepPoint> curve(times.size());
  for (std::size_t i = 0; i < times.size(); ++i) curve[i] = {times[i], outputs[i]};
  return curve;
}
