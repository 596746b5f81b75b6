#include "ui/response/response_curve_pages.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/response/response_csv.h"
#include "ui/response/figures_table.h"
#include "ui/response/response_chart.h"

namespace {

constexpr double kHalfPowerDb = 3.0103;  // 10·log10(2)
constexpr double kGainSpanDb = 100;
constexpr double kPhaseSpanDeg = 720;
constexpr double kUnlimited = 1e300;

const QString kFrequencyTitle = QStringLiteral("周波数 [Hz]");

QString KindStem(const TResponseStage& stage) {
  return stage.Input.Kind == FilterKind::LowPass ? QStringLiteral("lpf") : QStringLiteral("hpf");
}

// fo/100 to 100·fo of the result.
std::pair<double, double> DefaultFrequencySpan(const TResponseStage& stage) {
  const std::vector<double> sweep = DefaultSweepFrequencies(stage.Result);
  return {sweep.front(), sweep.back()};
}

std::vector<ResponsePoint> Sweep(const StageTransfer& transfer, double lo, double hi) {
  const std::vector<double> frequencies = LogSpacedFrequencies(lo, hi, kDefaultSweepPoints);
  return SweepResponse(transfer, frequencies);
}

template <typename Point, typename Y>
QList<QPointF> Curve(const std::vector<Point>& points, Y y) {
  QList<QPointF> curve;
  curve.reserve(static_cast<qsizetype>(points.size()));
  for (const Point& p : points) curve.append(y(p));
  return curve;
}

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

const QString kRequestFoMark = QStringLiteral("指定値の fo");
const QString kResultFoMark = QStringLiteral("結果 (極の組) の fo");

// The note over the gain chart when the result's curve in view stays below the half-power level
// of its pass band: the pass band lies outside the frequencies shown (at DC, say, with an op-amp
// too slow for the stage).
QString PassBandNote(const ResponseFigures& f, const std::vector<ResponsePoint>& points) {
  if (points.empty() || !std::isfinite(f.PassBandDb)) return {};
  double highest = -std::numeric_limits<double>::infinity();
  for (const ResponsePoint& p : points) highest = std::max(highest, p.MagnitudeDb);
  if (!(highest < f.PassBandDb - kHalfPowerDb)) return {};
  return QStringLiteral("通過域のゲイン ") + FigureText(f.PassBandDb, QStringLiteral("dB")) +
         QStringLiteral(" はこの周波数範囲の外です");
}

// The farthest swing of the step past its final value, and where it has settled.
QList<QPointF> StepMarks(const StageTransfer& transfer, const ResponseFigures& f,
                         const std::vector<StepPoint>& points) {
  QList<QPointF> marks;
  const double final = StepFinalValue(transfer);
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

QVBoxLayout* BareLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

double StepSpanS(const TResponseStage& stage) {
  double span = DefaultStepDurationS(stage.Result);
  if (stage.Request) span = std::max(span, DefaultStepDurationS(*stage.Request));
  // An unstable stage never settles: twenty periods show it growing.
  if (!std::isfinite(span) || !(span > 0)) span = DefaultStepSpanS(stage.Result);
  return span;
}

// ---------------------------------------------------------------------------------------------

TFrequencyPage::TFrequencyPage(QWidget* parent) : TResponsePage(parent) {
  gain_ = new TResponseChart(kFrequencyTitle, QStringLiteral("ゲイン [dB]"),
                             TResponseChart::XScale::Log, TickSteps::Decimal, this);
  gain_->setObjectName(QStringLiteral("ChartGain"));
  gain_->ShowXTitle(false);
  phase_ = new TResponseChart(kFrequencyTitle, QStringLiteral("位相 [°]"),
                              TResponseChart::XScale::Log, TickSteps::Degrees, this);
  phase_->setObjectName(QStringLiteral("ChartPhase"));
  // The gain chart's legend names the curves; this one names its marks.
  phase_->LabelMarks(kRequestFoMark, kResultFoMark, false);
  QVBoxLayout* layout = BareLayout(this);
  layout->addWidget(gain_, 3);
  layout->addWidget(phase_, 2);
  // Zooming either chart zooms the other to the same frequencies.
  for (auto [from, to] : {std::pair{gain_, phase_}, std::pair{phase_, gain_}}) {
    connect(from, &TResponseChart::XRangeChanged, this, [this, to](double lo, double hi) {
      if (syncing_) return;
      syncing_ = true;
      to->SetXRange(lo, hi);
      syncing_ = false;
      Resample(lo, hi);
    });
  }
}

void TFrequencyPage::ShowStage(const TResponseStage& stage) {
  stage_ = stage;
  ShowBand({});
  ResetZoom();
}

void TFrequencyPage::ShowBand(const GainBand& band) {
  QList<QPointF> lower;
  QList<QPointF> upper;
  for (std::size_t i = 0; i < band.FrequencyHz.size(); ++i) {
    lower.append(QPointF(band.FrequencyHz[i], band.MinDb[i]));
    upper.append(QPointF(band.FrequencyHz[i], band.MaxDb[i]));
  }
  gain_->SetBand(lower, upper);
}

void TFrequencyPage::ResetZoom() {
  if (!stage_) return;
  const auto [lo, hi] = DefaultFrequencySpan(*stage_);
  syncing_ = true;
  gain_->SetXRange(lo, hi);
  phase_->SetXRange(lo, hi);
  syncing_ = false;
  Resample(lo, hi);
  gain_->FitY(kGainSpanDb);
  phase_->FitY(kPhaseSpanDeg);
}

void TFrequencyPage::Resample(double lo, double hi) {
  if (!stage_) return;
  resultPoints_ = Sweep(stage_->Result, lo, hi);
  std::vector<ResponsePoint> request;
  if (stage_->Request) request = Sweep(*stage_->Request, lo, hi);
  const auto gain = [](const ResponsePoint& p) { return QPointF(p.FrequencyHz, p.MagnitudeDb); };
  const auto phase = [](const ResponsePoint& p) { return QPointF(p.FrequencyHz, p.PhaseDeg); };
  gain_->SetCurves(Curve(request, gain), Curve(resultPoints_, gain));
  phase_->SetCurves(Curve(request, phase), Curve(resultPoints_, phase));
  const ResponseFigures none;
  const ResponseFigures& requested = stage_->Request ? stage_->RequestFigures : none;
  gain_->SetMarks(GainMarks(requested), GainMarks(stage_->ResultFigures));
  phase_->SetMarks(
      stage_->Request ? PhaseMarks(*stage_->Request, stage_->RequestFigures) : QList<QPointF>{},
      PhaseMarks(stage_->Result, stage_->ResultFigures));
  gain_->SetNote(PassBandNote(stage_->ResultFigures, resultPoints_));
}

std::string TFrequencyPage::CsvText() const { return ResponseCsv(resultPoints_); }

QString TFrequencyPage::FileStem() const {
  return stage_ ? KindStem(*stage_) + QStringLiteral("_response") : QStringLiteral("response");
}

// ---------------------------------------------------------------------------------------------

TStepPage::TStepPage(QWidget* parent) : TResponsePage(parent) {
  chart_ =
      new TResponseChart(QStringLiteral("時間 [s]"), QStringLiteral("出力 [V] (1V ステップ入力)"),
                         TResponseChart::XScale::Linear, TickSteps::Decimal, this);
  chart_->setObjectName(QStringLiteral("ChartStep"));
  BareLayout(this)->addWidget(chart_);
  connect(chart_, &TResponseChart::XRangeChanged, this,
          [this](double lo, double hi) { Resample(lo, hi); });
}

void TStepPage::ShowStage(const TResponseStage& stage) {
  stage_ = stage;
  untilS_ = StepSpanS(stage);
  ResetZoom();
}

void TStepPage::ResetZoom() {
  if (!stage_) return;
  chart_->SetXRange(0, untilS_);
  Resample(0, untilS_);
  chart_->FitY(kUnlimited);
}

void TStepPage::Resample(double lo, double hi) {
  if (!stage_) return;
  lo = std::max(lo, 0.0);
  if (!(lo < hi)) return;
  std::vector<double> times(kDefaultStepPoints);
  for (std::size_t i = 0; i < times.size(); ++i) {
    times[i] = lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(times.size() - 1);
  }
  const auto sample = [&](const StageTransfer& transfer) {
    const std::vector<double> outputs = StepResponseAt(transfer, times);
    std::vector<StepPoint> points(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) points[i] = {times[i], outputs[i]};
    return points;
  };
  resultPoints_ = sample(stage_->Result);
  std::vector<StepPoint> request;
  if (stage_->Request) request = sample(*stage_->Request);
  const auto output = [](const StepPoint& p) { return QPointF(p.TimeS, p.Output); };
  chart_->SetCurves(Curve(request, output), Curve(resultPoints_, output));
  // The marks come from the whole curve, not from the part in view.
  const auto marks = [&](const StageTransfer& transfer, const ResponseFigures& figures) {
    return StepMarks(transfer, figures, StepResponse(transfer, untilS_, kDefaultStepPoints));
  };
  chart_->SetMarks(
      stage_->Request ? marks(*stage_->Request, stage_->RequestFigures) : QList<QPointF>{},
      marks(stage_->Result, stage_->ResultFigures));
}

std::string TStepPage::CsvText() const { return StepCsv(resultPoints_); }

QString TStepPage::FileStem() const {
  return stage_ ? KindStem(*stage_) + QStringLiteral("_step") : QStringLiteral("step");
}

// ---------------------------------------------------------------------------------------------

TGroupDelayPage::TGroupDelayPage(QWidget* parent) : TResponsePage(parent) {
  chart_ = new TResponseChart(kFrequencyTitle, QStringLiteral("群遅延 [s]"),
                              TResponseChart::XScale::Log, TickSteps::Decimal, this);
  chart_->setObjectName(QStringLiteral("ChartGroupDelay"));
  chart_->LabelMarks(kRequestFoMark, kResultFoMark, true);
  BareLayout(this)->addWidget(chart_);
  connect(chart_, &TResponseChart::XRangeChanged, this,
          [this](double lo, double hi) { Resample(lo, hi); });
}

void TGroupDelayPage::ShowStage(const TResponseStage& stage) {
  stage_ = stage;
  ResetZoom();
}

void TGroupDelayPage::ResetZoom() {
  if (!stage_) return;
  const auto [lo, hi] = DefaultFrequencySpan(*stage_);
  chart_->SetXRange(lo, hi);
  Resample(lo, hi);
  chart_->FitY(kUnlimited);
}

void TGroupDelayPage::Resample(double lo, double hi) {
  if (!stage_) return;
  resultPoints_ = Sweep(stage_->Result, lo, hi);
  std::vector<ResponsePoint> request;
  if (stage_->Request) request = Sweep(*stage_->Request, lo, hi);
  const auto delay = [](const ResponsePoint& p) { return QPointF(p.FrequencyHz, p.GroupDelayS); };
  chart_->SetCurves(Curve(request, delay), Curve(resultPoints_, delay));
  chart_->SetMarks(stage_->Request ? GroupDelayMarks(*stage_->Request, stage_->RequestFigures)
                                   : QList<QPointF>{},
                   GroupDelayMarks(stage_->Result, stage_->ResultFigures));
}

std::string TGroupDelayPage::CsvText() const { return ResponseCsv(resultPoints_); }

QString TGroupDelayPage::FileStem() const {
  return stage_ ? KindStem(*stage_) + QStringLiteral("_group_delay")
                : QStringLiteral("group_delay");
}
