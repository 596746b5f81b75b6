/*
 * Builds, once, a flat list of every toleranced part of every stage (stage index, member pointer,
 * nominal, tolerance) in draw order, then refills one reused set of stage parts from that list on
 * each Next call. Next takes one generator output per list entry, so the list's order alone
 * decides which output each part gets.
 */
#include "engine/tolerance/spread_draws.h"

#include "engine/tolerance/tolerance_box.h"

namespace {

constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;

// The generator's next draw as a deviation in [-1, 1): 2u - 1 with u as described in the header.
double DrawDeviation(std::mt19937_64& generator) {
  // The shift leaves a 53-bit integer, which a double holds exactly, so u is exact and below 1.
  const double u = static_cast<double>(generator() >> 11) * kTwoToMinus53;
  return 2 * u - 1;  // exact: u is a multiple of 2^-53 below 1
}

}  // namespace

SpreadDraws::SpreadDraws(const std::vector<SpreadStage>& stages, double rTolerance,
                         double cTolerance, std::uint64_t seed)
    : generator_(seed) {
  parts_.reserve(stages.size());
  for (std::size_t s = 0; s < stages.size(); ++s) {
    const SpreadStage& stage = stages[s];
    parts_.push_back(stage.Nominal);
    // Each entry keeps the nominal value, so every draw scales the nominal rather than the
    // previous sample.
    const auto add = [&](double StageParts::*part, double tolerance) {
      drawn_.push_back({s, part, stage.Nominal.*part, tolerance});
    };
    if (!stage.Parts.empty()) {
      for (const CircuitPart& part : stage.Parts) {
        add(part.Value, part.Capacitor ? cTolerance : rTolerance);
      }
      continue;
    }
    if (stage.Order == 1) {
      add(&StageParts::R1, rTolerance);
      if (HasGainResistors(stage.Form)) {
        add(&StageParts::R3, rTolerance);
        add(&StageParts::R4, rTolerance);
      }
      add(&StageParts::C1, cTolerance);
      continue;
    }
    for (std::size_t i = 0; i < CountTolerancedParts(stage.Form); ++i) {
      add(TolerancedPart(stage.Form, i), IsResistorPart(stage.Form, i) ? rTolerance : cTolerance);
    }
  }
}

const std::vector<StageParts>& SpreadDraws::Next() {
  for (const DrawnPart& d : drawn_) {
    parts_[d.Stage].*d.Part = d.Nominal * ToleranceFactor(d.Tolerance, DrawDeviation(generator_));
  }
  return parts_;
}
