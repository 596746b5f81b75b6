#pragma once

#include <optional>

#include "engine/calculator/command_rules.h"
#include "engine/stage/filter_types.h"

struct TCalcState;

// The outcome of analysing a stage from its parts.
struct AnalysisOutcome {
  // Why there is no result: a needed part is missing, or the parts give no valid stage.
  std::optional<ProblemId> Problem;
  bool Valid = false;
  // fo, Q and H when Valid (Q may be NaN for NaN gain resistors, as the analysis gives it).
  TransferParameters Result;
};

// Analyses a stage of the given kind and form: checks that the parts the form needs are there
// (R3 and R4 for the gain and equal-component forms), then computes fo, Q and H.
AnalysisOutcome AnalyseStage(FilterKind kind, StageForm form, const StageParts& parts);

// The analysis step of the analysis command on a state: stores the six parts as its working
// values, checks that the ones the analysis will use hold values (R3 and R4 as well whenever it
// takes the stage for more than a follower, see AnalysedAsFollower), and analyses them with the
// state's modes and requested gain. ResultValid tells whether fo, Q and H stand in the state
// afterwards.
std::optional<ProblemId> RunStageAnalysis(TCalcState& state, const StageParts& parts);
