#pragma once

#include "engine/stage/stage_transfer.h"

// The spans the curves are shown over when the user gives none: the same for the command line,
// the SPICE netlist and the response window.

struct FrequencySpan {
  double FromHz = 0;
  double ToHz = 0;
};

// The default sweep: two decades either side of the stage's nominal fo.
inline constexpr double kDefaultSweepDecadesEachSide = 2;
FrequencySpan DefaultSweepSpan(const StageTransfer& transfer);

// How long the step response is shown: until it has settled within 0.1 % of the pass-band gain
// and a quarter more (DefaultStepDurationS); an unstable stage never settles, so twenty periods
// of its nominal fo show it growing.
inline constexpr double kUnstableStepPeriods = 20;
double DefaultStepSpanS(const StageTransfer& transfer);
