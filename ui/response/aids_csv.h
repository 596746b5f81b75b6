#pragma once

#include <string>
#include <vector>

#include "engine/aids/needed_gbw.h"
#include "engine/aids/part_search.h"
#include "engine/aids/sensitivity.h"
#include "engine/circuits/stage_circuit.h"
#include "engine/tolerance/tolerance_spread.h"

// The tables of the response window's design-aid tabs as CSV text, for saving: a heading line of
// column names, numbers as the shortest text that reads back to the same double, an empty field
// where there is no number, every line ending in a line feed. A file of two tables holds them one
// after the other with an empty line between.

// rank,r1_ohm,r2_ohm,r3_ohm,r4_ohm,c1_f,c2_f,fo_hz,q,h,fo_error,q_error,h_error,max_error: the
// sets best first; the errors as signed fractions of the request.
std::string PartSetsCsv(const std::vector<PartSet>& sets);
// The same for the sets of a circuit's search, with the circuit's own parts as its columns
// (rank,r1_ohm,r2_ohm,c1_f,c2_f,c3_f,fo_hz,… for a multiple-feedback high-pass).
std::string CircuitPartSetsCsv(const StageCircuit& circuit, StageResponse response,
                               const std::vector<CircuitPartSet>& sets);

// figure,nominal,mean,stddev,min,max,p0_5,p99_5,worst_min,worst_max for fo_hz, q and h; with
// samples, then sample,fo_hz,q,h for every sample in the order drawn.
std::string SpreadCsv(const ToleranceSpread& spread, bool samples);

// part,s_fo,s_q,s_h for the parts the form has; then max_deviation,needed_gbw_hz for 1 % and 5 %.
std::string SensitivityCsv(const StageSensitivities& sensitivities, const NeededGbw& gbw,
                           bool gainResistors);
