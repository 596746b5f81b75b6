#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/stage/filter_types.h"

// JSON as the program writes it: keys in the order they were set, numbers as the shortest text
// that reads back to the same double, on one line, UTF-8.
using Json = nlohmann::ordered_json;

// A number, or null for NaN and the infinities (JSON has no word for them).
Json JsonNumber(double value);

// The JSON text on one line, without a line end.
std::string JsonText(const Json& json);

// A stage's parts by the names every answer and file gives them:
// {"r1":…,"r2":…,"r3":…,"r4":…,"c1":…,"c2":…}; a missing part is null.
Json PartsJson(const StageParts& parts);

// {"fo":…,"q":…,"h":…}
Json TransferJson(const TransferParameters& t);

// The words the answers use: "lpf" or "hpf"; "follower", "gain" or "equal".
std::string_view KindName(FilterKind kind);
std::string_view FormName(StageForm form);
