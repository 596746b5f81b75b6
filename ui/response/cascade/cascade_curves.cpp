/*
 * Describes what the shared curve pages draw for a cascade design: the requested and real
 * transfers, and each real stage alone when asked. It also sets the sweep span and point count and
 * the step length, plus the file stem and chart captions. CascadeCurveSet gathers all of this into
 * a TCurveSet without evaluating any curve itself.
 */
#include "ui/response/cascade/cascade_curves.h"

#include <algorithm>
#include <cmath>

#include "engine/filter/cascade_step.h"
#include "engine/response/response_spans.h"

namespace {

constexpr int kSweepPoints = 401;
constexpr int kStepPoints = 401;
// For example, fc = 2 kHz sweeps 20 Hz to 200 kHz.
constexpr double kSweepRatio = 100;  // the sweep runs from fc/100 to 100·fc

// One stage of the parts as a cascade of its own.
CascadeTransfer StageAlone(const CascadeTransfer& whole, std::size_t index) {
  // Keeps the whole cascade's Stable flag and kind; the pass-band gain is the stage's own.
  CascadeTransfer alone;
  alone.Kind = whole.Kind;
  alone.Factors = {whole.Factors[index]};
  alone.Stable = whole.Stable;
  alone.PassBandGain = whole.Factors[index].PassBandGain;
  return alone;
}

}  // namespace

TCurveSet CascadeCurveSet(const TCascadeResult& result, bool stagesShown) {
  TCurveSet set;
  set.Request = TCurve{result.Requested, {}};
  set.Result = TCurve{result.Real, {}};
  if (stagesShown) {
    // One entry per real stage, in the order of Factors; the list stays empty when stages are
    // hidden.
    for (std::size_t i = 0; i < result.Real.Factors.size(); ++i) {
      set.Stages.push_back(StageAlone(result.Real, i));
    }
  }
  set.Sampling = TSampling::Cascade;
  const double fc = result.Settings.Design.FcHz;
  set.FromHz = fc / kSweepRatio;
  set.ToHz = fc * kSweepRatio;
  set.SweepPoints = kSweepPoints;
  // Uses the longer settling time of the two, and falls back to kUnstableStepPeriods periods of fc
  // when that time is not finite and positive.
  double until =
      std::max(CascadeStepDurationS(result.Real), CascadeStepDurationS(result.Requested));
  // An unstable filter never settles: twenty periods of fc show it growing.
  if (!std::isfinite(until) || !(until > 0)) until = kUnstableStepPeriods / fc;
  set.StepUntilS = until;
  set.StepPoints = kStepPoints;
  // The stem has no curve suffix, for example "cascade_lpf".
  set.Stem = CascadeFileStem(result);
  return set;
}

QString CascadeFileStem(const TCascadeResult& result) {
  return result.Settings.Design.Kind == FilterKind::LowPass ? QStringLiteral("cascade_lpf")
                                                            : QStringLiteral("cascade_hpf");
}

TCurvePageLook CascadeCurveLook() {
  // Names the four charts and sets the gain and phase spans to 120 dB and 2000°. Fo marks get no
  // names.
  TCurvePageLook look;
  look.GainName = QStringLiteral("ChartCascadeGain");
  look.PhaseName = QStringLiteral("ChartCascadePhase");
  look.StepName = QStringLiteral("ChartCascadeStep");
  look.DelayName = QStringLiteral("ChartCascadeDelay");
  look.StepTitle = QStringLiteral("出力");
  look.FoMarksNamed = false;
  look.GainSpanDb = 120;
  look.PhaseSpanDeg = 2000;
  return look;
}
