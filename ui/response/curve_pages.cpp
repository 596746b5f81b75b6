/*
 * Curve pages of the response window: a frequency page with gain and phase charts, a step page and
 * a group-delay page, on a base that holds the shown curve set and names its files. ShowCurves
 * stores the set and resets the zoom. ResetZoom sets the charts' x range through ZoomTo and fits
 * y. Every change of x range, by ZoomTo or by the user zooming a chart, resamples the result, the
 * request and each stage over what is now in view. CsvText gives the result's last samples.
 */
#include "ui/response/curve_pages.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/response/response_csv.h"
#include "ui/response/curve_sampling.h"
#include "ui/response/figures_table.h"
#include "ui/response/response_chart.h"

namespace {

// The note shows only when the result's highest sample lies more than this below the pass-band
// gain.
constexpr double kHalfPowerDb = 3.0103;  // 10·log10(2)
// Given to FitY by the step and group-delay pages, whose look carries no span of their own.
constexpr double kUnlimited = 1e300;

const QString kFrequencyTitle = QStringLiteral("周波数 [Hz]");
const QString kRequestFoMark = QStringLiteral("指定値の fo");
const QString kResultFoMark = QStringLiteral("結果 (極の組) の fo");
const QString kStagesLegend = QStringLiteral("各段 (点線)");
const QString kNoStepNote = QStringLiteral("この部品ではステップ応答を計算できません");

// Maps each sample to a chart point with the given projection, in sample order; Curve(points,
// GainPoint) gives (frequency, dB) pairs.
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
QPointF OutputPoint(const StepPoint& p) { return {p.TimeS, p.Output}; }

// Whether the curve has a point to draw: a step that cannot be computed gives none, or only NaN.
template <typename Point>
bool Drawable(const std::vector<Point>& points, double Point::*y) {
  // Only finite y values count, so an empty vector or one of all NaN gives false and the step page
  // shows its note.
  return std::any_of(points.begin(), points.end(),
                     [y](const Point& p) { return std::isfinite(p.*y); });
}

// The marks of the request, none without one.
QList<QPointF> RequestMarks(const TCurveSet& curves, QList<QPointF> TCurveMarks::*marks) {
  // The member pointer picks which of the request's lists (gain, phase, step, delay) to give.
  return curves.Request ? curves.Request->Marks.*marks : QList<QPointF>{};
}

// The note over the gain chart when the result's curve in view stays below the half-power level
// of its pass band: the pass band lies outside the frequencies shown (at DC, say, with an op-amp
// too slow for the stage).
QString PassBandNote(double passBandDb, const std::vector<ResponsePoint>& points) {
  if (points.empty() || !std::isfinite(passBandDb)) return {};
  // Starting at −∞, std::max keeps the running value over a NaN magnitude, since any comparison
  // with NaN is false.
  double highest = -std::numeric_limits<double>::infinity();
  for (const ResponsePoint& p : points) highest = std::max(highest, p.MagnitudeDb);
  // With a pass band of 0 dB, a highest sample of −5 dB is below −3.01 and gives the note; −2 dB
  // gives none.
  if (!(highest < passBandDb - kHalfPowerDb)) return {};
  return QStringLiteral("通過域のゲイン ") + FigureText(passBandDb, QStringLiteral("dB")) +
         QStringLiteral(" はこの周波数範囲の外です");
}

// The gain of the result's pass band in dB, which the gain axis keeps in view: the set's own
// figure, or that of the pass-band gain of its transfer.
double PassBandLevelDb(const TCurveSet& curves) {
  // The set's own figure wins when finite; otherwise a transfer gain of 10 gives 20 dB, and a zero
  // gain gives kNoValue.
  if (std::isfinite(curves.PassBandDb)) return curves.PassBandDb;
  const double gain = std::abs(curves.Result.Transfer.PassBandGain);
  return gain > 0 ? 20 * std::log10(gain) : kNoValue;
}

// No margins or spacing, so the charts fill the page.
QVBoxLayout* BareLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

TResponseChart* FrequencyChart(const QString& yTitle, TickSteps steps, const QString& name,
                               QWidget* page) {
  // Frequency charts use a logarithmic x axis.
  auto* chart =
      new TResponseChart(kFrequencyTitle, yTitle, TResponseChart::XScale::Log, steps, page);
  chart->setObjectName(name);
  return chart;
}

}  // namespace

TCurvePage::TCurvePage(TCurvePageLook look, QString stemEnd, QWidget* parent)
    : TResponsePage(parent), look_(std::move(look)), stemEnd_(std::move(stemEnd)) {}

void TCurvePage::ShowCurves(const TCurveSet& curves) {
  // Stored first because ResetZoom reads Curves() and does nothing without a set.
  curves_ = curves;
  ResetZoom();
}

void TCurvePage::ShowNothing() {
  // With the set gone, later ResetZoom and Resample calls return at once.
  curves_.reset();
  Clear();
}

QString TCurvePage::FileStem() const {
  // A set with stem S gives "S_response" on the frequency page; without a set only the page's own
  // end.
  return curves_ ? curves_->Stem + QStringLiteral("_") + stemEnd_ : stemEnd_;
}

