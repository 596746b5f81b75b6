/*
 * Draws a request curve and a result curve, their scatter marks, a translucent band and optional
 * thin dotted curves on one Qt chart, over two category axes whose labelled ticks are rebuilt from
 * engine tick values each time a range changes. Points come in hertz or seconds; ToAxis turns x
 * into log10 on a log axis and drops points that cannot be drawn, so every series holds axis units
 * and XLo/XHi convert back. Zooming changes an axis' range, whose rangeChanged handler relabels
 * it, with relabelling_ keeping the relabel's own setRange from re-entering. Legend entries are
 * shown or hidden by hand in each setter from marksLabelled_ and curvesInLegend_, and the order in
 * which series are added sets which is drawn on top.
 */
#include "ui/response/response_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The number of ticks the linear axes aim for, also used when FitY rounds the y range out to
// ticks.
constexpr int kTickTarget = 6;
const QColor kRequestColour(96, 96, 96);
const QColor kResultColour(0, 60, 170);
// Light enough that both curves stay readable over it, also in grey.
const QColor kBandFill(0, 60, 170, 40);
const QColor kBandEdge(0, 60, 170, 90);
const QColor kThinColour(40, 40, 40);

// Sized in pixels rather than points, so titles and legend keep one size whatever the screen's
// resolution.
QFont ChartFont(int pixelSize, bool bold = false) {
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QCategoryAxis* MakeAxis(const QString& title) {
  auto* axis = new QCategoryAxis;
  // Each label sits at the end value given to append, that is on its tick, not centred in the span
  // between two ticks.
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setTitleText(title);
  axis->setTitleFont(ChartFont(12));
  // The tick labels hold only digits and prefix letters: a Latin face shows their full stops
  // more clearly than the Japanese one.
  QFont labels(QStringLiteral("DejaVu Sans"));
  labels.setPixelSize(11);
  axis->setLabelsFont(labels);
  axis->setGridLineColor(QColor(200, 200, 200));
  return axis;
}

// Replaces the axis' labelled ticks by those at the given positions.
void SetTicks(QCategoryAxis* axis, const std::vector<double>& positions,
              const std::vector<std::u16string>& labels) {
  // Every old category is removed before the new ones go in, and the first category starts at the
  // axis' low end; positions must rise, and labels needs an entry for each position, since
  // labels[i] is read for each one.
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
  axis->setStartValue(axis->min());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    axis->append(QString::fromStdU16String(labels[i]), positions[i]);
  }
}

QScatterSeries* MakeMarks(const QString& name, QScatterSeries::MarkerShape shape,
                          const QBrush& fill, const QColor& border) {
  auto* marks = new QScatterSeries;
  marks->setName(name);
  marks->setMarkerShape(shape);
  marks->setMarkerSize(9);
  marks->setBrush(fill);
  marks->setPen(QPen(border, 1.5));
  return marks;
}

}  // namespace

// Dash lengths count in pen widths: with width 2 the pattern {4, 2.5} gives 8-pixel dashes with
// 5-pixel gaps.
QPen RequestCurvePen() {
  QPen pen(kRequestColour, 2);
  pen.setStyle(Qt::CustomDashLine);
  pen.setDashPattern({4, 2.5});
  return pen;
}

QPen ResultCurvePen() { return QPen(kResultColour, 2); }

