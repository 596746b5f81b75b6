#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "engine/circuits/stage_circuit.h"
#include "engine/stage/filter_types.h"

// The Monte Carlo draws of toleranced parts, for one stage and for a cascade of stages alike.
//
// The draws are the same on every platform and standard library: the generator is
// std::mt19937_64 (its output is fixed by the C++ standard), one for the whole run, seeded with
// the run's seed; each draw takes one output w and forms u = (w >> 11) * 2^-53, uniform on [0, 1)
// in steps of 2^-53, and the part becomes nominal * ToleranceFactor(tolerance, 2u - 1), a
// resistor with the R tolerance and a capacitor with the C tolerance. Each sample draws the
// stages in order, first stage first: a second-order stage its parts in the order R1, R2, R3, R4,
// C1, C2 (a follower has no R3, R4), a first-order stage R1, then R3 and R4 when it has gain
// resistors, then C1; a stage given with its circuit's parts draws those, in their order. The
// parts a stage does not have keep their nominal values.

struct SpreadStage {
  int Order = 2;  // 1 or 2
  StageForm Form = StageForm::Follower;
  StageParts Nominal;
  std::span<const CircuitPart> Parts{};  // the circuit's parts; empty: by order and form
};

class SpreadDraws {
 public:
  SpreadDraws(const std::vector<SpreadStage>& stages, double rTolerance, double cTolerance,
              std::uint64_t seed);

  // Draws the next sample: the parts of every stage, in the order of the stages.
  const std::vector<StageParts>& Next();

 private:
  // One toleranced part of the run: its stage, which part, its nominal value and tolerance.
  struct DrawnPart {
    std::size_t Stage;
    double StageParts::*Part;
    double Nominal;
    double Tolerance;
  };

  std::vector<DrawnPart> drawn_;  // in the order of the draws
  std::vector<StageParts> parts_;
  std::mt19937_64 generator_;
};
