#include "ui/response/stage_curves.h"

#include <algorithm>
#include <cmath>

#include "engine/response/response_figures.h"
#include "engine/response/response_spans.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"

namespace {

constexpr double kHalfPowerDb = 3.0103;  // 10·log10(2)

void AppendIfFinite(QList<QPointF>& marks, double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) marks.append(QPointF(x, y));
}

// The −3 dB point and the peak on the gain curve.
QList<QPointF> GainMarks(const ResponseFigures& f) {
  QList<QPointF> marks;
  AppendIfFinite(marks, f.CutoffHz, f.PassBandDb - kHalfPowerDb);
  if (f.HasPeak) AppendIfFinite(marks, f.PeakHz, f.PeakDb);
  return marks;
}

// The fo the marks of the phase and group delay stand at: that of the pole pair, which the table
// lists (with a finite GBW the op-amp moves it away from the parts' ωo); the request's own fo.
double MarkedFoHz(const ResponseFigures& f) {
  return std::isfinite(f.PoleFoHz) ? f.PoleFoHz : f.FoHz;
}

QList<QPointF> PhaseMarks(const StageTransfer& transfer, const ResponseFigures& f) {
  QList<QPointF> marks;
  const double fo = MarkedFoHz(f);
  if (std::isfinite(fo) && fo > 0)
    AppendIfFinite(marks, fo, EvaluateResponse(transfer, fo).PhaseDeg);
  return marks;
}

QList<QPointF> GroupDelayMarks(const StageTransfer& transfer, const ResponseFigures& f) {
  QList<QPointF> marks;
  const double fo = MarkedFoHz(f);
  if (std::isfinite(fo) && fo > 0) {
    AppendIfFinite(marks, fo, EvaluateResponse(transfer, fo).GroupDelayS);
  }
  return marks;
}

// The farthest swing of the step past its final value, and where it has settled; read off the
// whole curve, not the part in view.
QList<QPointF> StepMarks(const StageTransfer& transfer, const ResponseFigures& f, double untilS) {
  QList<QPointF> marks;
  const double final = StepFinalValue(transfer);
  const std::vector<StepPoint> points = StepResponse(transfer, untilS, kDefaultStepPoints);
  if (f.OvershootPercent > 0 && !points.empty()) {
    const bool lowPass = transfer.Kind == FilterKind::LowPass;
    const auto extreme =
        std::max_element(points.begin(), points.end(), [&](const StepPoint& a, const StepPoint& b) {
          const double sign = (lowPass ? 1.0 : -1.0) * (transfer.PassBandGain < 0 ? -1.0 : 1.0);
          return sign * (a.Output - final) < sign * (b.Output - final);
        });
    AppendIfFinite(marks, extreme->TimeS, extreme->Output);
  }
  if (std::isfinite(f.SettlingTimeS) && f.SettlingTimeS > 0) {
    const double at[] = {f.SettlingTimeS};
    AppendIfFinite(marks, f.SettlingTimeS, StepResponseAt(transfer, at).front());
  }
  return marks;
}

TCurve StageCurve(const StageTransfer& transfer, const ResponseFigures& figures, double untilS) {
  TCurve curve;
  curve.Transfer = CascadeOfOne(transfer);
  curve.Marks.Gain = GainMarks(figures);
  curve.Marks.Phase = PhaseMarks(transfer, figures);
  curve.Marks.GroupDelay = GroupDelayMarks(transfer, figures);
  curve.Marks.Step = StepMarks(transfer, figures, untilS);
  return curve;
}

}  // namespace

CascadeTransfer CascadeOfOne(const StageTransfer& transfer) {
  CascadeTransfer cascade;
  cascade.Kind = transfer.Kind;
  cascade.Factors = {transfer};
  cascade.Stable = transfer.Stable;
  cascade.PassBandGain = transfer.PassBandGain;
  return cascade;
}

double StepSpanS(const TResponseStage& stage) {
  double span = DefaultStepDurationS(stage.Result);
  if (stage.Request) span = std::max(span, DefaultStepDurationS(*stage.Request));
  // An unstable stage never settles: twenty periods show it growing.
  if (!std::isfinite(span) || !(span > 0)) span = DefaultStepSpanS(stage.Result);
  return span;
}

TCurveSet StageCurveSet(const TResponseStage& stage) {
  TCurveSet set;
  const double untilS = StepSpanS(stage);
  if (stage.Request) set.Request = StageCurve(*stage.Request, stage.RequestFigures, untilS);
  set.Result = StageCurve(stage.Result, stage.ResultFigures, untilS);
  set.Sampling = TSampling::Stage;
  const FrequencySpan span = DefaultSweepSpan(stage.Result);
  set.FromHz = span.FromHz;
  set.ToHz = span.ToHz;
  set.SweepPoints = kDefaultSweepPoints;
  set.StepUntilS = untilS;
  set.StepPoints = kDefaultStepPoints;
  set.PassBandDb = stage.ResultFigures.PassBandDb;
  set.Stem =
      stage.Input.Kind == FilterKind::LowPass ? QStringLiteral("lpf") : QStringLiteral("hpf");
  return set;
}

TCurvePageLook StageCurveLook() {
  TCurvePageLook look;
  look.GainName = QStringLiteral("ChartGain");
  look.PhaseName = QStringLiteral("ChartPhase");
  look.StepName = QStringLiteral("ChartStep");
  look.DelayName = QStringLiteral("ChartGroupDelay");
  look.StepTitle = QStringLiteral("出力 [V] (1V ステップ入力)");
  look.FoMarksNamed = true;
  look.GainSpanDb = 100;
  look.PhaseSpanDeg = 720;
  return look;
}
