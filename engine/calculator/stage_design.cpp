/*
 * Runs the design command on a private state. It applies the default gain, makes the request
 * checks in order, designs and analyses the rounded parts, and fills the outcome with the parts,
 * result and Q warning. A stopped request still reports the gain it settled on.
 */
#include "engine/calculator/stage_design.h"

#include "engine/calculator/calc_state.h"
#include "engine/calculator/design.h"
#include "engine/numeric/eng_value.h"

StageForm DesignForm(double H, bool equalComponents) {
  if (IsFollowerDesign(H, equalComponents)) return StageForm::Follower;
  return equalComponents ? StageForm::EqualComponents : StageForm::Gain;
}

void RunStageDesign(TCalcState& s, double referenceZ, StageParts* unrounded) {
  // Must be set first, because CalcCircuitConstants analyses the rounded parts only while
  // ResultValid holds, and either step may clear it.
  s.ResultValid = true;
  CalcCircuitConstants(s, s.FoIn, s.QIn, s.HIn, s.ESeriesR, s.ESeriesC, s.IsLPF, referenceZ,
                       unrounded);
  // The negative-R4 rule runs only on a result that still stands.
  if (s.ResultValid && NegativeGainResistor(IsFollowerDesign(s.HIn, s.EqualMode), s.R4)) {
    s.ResultValid = false;
  }
}

DesignOutcome DesignStage(const DesignRequest& r) {
  DesignOutcome out;
  TCalcState s;
  s.FromDesign = true;
  s.FoIn = r.Fo;
  s.QIn = r.Q;
  const GainDefault gain = ApplyGainDefault(r.H);
  s.HIn = gain.H;
  out.H = gain.H;
  out.HReplaced = gain.Replaced;
  // The modes are not set yet, so an outcome stopped here keeps the default Form, Follower.
  out.Problem = CheckDesignRequest(s.FoIn, s.QIn, r.ReferenceZ);
  if (out.Problem) return out;
  s.EqualMode = r.EqualComponents;
  s.IsLPF = r.Kind == FilterKind::LowPass;
  out.Form = DesignForm(s.HIn, s.EqualMode);
  out.Problem = CheckEqualComponentQ(s.EqualMode, s.QIn);
  if (out.Problem) return out;

  s.ESeriesR = r.ESeriesR;
  s.ESeriesC = r.ESeriesC;
  RunStageDesign(s, r.ReferenceZ, &out.Unrounded);
  if (!s.ResultValid) {
    out.Problem = ProblemId::NotRealisable;
    return out;
  }
  out.Valid = true;
  out.Parts = {s.R1, s.R2, s.R3, s.R4, s.C1, s.C2};
  // A follower design never computes R3 and R4, so they are reported as kNoValue.
  if (out.Form == StageForm::Follower) out.Parts.R3 = out.Parts.R4 = kNoValue;
  out.Result = {s.FoOut, s.QOut, s.HOut};
  // The window compares with the Q as it shows it: three decimals with a prefix.
  const double shownQ = ParseEngValue(FormatEngValue(s.QOut, 8, 3));
  if (QErrorExceedsLimits(s.QIn, shownQ)) out.Warnings.push_back(ProblemId::QErrorTooLarge);
  return out;
}
