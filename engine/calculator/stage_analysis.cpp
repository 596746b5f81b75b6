#include "engine/calculator/stage_analysis.h"

#include "engine/calculator/analysis.h"
#include "engine/calculator/calc_state.h"

std::optional<ProblemId> RunStageAnalysis(TCalcState& s, const StageParts& parts) {
  s.R1Raw = parts.R1;
  s.R2Raw = parts.R2;
  s.R3Raw = parts.R3;
  s.R4Raw = parts.R4;
  s.C1Raw = parts.C1;
  s.C2Raw = parts.C2;
  // The parts needed are those of the form the analysis takes: R3 and R4 for every stage it does
  // not take for a follower, whatever form the caller happens to show.
  const bool gainResistorsNeeded = !AnalysedAsFollower(s.HIn, s.EqualMode);
  if (const auto problem = CheckAnalysisInput(parts, gainResistorsNeeded)) return problem;
  s.ResultValid = true;
  CalcTransferFunction(s, s.R1Raw, s.R2Raw, s.R3Raw, s.R4Raw, s.C1Raw, s.C2Raw);
  if (!s.ResultValid) return ProblemId::OutOfRange;
  return std::nullopt;
}

AnalysisOutcome AnalyseStage(FilterKind kind, StageForm form, const StageParts& parts) {
  TCalcState s;
  s.IsLPF = kind == FilterKind::LowPass;
  s.EqualMode = form == StageForm::EqualComponents;
  // The analysis takes a stage for a follower when the requested gain is exactly 1 outside the
  // equal-component form; a gain stage is told apart by a gain that is no number.
  s.HIn = form == StageForm::Follower ? 1.0 : kNoValue;
  AnalysisOutcome outcome;
  outcome.Problem = RunStageAnalysis(s, parts);
  outcome.Valid = !outcome.Problem.has_value();
  if (outcome.Valid) outcome.Result = {s.FoOut, s.QOut, s.HOut};
  return outcome;
}