TResponseChart::TResponseChart(const QString& xTitle, const QString& yTitle, XScale xScale,
                               TickSteps ySteps, QWidget* parent)
    : QChartView(parent), xScale_(xScale), ySteps_(ySteps), xTitle_(xTitle) {
  // The chart, and through it every axis and series added below, goes to the view with setChart at
  // the end of the constructor.
  chart_ = new QChart;
  chart_->setMargins(QMargins(4, 4, 4, 4));
  chart_->setBackgroundRoundness(0);
  chart_->legend()->setAlignment(Qt::AlignTop);
  chart_->legend()->setFont(ChartFont(12));
  chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  chart_->setTitleFont(ChartFont(12));
  chart_->setTitleBrush(QColor(150, 60, 0));

  axisX_ = MakeAxis(xTitle);
  axisY_ = MakeAxis(yTitle);
  chart_->addAxis(axisX_, Qt::AlignBottom);
  chart_->addAxis(axisY_, Qt::AlignLeft);

  request_ = new QLineSeries;
  request_->setName(QStringLiteral("指定値 (破線)"));
  request_->setPen(RequestCurvePen());
  result_ = new QLineSeries;
  result_->setName(QStringLiteral("結果 (実線)"));
  result_->setPen(ResultCurvePen());
  requestMarks_ = MakeMarks(QStringLiteral("指定値の特性点"), QScatterSeries::MarkerShapeCircle,
                            Qt::white, kRequestColour);
  resultMarks_ = MakeMarks(QStringLiteral("結果の特性点"), QScatterSeries::MarkerShapeRectangle,
                           kResultColour, kResultColour);
  // The band lies beneath everything else.
  band_ = new QAreaSeries(new QLineSeries, new QLineSeries);
  // Parenting ties the two edge series' lifetime to the band.
  band_->upperSeries()->setParent(band_);
  band_->lowerSeries()->setParent(band_);
  band_->setName(QStringLiteral("ばらつき"));
  band_->setBrush(kBandFill);
  band_->setPen(QPen(kBandEdge, 1));
  // Added first, so that it is drawn first and lies beneath every series added after it.
  chart_->addSeries(band_);
  band_->attachAxis(axisX_);
  band_->attachAxis(axisY_);
  // The request is drawn over the result, so that its dashes show where the two curves meet.
  for (QXYSeries* series :
       {static_cast<QXYSeries*>(result_), static_cast<QXYSeries*>(request_),
        static_cast<QXYSeries*>(resultMarks_), static_cast<QXYSeries*>(requestMarks_)}) {
    chart_->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
  }
  // The marks are explained by the table beside the chart, not by the legend, unless named.
  for (QScatterSeries* marks : {requestMarks_, resultMarks_}) {
    // These stay hidden until LabelMarks sets marksLabelled_ and SetMarks finds points to show.
    for (QLegendMarker* marker : chart_->legend()->markers(marks)) marker->setVisible(false);
  }
  // No band, and no legend entry for it, until one is set (only the gain chart has one).
  SetBand({}, {});

  // A zoom or SetXRange relabels the ticks and emits the range in hertz or seconds (XLo and XHi
  // undo the log10); the setRange inside RelabelX is skipped here, so it neither recurses nor
  // emits twice.
  connect(axisX_, &QValueAxis::rangeChanged, this, [this] {
    if (relabelling_) return;
    RelabelX();
    emit XRangeChanged(XLo(), XHi());
  });
  // The y axis only relabels: no signal is sent for it.
  connect(axisY_, &QValueAxis::rangeChanged, this, [this] {
    if (!relabelling_) RelabelY();
  });

  setChart(chart_);
  setRenderHint(QPainter::Antialiasing);
  setRubberBand(QChartView::RectangleRubberBand);
  setMinimumSize(320, 180);
}

// On a log axis 1000 Hz lies at 3, and FromAxisX turns 3 back into 1000.
double TResponseChart::ToAxisX(double x) const {
  return xScale_ == XScale::Log ? std::log10(x) : x;
}

double TResponseChart::FromAxisX(double x) const {
  return xScale_ == XScale::Log ? std::pow(10.0, x) : x;
}

// Points with a NaN or infinite coordinate are dropped, and on a log axis so is any x of zero or
// less, whose log10 could not be drawn: (0, -3) is dropped there but kept on a linear axis.
QList<QPointF> TResponseChart::ToAxis(const QList<QPointF>& points) const {
  QList<QPointF> out;
  out.reserve(points.size());
  for (const QPointF& p : points) {
    if (std::isfinite(p.x()) && std::isfinite(p.y()) && (xScale_ == XScale::Linear || p.x() > 0)) {
      out.append(QPointF(ToAxisX(p.x()), p.y()));
    }
  }
  return out;
}

