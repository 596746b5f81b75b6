/*
 * Wraps the chain step functions for a cascade. Each call builds a chain from the cascade's
 * factors, pass-band gain and stability, and the two curve functions return nothing when any
 * output is not finite.
 */
#include "engine/filter/cascade_step.h"

namespace {

StepChain Chain(const CascadeTransfer& t) { return {t.Factors, t.PassBandGain, t.Stable}; }

}  // namespace

std::vector<StepPoint> CascadeStepResponse(const CascadeTransfer& transfer, double untilS,
                                           int points) {
  std::vector<StepPoint> out = ChainStepResponse(Chain(transfer), untilS, points);
  for (const StepPoint& p : out) {
    // A single non-finite output empties the whole curve instead of passing it on.
    if (!std::isfinite(p.Output)) return {};
  }
  return out;
}

std::vector<double> CascadeStepResponseAt(const CascadeTransfer& transfer,
                                          const std::vector<double>& timesS) {
  std::vector<double> out = ChainStepResponseAt(Chain(transfer), timesS);
  for (const double y : out) {
    if (!std::isfinite(y)) return {};
  }
  return out;
}

CascadeStepFigures CalcCascadeStepFigures(const CascadeTransfer& transfer, double band) {
  const StepFigures f = ChainStepFigures(Chain(transfer), band);
  return {f.OvershootPercent, f.SettlingTimeS};
}

double CascadeStepDurationS(const CascadeTransfer& transfer) {
  return ChainStepDurationS(Chain(transfer));
}
