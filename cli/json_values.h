#pragma once

#include <string>
#include <string_view>

#include "engine/circuits/stage_circuit.h"
#include "engine/files/json_text.h"
#include "engine/stage/filter_types.h"
#include "engine/tolerance/tolerance_spread.h"

// JSON pieces of the command line's answers (Json, JsonNumber, PartsJson, TransferJson, KindName,
// FormName: engine/files/json_text.h).

// {"mean":…,"stddev":…,"min":…,"max":…,"p0_5":…,"p99_5":…} of a Monte Carlo run.
Json SpreadJson(const SpreadFigures& figures);

// The parts of a circuit under their names in lower case ({"r1": …, "c3": …}), in its order.
Json CircuitPartsJson(const StageCircuit& circuit, StageResponse response, const StageParts& parts);

// The JSON text on one line, UTF-8, followed by a line end.
std::string JsonLine(const Json& json);