void TResponseChart::SetCurves(const QList<QPointF>& request, const QList<QPointF>& result) {
  request_->replace(ToAxis(request));
  result_->replace(ToAxis(result));
  // Visibility follows the list as given, before ToAxis filters it; the result curve's visibility
  // is never changed here.
  request_->setVisible(!request.isEmpty());
  // The request's legend entry needs both a request and a chart whose legend shows the curves.
  for (QLegendMarker* marker : chart_->legend()->markers(request_)) {
    marker->setVisible(curvesInLegend_ && !request.isEmpty());
  }
}

void TResponseChart::SetMarks(const QList<QPointF>& request, const QList<QPointF>& result) {
  requestMarks_->replace(ToAxis(request));
  resultMarks_->replace(ToAxis(result));
  for (QScatterSeries* marks : {requestMarks_, resultMarks_}) {
    for (QLegendMarker* marker : chart_->legend()->markers(marks)) {
      // Each mark series gets a legend entry only after LabelMarks and only while it holds a
      // point.
      marker->setVisible(marksLabelled_ && marks->count() > 0);
    }
  }
}

void TResponseChart::LabelMarks(const QString& request, const QString& result,
                                bool curvesInLegend) {
  // Both mark series are emptied at the end, so their legend entries stay hidden until the next
  // SetMarks brings points.
  marksLabelled_ = true;
  curvesInLegend_ = curvesInLegend;
  requestMarks_->setName(request);
  resultMarks_->setName(result);
  // A chart whose legend names only its marks never shows a band either.
  for (QLegendMarker* marker : chart_->legend()->markers(result_)) {
    marker->setVisible(curvesInLegend);
  }
  for (QLegendMarker* marker : chart_->legend()->markers(band_)) {
    marker->setVisible(curvesInLegend && band_->isVisible());
  }
  SetMarks({}, {});
}

// An empty note leaves the chart with no title.
void TResponseChart::SetNote(const QString& note) { chart_->setTitle(note); }

QString TResponseChart::Note() const { return chart_->title(); }

void TResponseChart::SetBand(const QList<QPointF>& lower, const QList<QPointF>& upper) {
  band_->lowerSeries()->replace(ToAxis(lower));
  band_->upperSeries()->replace(ToAxis(upper));
  // The band needs both edges; either one empty hides it together with its legend entry.
  const bool shown = !lower.isEmpty() && !upper.isEmpty();
  band_->setVisible(shown);
  for (QLegendMarker* marker : chart_->legend()->markers(band_)) {
    marker->setVisible(shown && curvesInLegend_);
  }
}

void TResponseChart::SetThinCurves(const QList<QList<QPointF>>& curves, const QString& legendName) {
  // As many curves as there are (the same stages, resampled over a zoom): their points are
  // replaced in place. A zoom changes the range while the chart goes through its series, which
  // must not be taken away under it.
  if (curves.size() == thin_.size() && !thin_.isEmpty() && thin_.front()->name() == legendName) {
    // Reused only when the count matches, is not zero and the first series has the same name: 3
    // curves named alike replace their points, while 3 becoming 4, or a new name, rebuilds them
    // all.
    for (qsizetype i = 0; i < curves.size(); ++i) thin_[i]->replace(ToAxis(curves[i]));
    return;
  }
  // removeSeries hands each series back to the caller, so it is deleted here.
  for (QLineSeries* series : thin_) {
    chart_->removeSeries(series);
    delete series;
  }
  thin_.clear();
  QPen pen(kThinColour, 1);
  pen.setStyle(Qt::DotLine);
  for (const QList<QPointF>& curve : curves) {
    auto* series = new QLineSeries;
    series->setName(legendName);
    series->setPen(pen);
    series->replace(ToAxis(curve));
    chart_->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
    // Only the first thin curve gets a legend entry, so all of them share one name in the legend.
    const bool inLegend = thin_.isEmpty();
    for (QLegendMarker* marker : chart_->legend()->markers(series)) marker->setVisible(inLegend);
    thin_.append(series);
  }
  // The chart draws its series in the order they were added: the two curves and their marks go
  // back on top of the thin ones.
  if (thin_.isEmpty()) return;
  // Removing and re-adding puts these series after the thin ones, that is on top; removal detaches
  // the axes, so they are attached again, and each one's visibility from before is put back.
  for (QXYSeries* series :
       {static_cast<QXYSeries*>(result_), static_cast<QXYSeries*>(request_),
        static_cast<QXYSeries*>(resultMarks_), static_cast<QXYSeries*>(requestMarks_)}) {
    const bool visible = series->isVisible();
    chart_->removeSeries(series);
    chart_->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
    series->setVisible(visible);
  }
  // Re-adding gives these series new legend entries: those of the marks are hidden and the
  // request's follows whether its curve is shown.
  for (QScatterSeries* marks : {requestMarks_, resultMarks_}) {
    for (QLegendMarker* marker : chart_->legend()->markers(marks)) marker->setVisible(false);
  }
  for (QLegendMarker* marker : chart_->legend()->markers(request_)) {
    marker->setVisible(request_->isVisible());
  }
}

