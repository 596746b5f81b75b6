/*
 * Builds the JSON objects for a Monte Carlo spread and a circuit's parts, and ends a JSON text
 * with a line end for output.
 */
#include "cli/json_values.h"

Json SpreadJson(const SpreadFigures& f) {
  Json json = Json::object();
  json["mean"] = JsonNumber(f.Mean);
  json["stddev"] = JsonNumber(f.StdDev);
  json["min"] = JsonNumber(f.Min);
  json["max"] = JsonNumber(f.Max);
  json["p0_5"] = JsonNumber(f.Low);
  json["p99_5"] = JsonNumber(f.High);
  return json;
}

std::string JsonLine(const Json& json) { return JsonText(json) + '\n'; }

Json CircuitPartsJson(const StageCircuit& circuit, StageResponse response,
                      const StageParts& parts) {
  Json json = Json::object();
  for (const CircuitPart& part : circuit.Parts(response)) {
    std::string name(part.Name);
    // Only 'R' and 'C' are lowered, so "R1" becomes "r1" and any other character stays as written.
    for (char& c : name) c = static_cast<char>(c == 'R' ? 'r' : c == 'C' ? 'c' : c);
    // Each CircuitPart holds a pointer to the StageParts member that carries its value.
    json[name] = JsonNumber(parts.*part.Value);
  }
  return json;
}
