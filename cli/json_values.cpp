#include "cli/json_values.h"

Json PartsJson(const StageParts& p) {
  Json parts = Json::object();
  parts["R1"] = JsonNumber(p.R1);
  parts["R2"] = JsonNumber(p.R2);
  parts["R3"] = JsonNumber(p.R3);
  parts["R4"] = JsonNumber(p.R4);
  parts["C1"] = JsonNumber(p.C1);
  parts["C2"] = JsonNumber(p.C2);
  return parts;
}

Json TransferJson(const TransferParameters& t) {
  Json result = Json::object();
  result["fo"] = JsonNumber(t.Fo);
  result["q"] = JsonNumber(t.Q);
  result["h"] = JsonNumber(t.H);
  return result;
}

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
