/*
 * Writes the program's JSON values as text and builds the small JSON pieces the cascade files
 * share. Write walks a value recursively in insertion order. It hands keys, strings, integers,
 * booleans and null to nlohmann's dump, but writes floating-point numbers with ShortestNumberText.
 * JsonNumber turns values JSON cannot hold into null, and PartsJson and TransferJson build on it.
 */
#include "engine/files/json_text.h"

#include <cmath>

#include "engine/numeric/number_text.h"

namespace {

// nlohmann's own writer keeps the structure and the string escapes; the numbers are ours, since
// its float writer does not promise the shortest text.
void Write(std::string& out, const Json& json) {
  switch (json.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, value] : json.items()) {
        if (!first) out += ',';
        first = false;
        // Dumping the key as a Json string gives nlohmann's quoting and escapes.
        out += Json(key).dump();
        out += ':';
        Write(out, value);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& value : json) {
        if (!first) out += ',';
        first = false;
        Write(out, value);
      }
      out += ']';
      break;
    }
    case Json::value_t::number_float:
      out += ShortestNumberText(json.get<double>());
      break;
    // Integers come here and are written by dump unchanged; only number_float takes the
    // shortest-text path.
    default:
      out += json.dump();
      break;
  }
}

}  // namespace

Json JsonNumber(double value) {
  // Example: a NaN for a value a stage does not have is written as null.
  if (!std::isfinite(value)) return nullptr;
  return value;
}

std::string JsonText(const Json& json) {
  std::string out;
  Write(out, json);
  return out;
}

Json PartsJson(const StageParts& p) {
  Json parts = Json::object();
  parts["r1"] = JsonNumber(p.R1);
  parts["r2"] = JsonNumber(p.R2);
  parts["r3"] = JsonNumber(p.R3);
  parts["r4"] = JsonNumber(p.R4);
  parts["c1"] = JsonNumber(p.C1);
  parts["c2"] = JsonNumber(p.C2);
  return parts;
}

Json TransferJson(const TransferParameters& t) {
  Json json = Json::object();
  json["fo"] = JsonNumber(t.Fo);
  json["q"] = JsonNumber(t.Q);
  json["h"] = JsonNumber(t.H);
  return json;
}

std::string_view KindName(FilterKind kind) { return kind == FilterKind::LowPass ? "lpf" : "hpf"; }

std::string_view FormName(StageForm form) {
  switch (form) {
    case StageForm::Follower:
      return "follower";
    case StageForm::Gain:
      return "gain";
    case StageForm::EqualComponents:
      return "equal";
  }
  // Reached only for a StageForm outside the three named ones.
  return "";
}