void TCurvePage::ZoomTo(std::initializer_list<TResponseChart*> charts, double lo, double hi) {
  // The flag makes the FollowZoom handlers ignore the range signals these calls raise, so the page
  // resamples once, below, for the whole range.
  zooming_ = true;
  for (TResponseChart* chart : charts) chart->SetXRange(lo, hi);
  zooming_ = false;
  Resample(lo, hi);
}

void TCurvePage::FollowZoom(TResponseChart* chart, TResponseChart* partner) {
  // A user zoom on one chart moves its partner to the same range. The flag stops the partner's own
  // signal from coming back here and resampling twice.
  connect(chart, &TResponseChart::XRangeChanged, this, [this, partner](double lo, double hi) {
    if (zooming_) return;
    zooming_ = true;
    if (partner != nullptr) partner->SetXRange(lo, hi);
    zooming_ = false;
    Resample(lo, hi);
  });
}

// ---------------------------------------------------------------------------------------------

TFrequencyPage::TFrequencyPage(const TCurvePageLook& look, QWidget* parent)
    : TCurvePage(look, QStringLiteral("response"), parent) {
  gain_ = FrequencyChart(QStringLiteral("ゲイン [dB]"), TickSteps::Decimal, look.GainName, this);
  // The phase chart below carries the shared frequency title.
  gain_->ShowXTitle(false);
  phase_ = FrequencyChart(QStringLiteral("位相 [°]"), TickSteps::Degrees, look.PhaseName, this);
  if (look.FoMarksNamed) {
    // The gain chart's legend names the curves; this one names its marks.
    phase_->LabelMarks(kRequestFoMark, kResultFoMark, false);
  } else {
    phase_->ShowLegend(false);
  }
  QVBoxLayout* layout = BareLayout(this);
  // Stretches 3 and 2 give the gain chart three fifths of the height.
  layout->addWidget(gain_, 3);
  layout->addWidget(phase_, 2);
  // Zooming either chart zooms the other to the same frequencies.
  FollowZoom(gain_, phase_);
  FollowZoom(phase_, gain_);
}

void TFrequencyPage::ShowCurves(const TCurveSet& curves) {
  // A new set clears any band, so no band of an earlier design is drawn over the new curves.
  ShowBand({});
  TCurvePage::ShowCurves(curves);
}

void TFrequencyPage::ShowBand(const GainBand& band) {
  QList<QPointF> lower;
  QList<QPointF> upper;
  // MinDb and MaxDb are read at each frequency's index, so they must be at least as long as
  // FrequencyHz.
  for (std::size_t i = 0; i < band.FrequencyHz.size(); ++i) {
    lower.append(QPointF(band.FrequencyHz[i], band.MinDb[i]));
    upper.append(QPointF(band.FrequencyHz[i], band.MaxDb[i]));
  }
  gain_->SetBand(lower, upper);
}

void TFrequencyPage::ResetZoom() {
  if (!Curves()) return;
  ZoomTo({gain_, phase_}, Curves()->FromHz, Curves()->ToHz);
  // The gain axis spans GainSpanDb and keeps the pass-band level in view.
  gain_->FitY(Look().GainSpanDb, PassBandLevelDb(*Curves()));
  phase_->FitY(Look().PhaseSpanDeg);
}

void TFrequencyPage::Resample(double lo, double hi) {
  if (!Curves()) return;
  const TCurveSet& c = *Curves();
  const auto sweep = [&](const CascadeTransfer& transfer) {
    return SampleSweep(transfer, lo, hi, c.SweepPoints);
  };
  // Kept for CsvText, so the CSV holds the samples of the range in view, not the whole sweep.
  resultPoints_ = sweep(c.Result.Transfer);
  std::vector<ResponsePoint> request;
  // Without a request its curve stays empty.
  if (c.Request) request = sweep(c.Request->Transfer);
  gain_->SetCurves(Curve(request, GainPoint), Curve(resultPoints_, GainPoint));
  phase_->SetCurves(Curve(request, PhasePoint), Curve(resultPoints_, PhasePoint));
  gain_->SetMarks(RequestMarks(c, &TCurveMarks::Gain), c.Result.Marks.Gain);
  phase_->SetMarks(RequestMarks(c, &TCurveMarks::Phase), c.Result.Marks.Phase);
  QList<QList<QPointF>> stageGains;
  QList<QList<QPointF>> stagePhases;
  // Each stage is swept over the same range and point count, giving one thin curve per stage.
  for (const CascadeTransfer& stage : c.Stages) {
    const std::vector<ResponsePoint> points = sweep(stage);
    stageGains.append(Curve(points, GainPoint));
    stagePhases.append(Curve(points, PhasePoint));
  }
  gain_->SetThinCurves(stageGains, kStagesLegend);
  phase_->SetThinCurves(stagePhases, kStagesLegend);
  // Checked only on the samples in view, so zooming can show or hide the note.
  gain_->SetNote(PassBandNote(c.PassBandDb, resultPoints_));
}

