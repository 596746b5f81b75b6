#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/response/spice_netlist.h"

// A SPICE netlist of the whole cascade for ngspice's batch mode, written as the single-stage
// deck is (engine/response/spice_netlist.h): the same op-amp models, input, options and printed
// analyses. Stage k (counted from 1) takes its input from node o(k−1) (the first from IN) and
// drives node ok (the last drives OUT); its parts and inner nodes carry the suffix _k (R1_2, a_2).
// A second-order stage is wired as in the single-stage deck; a first-order stage has R1_k from
// its input to b_k and C1_k from b_k to ground (low-pass) or C1_k in series and R1_k to ground
// (high-pass), with b_k at the op-amp's non-inverting input.

// The deck with the given analyses. Nothing when a stage's parts give no stage.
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
