/*
 * Collects the present parts of a stage whose values fall outside the buyable ranges, keeping the
 * order R1 to R4 then C1 to C3, and turns each finding into a warning line. NaN parts and 0 Ω
 * links are skipped.
 */
#include "engine/stage/part_range.h"

#include <cmath>

#include "engine/numeric/figure_text.h"

namespace {

// Relative tolerance at each limit: 1 pF·(1 − 1e-9) is the least capacitance accepted, so a value
// rounded to just under 1 pF still counts as inside.
constexpr double kSlack = 1e-9;

bool Outside(double value, double least, double most) {
  return value < least * (1 - kSlack) || value > most * (1 + kSlack);
}

}  // namespace

std::vector<PartOutOfRange> PartsOutOfRange(const StageParts& parts) {
  struct Part {
    const char* Name;
    double Value;
    bool Resistor;
  };
  const Part all[] = {{"R1", parts.R1, true}, {"R2", parts.R2, true},  {"R3", parts.R3, true},
                      {"R4", parts.R4, true}, {"C1", parts.C1, false}, {"C2", parts.C2, false},
                      {"C3", parts.C3, false}};
  std::vector<PartOutOfRange> out;
  for (const Part& p : all) {
    if (std::isnan(p.Value)) continue;
    // A 0 Ω resistor is a wire link, sold as such.
    if (p.Resistor && p.Value == 0) continue;
    const bool outside = p.Resistor ? Outside(p.Value, kLeastResistanceOhm, kMostResistanceOhm)
                                    : Outside(p.Value, kLeastCapacitanceF, kMostCapacitanceF);
    if (outside) out.push_back({p.Name, p.Value, p.Resistor});
  }
  return out;
}

std::string PartOutOfRangeText(const PartOutOfRange& part) {
  return part.Name + " (" + EngFigureText(part.Value, part.Resistor ? "Ω" : "F") +
         ") は入手できる範囲 (" + (part.Resistor ? "1Ω〜100MΩ" : "1pF〜1F") + ") の外です";
}
