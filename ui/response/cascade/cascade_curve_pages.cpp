/*
 * Three curve pages for the cascade window: gain over phase, the step response, and the group
 * delay. Each page evaluates the requested transfer and the one the real parts give, and, when
 * asked, each real stage alone as a thin curve. ShowResult fills the charts and keeps the parts'
 * points for CurveCsv and a stem for FileStem, then calls ResetZoom. ShowNothing clears the
 * points, which empties CurveCsv and makes ResetZoom do nothing. The frequency page keeps its two
 * charts on one x range through a guarded pair of connections.
 */
#include "ui/response/cascade/cascade_curve_pages.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/filter/cascade_step.h"
#include "engine/response/response_csv.h"
#include "ui/response/response_chart.h"

namespace {

// Each sweep and each step uses 401 points.
constexpr int kSweepPoints = 401;
constexpr int kStepPoints = 401;
// Gain and phase pass these spans to FitY. The step and delay pages pass kUnlimited instead.
constexpr double kGainSpanDb = 120;
constexpr double kPhaseSpanDeg = 2000;
constexpr double kUnlimited = 1e300;

const QString kFrequencyTitle = QStringLiteral("周波数 [Hz]");
const QString kStagesLegend = QStringLiteral("各段 (点線)");

// For example, a low-pass design with curve "step" gives "cascade_lpf_step".
QString Stem(const TCascadeResult& result, const char* curve) {
  const bool lowPass = result.Settings.Design.Kind == FilterKind::LowPass;
  return (lowPass ? QStringLiteral("cascade_lpf_") : QStringLiteral("cascade_hpf_")) +
         QLatin1String(curve);
}

// Maps each point through y, in order, after reserving room for all of them.
template <typename Point, typename Y>
QList<QPointF> Curve(const std::vector<Point>& points, Y y) {
  QList<QPointF> curve;
  curve.reserve(static_cast<qsizetype>(points.size()));
  for (const Point& p : points) curve.append(y(p));
  return curve;
}

QPointF GainPoint(const ResponsePoint& p) { return {p.FrequencyHz, p.MagnitudeDb}; }
QPointF PhasePoint(const ResponsePoint& p) { return {p.FrequencyHz, p.PhaseDeg}; }
QPointF DelayPoint(const ResponsePoint& p) { return {p.FrequencyHz, p.GroupDelayS}; }
QPointF StepPointXY(const StepPoint& p) { return {p.TimeS, p.Output}; }

// One stage of the parts as a cascade of its own.
CascadeTransfer StageAlone(const CascadeTransfer& whole, std::size_t index) {
  // Keeps the whole cascade's kind and its Stable flag, but takes the pass-band gain of this stage
  // alone.
  CascadeTransfer alone;
  alone.Kind = whole.Kind;
  alone.Factors = {whole.Factors[index]};
  alone.Stable = whole.Stable;
  alone.PassBandGain = whole.Factors[index].PassBandGain;
  return alone;
}

template <typename Y>
QList<QList<QPointF>> StageSweeps(const CascadeTransfer& real,
                                  const std::vector<double>& frequencies, Y y) {
  // One curve per real stage, in the order of Factors, all swept over the same frequencies.
  QList<QList<QPointF>> curves;
  for (std::size_t i = 0; i < real.Factors.size(); ++i) {
    curves.append(Curve(SweepCascade(StageAlone(real, i), frequencies), y));
  }
  return curves;
}

QVBoxLayout* BareLayout(QWidget* page) {
  // Zero margins and spacing let the charts fill the page.
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

std::vector<double> CascadeSweepFrequencies(double fcHz) {
  // For example, fc = 1 kHz gives 10 Hz to 100 kHz.
  return LogSpacedFrequencies(fcHz / 100, fcHz * 100, kSweepPoints);
}

// ---------------------------------------------------------------------------------------------

TCascadeFrequencyPage::TCascadeFrequencyPage(QWidget* parent) : TCascadeCurvePage(parent) {
  // The gain chart hides its x title and the phase chart hides its legend. The frequency title
  // then shows once below, and the legend once above.
  gain_ = new TResponseChart(kFrequencyTitle, QStringLiteral("ゲイン [dB]"),
                             TResponseChart::XScale::Log, TickSteps::Decimal, this);
  gain_->setObjectName(QStringLiteral("ChartCascadeGain"));
  gain_->ShowXTitle(false);
  gain_->SetBand({}, {});
  phase_ = new TResponseChart(kFrequencyTitle, QStringLiteral("位相 [°]"),
                              TResponseChart::XScale::Log, TickSteps::Degrees, this);
  phase_->setObjectName(QStringLiteral("ChartCascadePhase"));
  phase_->ShowLegend(false);
  phase_->SetBand({}, {});
  QVBoxLayout* layout = BareLayout(this);
  layout->addWidget(gain_, 3);
  layout->addWidget(phase_, 2);
  // A range change on either chart is copied to the other one. syncing_ drops any XRangeChanged
  // that arrives while that copy is being set, so the ranges cannot bounce back and forth.
  for (auto [from, to] : {std::pair{gain_, phase_}, std::pair{phase_, gain_}}) {
    connect(from, &TResponseChart::XRangeChanged, this, [this, to](double lo, double hi) {
      if (syncing_) return;
      syncing_ = true;
      to->SetXRange(lo, hi);
      syncing_ = false;
    });
  }
}

void TCascadeFrequencyPage::ShowResult(const TCascadeResult& result, bool stagesShown) {
  const std::vector<double> frequencies = CascadeSweepFrequencies(result.Settings.Design.FcHz);
  const std::vector<ResponsePoint> request = SweepCascade(result.Requested, frequencies);
  // Only the parts' sweep is kept, so CurveCsv exports that curve and not the request.
  result_ = SweepCascade(result.Real, frequencies);
  stem_ = Stem(result, "response");
  gain_->SetCurves(Curve(request, GainPoint), Curve(result_, GainPoint));
  phase_->SetCurves(Curve(request, PhasePoint), Curve(result_, PhasePoint));
  // An empty list clears thin curves left by an earlier result when stages are hidden.
  gain_->SetThinCurves(
      stagesShown ? StageSweeps(result.Real, frequencies, GainPoint) : QList<QList<QPointF>>{},
      kStagesLegend);
  phase_->SetThinCurves(
      stagesShown ? StageSweeps(result.Real, frequencies, PhasePoint) : QList<QList<QPointF>>{},
      kStagesLegend);
  // Every new result resets the zoom.
  ResetZoom();
}

void TCascadeFrequencyPage::ShowNothing() {
  result_.clear();
  for (TResponseChart* chart : {gain_, phase_}) {
    chart->SetCurves({}, {});
    chart->SetThinCurves({}, kStagesLegend);
  }
}

std::string TCascadeFrequencyPage::CurveCsv() const {
  return result_.empty() ? std::string() : ResponseCsv(result_);
}

QString TCascadeFrequencyPage::FileStem() const { return stem_; }

void TCascadeFrequencyPage::ResetZoom() {
  if (result_.empty()) return;
  // Only the gain chart is set here. The connection from the constructor carries the range to the
  // phase chart.
  gain_->SetXRange(result_.front().FrequencyHz, result_.back().FrequencyHz);
  gain_->FitY(kGainSpanDb);
  phase_->FitY(kPhaseSpanDeg);
}

// ---------------------------------------------------------------------------------------------

TCascadeStepPage::TCascadeStepPage(QWidget* parent) : TCascadeCurvePage(parent) {
  chart_ = new TResponseChart(QStringLiteral("時間 [s]"), QStringLiteral("出力"),
                              TResponseChart::XScale::Linear, TickSteps::Decimal, this);
  chart_->setObjectName(QStringLiteral("ChartCascadeStep"));
  chart_->SetBand({}, {});
  BareLayout(this)->addWidget(chart_);
}

void TCascadeStepPage::ShowResult(const TCascadeResult& result, bool stagesShown) {
  // Takes the longer of the two settling times, so both curves settle on the chart. When that time
  // is not finite and positive, the fallback is 20/fc, for example 20 ms at 1 kHz.
  double until =
      std::max(CascadeStepDurationS(result.Real), CascadeStepDurationS(result.Requested));
  // An unstable filter never settles: twenty periods of fc show it growing.
  if (!std::isfinite(until) || !(until > 0)) until = 20 / result.Settings.Design.FcHz;
  const auto request = CascadeStepResponse(result.Requested, until, kStepPoints);
  // The request and the parts share the same span and point count, so their samples line up in
  // time.
  result_ = CascadeStepResponse(result.Real, until, kStepPoints);
  stem_ = Stem(result, "step");
  chart_->SetCurves(Curve(request, StepPointXY), Curve(result_, StepPointXY));
  QList<QList<QPointF>> stages;
  if (stagesShown) {
    // Each stage is stepped alone over the same span as the whole filter.
    for (std::size_t i = 0; i < result.Real.Factors.size(); ++i) {
      stages.append(
          Curve(CascadeStepResponse(StageAlone(result.Real, i), until, kStepPoints), StepPointXY));
    }
  }
  chart_->SetThinCurves(stages, kStagesLegend);
  ResetZoom();
}

void TCascadeStepPage::ShowNothing() {
  result_.clear();
  chart_->SetCurves({}, {});
  chart_->SetThinCurves({}, kStagesLegend);
}

std::string TCascadeStepPage::CurveCsv() const {
  return result_.empty() ? std::string() : StepCsv(result_);
}

QString TCascadeStepPage::FileStem() const { return stem_; }

void TCascadeStepPage::ResetZoom() {
  if (result_.empty()) return;
  // The x range runs from 0 to the last sampled time.
  chart_->SetXRange(0, result_.back().TimeS);
  chart_->FitY(kUnlimited);
}

// ---------------------------------------------------------------------------------------------

TCascadeDelayPage::TCascadeDelayPage(QWidget* parent) : TCascadeCurvePage(parent) {
  chart_ = new TResponseChart(kFrequencyTitle, QStringLiteral("群遅延 [s]"),
                              TResponseChart::XScale::Log, TickSteps::Decimal, this);
  chart_->setObjectName(QStringLiteral("ChartCascadeDelay"));
  chart_->SetBand({}, {});
  BareLayout(this)->addWidget(chart_);
}

void TCascadeDelayPage::ShowResult(const TCascadeResult& result, bool stagesShown) {
  const std::vector<double> frequencies = CascadeSweepFrequencies(result.Settings.Design.FcHz);
  const std::vector<ResponsePoint> request = SweepCascade(result.Requested, frequencies);
  result_ = SweepCascade(result.Real, frequencies);
  stem_ = Stem(result, "group_delay");
  chart_->SetCurves(Curve(request, DelayPoint), Curve(result_, DelayPoint));
  chart_->SetThinCurves(
      stagesShown ? StageSweeps(result.Real, frequencies, DelayPoint) : QList<QList<QPointF>>{},
      kStagesLegend);
  ResetZoom();
}

void TCascadeDelayPage::ShowNothing() {
  result_.clear();
  chart_->SetCurves({}, {});
  chart_->SetThinCurves({}, kStagesLegend);
}

std::string TCascadeDelayPage::CurveCsv() const {
  return result_.empty() ? std::string() : ResponseCsv(result_);
}

QString TCascadeDelayPage::FileStem() const { return stem_; }

void TCascadeDelayPage::ResetZoom() {
  if (result_.empty()) return;
  // The range runs from the first to the last swept frequency, fc/100 to 100·fc.
  chart_->SetXRange(result_.front().FrequencyHz, result_.back().FrequencyHz);
  chart_->FitY(kUnlimited);
}
