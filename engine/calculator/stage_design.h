#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/calculator/command_rules.h"
#include "engine/stage/filter_types.h"

struct TCalcState;

// A design request as the window's design command takes it.
struct DesignRequest {
  FilterKind Kind = FilterKind::LowPass;
  double Fo = 1e3;
  double Q = 1.0;
  double H = 1.0;              // NaN or below 1 means a follower (the default gain)
  double ReferenceZ = 10e3;    // the resistor every design starts from
  std::int32_t ESeriesR = 24;  // 0: no rounding
  std::int32_t ESeriesC = 12;
  bool EqualComponents = false;  // R1 = R2, C1 = C2 with gain resistors
};

// The outcome of a design request.
struct DesignOutcome {
  // The check that stopped the request, or NotRealisable when the rounded parts give no result.
  std::optional<ProblemId> Problem;
  // Warnings that leave the result standing (the Q-error warning).
  std::vector<ProblemId> Warnings;
  double H = 1.0;          // the gain the design used, after the default
  bool HReplaced = false;  // the default gain replaced what was asked for
  StageForm Form = StageForm::Follower;
  bool Valid = false;
  StageParts Parts;           // E-series rounded; a follower has no R3, R4 (NaN)
  StageParts Unrounded;       // each part before its rounding
  TransferParameters Result;  // what the rounded parts give
};

// The form a design takes: a follower for a gain of exactly 1 outside the equal-component form.
StageForm DesignForm(double H, bool equalComponents);

// Runs a design request through the design command's rules: the default gain, the checks in
// order, the design with rounding, the negative-R4 rule, the analysis of the rounded parts and
// the Q-error warning. A floating-point error of the design (FloatingPointError) passes to the
// caller, as in the window.
DesignOutcome DesignStage(const DesignRequest& request);

// The design step on a state whose request, modes and E-series are set: marks the result valid,
// designs and analyses the stage, and withdraws the result when a gain resistor came out
// negative. ResultValid tells whether a result stands in the state afterwards.
void RunStageDesign(TCalcState& state, double referenceZ, StageParts* unrounded = nullptr);