void TResponseChart::SetXRange(double lo, double hi) {
  // A NaN, an empty or reversed range, or on a log axis a low end of zero or less, leaves the axis
  // as it is: (10, 10) or (0, 1000) on a log axis change nothing.
  if (!(lo < hi) || (xScale_ == XScale::Log && !(lo > 0))) return;
  axisX_->setRange(ToAxisX(lo), ToAxisX(hi));
  RelabelX();  // also when the range stayed as it was
}

double TResponseChart::XLo() const { return FromAxisX(axisX_->min()); }
double TResponseChart::XHi() const { return FromAxisX(axisX_->max()); }
double TResponseChart::YLo() const { return axisY_->min(); }
double TResponseChart::YHi() const { return axisY_->max(); }

// Only the request and result curves that are visible count, and only at points inside the x
// range; the series hold axis units, so their x compares directly with the axis' ends.
void TResponseChart::FitY(double maxSpan) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const QLineSeries* series : {request_, result_}) {
    if (!series->isVisible()) continue;
    for (const QPointF& p : series->points()) {
      if (p.x() < axisX_->min() || p.x() > axisX_->max()) continue;
      lo = std::min(lo, p.y());
      hi = std::max(hi, p.y());
    }
  }
  // When no point was found lo is still +infinity and hi -infinity, and the axis falls back to 0
  // to 1.
  if (!(lo <= hi)) {
    lo = 0;
    hi = 1;
  }
  // Here the low part is cut: curves from -80 to 5 with maxSpan 60 keep -55 to 5 before rounding
  // out to ticks.
  lo = std::max(lo, hi - maxSpan);
  const TickRange range = RoundOutToTicks(lo, hi, kTickTarget, ySteps_);
  axisY_->setRange(range.Lo, range.Hi);
  RelabelY();
}

void TResponseChart::ShowXTitle(bool shown) { axisX_->setTitleVisible(shown); }

void TResponseChart::ShowLegend(bool shown) { chart_->legend()->setVisible(shown); }

// LogTickValues gets the axis' ends as stored (log10 on a log axis), and the values it returns are
// in hertz or seconds, since ToAxisX turns them into positions and EngTickLabels into text.
void TResponseChart::RelabelX() {
  relabelling_ = true;
  const double lo = axisX_->min();
  const double hi = axisX_->max();
  const std::vector<double> values =
      xScale_ == XScale::Log ? LogTickValues(lo, hi) : LinearTickValues(lo, hi, kTickTarget);
  std::vector<double> positions;
  positions.reserve(values.size());
  for (const double value : values) positions.push_back(ToAxisX(value));
  SetTicks(axisX_, positions, EngTickLabels(values));
  // The range read before the ticks were replaced is put back, should replacing them have moved
  // it; relabelling_ keeps this setRange from relabelling again.
  axisX_->setRange(lo, hi);
  relabelling_ = false;
}

void TResponseChart::RelabelY() {
  relabelling_ = true;
  const double lo = axisY_->min();
  const double hi = axisY_->max();
  // The y ticks use the steps given to the constructor, the same ones FitY rounds to.
  const std::vector<double> values = LinearTickValues(lo, hi, kTickTarget, ySteps_);
  SetTicks(axisY_, values, EngTickLabels(values));
  axisY_->setRange(lo, hi);
  relabelling_ = false;
}
