#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/response/spice_netlist.h"

// A SPICE netlist of the whole cascade for ngspice's batch mode, written by the single-stage
// deck's writer (engine/response/spice_netlist.h): the same op-amp models, input, options and
// printed analyses. Stage k (counted from 1) takes its input from node o(k−1) (the first from IN)
// and drives node ok (the last drives OUT); its parts and inner nodes carry the suffix _k (R1_2,
// a_2), wired as SpiceStageLines writes a stage.

// The deck with the given analyses. Nothing when a stage's parts give no stage, or an analysis's
// frequencies, times or point count are not positive numbers.
std::optional<std::string> CascadeSpiceNetlist(FilterKind kind,
                                               const std::vector<CascadeStage>& stages,
                                               const OpAmpModel& opAmp,
                                               const SpiceAnalyses& analyses);

// Analyses sized for the cascade: fc/100 to 100·fc at 50 points a decade (201 points), and the
// transient over the time the step needs to settle within 0.1 % and a quarter more, with a time
// step fine enough for the fastest stage.
std::optional<SpiceAnalyses> SizeCascadeSpiceAnalyses(FilterKind kind,
                                                      const std::vector<CascadeStage>& stages,
                                                      const OpAmpModel& opAmp, double fcHz);

// The deck with analyses sized for the cascade.
std::optional<std::string> CascadeSpiceNetlist(FilterKind kind,
                                               const std::vector<CascadeStage>& stages,
                                               const OpAmpModel& opAmp, double fcHz);
