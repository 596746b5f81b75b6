/*
 * Picks a stage's default sweep (fo divided and multiplied by 10², so 10 Hz to 100 kHz at 1 kHz)
 * and its step span.
 */
#include "engine/response/response_spans.h"

#include <cmath>

#include "engine/response/step_response.h"

FrequencySpan DefaultSweepSpan(const StageTransfer& transfer) {
  const double fo = transfer.NominalFoHz();
  const double factor = std::pow(10.0, kDefaultSweepDecadesEachSide);
  return {fo / factor, fo * factor};
}

double DefaultStepSpanS(const StageTransfer& transfer) {
  if (!transfer.Stable) return kUnstableStepPeriods / transfer.NominalFoHz();
  return DefaultStepDurationS(transfer);
}
