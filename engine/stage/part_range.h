#pragma once

#include <string>
#include <vector>

#include "engine/stage/filter_types.h"

// The values of parts one can buy: resistors from 1 Ω to 100 MΩ, capacitors from 1 pF to 1 F.
// A 0 Ω resistor (a wire link) is on sale too. A design outside them still computes, and its curves
// are drawn, but it cannot be built: the windows and the command line warn of it.
inline constexpr double kLeastResistanceOhm = 1;
inline constexpr double kMostResistanceOhm = 100e6;
inline constexpr double kLeastCapacitanceF = 1e-12;
inline constexpr double kMostCapacitanceF = 1;

struct PartOutOfRange {
  std::string Name;  // "R1" … "C2"
  double Value = kNoValue;
  bool Resistor = true;
};

// The parts (present ones only: NaN stands for a part the form lacks) outside the values above,
// in the order R1, R2, R3, R4, C1, C2, C3. A value within a part in 10⁹ of a limit counts as on it,
// so that a rounded 1 pF or 100 MΩ is inside.
std::vector<PartOutOfRange> PartsOutOfRange(const StageParts& parts);

// "C2 (8.200fF) は入手できる範囲 (1pF〜1F) の外です" (UTF-8).
std::string PartOutOfRangeText(const PartOutOfRange& part);
