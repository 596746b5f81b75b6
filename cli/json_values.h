#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/filter_types.h"

// JSON pieces of the command line's answers. Keys keep the order they are written in.
using Json = nlohmann::ordered_json;

// A number as the shortest text that reads back to the same double: whole numbers without a
// fraction, NaN as null.
Json JsonNumber(double value);

// {"R1":…,"R2":…,"R3":…,"R4":…,"C1":…,"C2":…}; a missing part is null.
Json PartsJson(const StageParts& parts);

// {"fo":…,"q":…,"h":…}
Json TransferJson(const TransferParameters& t);

// "lpf" or "hpf"; "follower", "gain" or "equal".
std::string_view KindName(FilterKind kind);
std::string_view FormName(StageForm form);

// The JSON text on one line, UTF-8, followed by a line end.
std::string JsonLine(const Json& json);