void TFrequencyPage::Clear() {
  resultPoints_.clear();
  for (TResponseChart* chart : {gain_, phase_}) {
    chart->SetCurves({}, {});
    chart->SetMarks({}, {});
    chart->SetThinCurves({}, kStagesLegend);
  }
  gain_->SetNote(QString());
}

std::string TFrequencyPage::CsvText() const {
  return resultPoints_.empty() ? std::string() : ResponseCsv(resultPoints_);
}

// ---------------------------------------------------------------------------------------------

TStepPage::TStepPage(const TCurvePageLook& look, QWidget* parent)
    : TCurvePage(look, QStringLiteral("step"), parent) {
  chart_ = new TResponseChart(QStringLiteral("時間 [s]"), look.StepTitle,
                              TResponseChart::XScale::Linear, TickSteps::Decimal, this);
  chart_->setObjectName(look.StepName);
  BareLayout(this)->addWidget(chart_);
  FollowZoom(chart_);
}

void TStepPage::ResetZoom() {
  if (!Curves()) return;
  ZoomTo({chart_}, 0, Curves()->StepUntilS);
  chart_->FitY(kUnlimited);
}

void TStepPage::Resample(double lo, double hi) {
  if (!Curves()) return;
  // The step starts at time zero, so a zoom reaching before it is clamped.
  lo = std::max(lo, 0.0);
  const TCurveSet& c = *Curves();
  // No span (a step that never settles within the doubles) gives no curve.
  const auto step = [&](const CascadeTransfer& transfer) {
    return lo < hi ? SampleStep(transfer, c.Sampling, lo, hi, c.StepPoints)
                   : std::vector<StepPoint>{};
  };
  // Kept for CsvText and for the Drawable check below.
  resultPoints_ = step(c.Result.Transfer);
  std::vector<StepPoint> request;
  if (c.Request) request = step(c.Request->Transfer);
  chart_->SetCurves(Curve(request, OutputPoint), Curve(resultPoints_, OutputPoint));
  chart_->SetMarks(RequestMarks(c, &TCurveMarks::Step), c.Result.Marks.Step);
  QList<QList<QPointF>> stages;
  for (const CascadeTransfer& stage : c.Stages) stages.append(Curve(step(stage), OutputPoint));
  chart_->SetThinCurves(stages, kStagesLegend);
  // A step that cannot be computed leaves the chart to say so, without axes over nothing.
  const bool drawable = Drawable(resultPoints_, &StepPoint::Output);
  chart_->SetNote(drawable ? QString() : kNoStepNote);
  chart_->ShowAxes(drawable);
}

void TStepPage::Clear() {
  resultPoints_.clear();
  chart_->SetCurves({}, {});
  chart_->SetMarks({}, {});
  chart_->SetThinCurves({}, kStagesLegend);
  chart_->SetNote(QString());
  // Restores the axes an undrawable step hid.
  chart_->ShowAxes(true);
}

std::string TStepPage::CsvText() const {
  // Empty when nothing has been sampled, so there is nothing to save.
  return resultPoints_.empty() ? std::string() : StepCsv(resultPoints_);
}

// ---------------------------------------------------------------------------------------------

TGroupDelayPage::TGroupDelayPage(const TCurvePageLook& look, QWidget* parent)
    : TCurvePage(look, QStringLiteral("group_delay"), parent) {
  chart_ = FrequencyChart(QStringLiteral("群遅延 [s]"), TickSteps::Decimal, look.DelayName, this);
  if (look.FoMarksNamed) chart_->LabelMarks(kRequestFoMark, kResultFoMark, true);
  BareLayout(this)->addWidget(chart_);
  FollowZoom(chart_);
}

void TGroupDelayPage::ResetZoom() {
  if (!Curves()) return;
  ZoomTo({chart_}, Curves()->FromHz, Curves()->ToHz);
  chart_->FitY(kUnlimited);
}

void TGroupDelayPage::Resample(double lo, double hi) {
  if (!Curves()) return;
  const TCurveSet& c = *Curves();
  const auto sweep = [&](const CascadeTransfer& transfer) {
    return SampleSweep(transfer, lo, hi, c.SweepPoints);
  };
  resultPoints_ = sweep(c.Result.Transfer);
  std::vector<ResponsePoint> request;
  if (c.Request) request = sweep(c.Request->Transfer);
  chart_->SetCurves(Curve(request, DelayPoint), Curve(resultPoints_, DelayPoint));
  chart_->SetMarks(RequestMarks(c, &TCurveMarks::GroupDelay), c.Result.Marks.GroupDelay);
  QList<QList<QPointF>> stages;
  // Like the frequency page, each stage gets its own thin curve over the range in view.
  for (const CascadeTransfer& stage : c.Stages) stages.append(Curve(sweep(stage), DelayPoint));
  chart_->SetThinCurves(stages, kStagesLegend);
}

void TGroupDelayPage::Clear() {
  resultPoints_.clear();
  chart_->SetCurves({}, {});
  chart_->SetMarks({}, {});
  chart_->SetThinCurves({}, kStagesLegend);
}

std::string TGroupDelayPage::CsvText() const {
  return resultPoints_.empty() ? std::string() : ResponseCsv(resultPoints_);
}
