/*
 * Draws one histogram in a Qt chart. The constructor builds a single chart with a category X axis,
 * a value Y axis, a filled area series for the bars and a dashed line series for the nominal
 * value, and attaches both series to both axes. ShowHistogram first calls ShowNothing to clear the
 * series and the X labels. For a histogram with counts, it then traces a stepped outline of the
 * bins, labels the widened X range with engineering-text ticks and scales the count axis. SetShown
 * hides or shows series and axes together.
 */
#include "ui/response/histogram_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "engine/numeric/axis_ticks.h"

namespace {

const QColor kBarFill(0, 60, 170, 70);
const QColor kBarEdge(0, 60, 170);
const QColor kNominalColour(40, 40, 40);

QFont TitleFont() {
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  return font;
}

QFont LabelFont() {
  // Digits and prefix letters only: the Latin face shows their full stops more clearly.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  return font;
}

}  // namespace

THistogramChart::THistogramChart(const QString& xTitle, QWidget* parent) : QChartView(parent) {
  chart_ = new QChart;
  chart_->setMargins(QMargins(4, 4, 4, 4));
  chart_->setBackgroundRoundness(0);
  chart_->legend()->setVisible(false);

  axisX_ = new QCategoryAxis;
  // Each label appended later sits on its own tick value rather than spanning a category.
  axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axisX_->setTitleText(xTitle);
  axisX_->setTitleFont(TitleFont());
  axisX_->setLabelsFont(LabelFont());
  axisX_->setGridLineColor(QColor(200, 200, 200));
  axisY_ = new QValueAxis;
  axisY_->setTitleText(QStringLiteral("度数"));
  axisY_->setTitleFont(TitleFont());
  axisY_->setLabelsFont(LabelFont());
  axisY_->setLabelFormat(QStringLiteral("%d"));
  axisY_->setGridLineColor(QColor(200, 200, 200));
  chart_->addAxis(axisX_, Qt::AlignBottom);
  chart_->addAxis(axisY_, Qt::AlignLeft);

  auto* outline = new QLineSeries;
  // The area is filled under this outline; parenting the outline to the area series deletes it
  // with that series.
  bars_ = new QAreaSeries(outline);
  outline->setParent(bars_);
  bars_->setName(QStringLiteral("度数"));
  bars_->setBrush(kBarFill);
  bars_->setPen(QPen(kBarEdge, 1));
  nominal_ = new QLineSeries;
  nominal_->setName(QStringLiteral("公称値"));
  QPen dashed(kNominalColour, 1.5);
  dashed.setStyle(Qt::DashLine);
  nominal_->setPen(dashed);
  // attachAxis works only for a series and axes already in the chart, so addSeries comes first.
  for (QAbstractSeries* series :
       {static_cast<QAbstractSeries*>(bars_), static_cast<QAbstractSeries*>(nominal_)}) {
    chart_->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
  }
  setChart(chart_);
  setRenderHint(QPainter::Antialiasing);
  setMinimumSize(200, 150);
  // The chart starts as a bare frame until ShowHistogram is given counts.
  ShowNothing();
}

void THistogramChart::ShowNothing() {
  bars_->upperSeries()->clear();
  nominal_->clear();
  // Every old tick label goes, so a new histogram's ticks never mix with the last one's.
  for (const QString& label : axisX_->categoriesLabels()) axisX_->remove(label);
  axisX_->setRange(0, 1);
  axisY_->setRange(0, 1);
  // An empty frame: no counts to label and no grid, bars or nominal line to draw.
  SetShown(false);
}

void THistogramChart::SetShown(bool shown) {
  bars_->setVisible(shown);
  nominal_->setVisible(shown);
  // The axes go with their lines, ticks and titles: a frame with nothing to scale.
  axisX_->setVisible(shown);
  axisY_->setVisible(shown);
}

void THistogramChart::ShowHistogram(const Histogram& histogram, double nominal) {
  ShowNothing();
  if (histogram.Counts.empty()) return;
  SetShown(true);
  const double lo = histogram.Lo;
  const double hi = histogram.Hi;
  // Bin width, e.g. Lo 0, Hi 10 and five counts give 2.
  const double width = (hi - lo) / static_cast<double>(histogram.Counts.size());
  QList<QPointF> outline;
  // Two points per bin at its left and right edges, closed to zero at both ends: counts {3, 5}
  // over 0..4 give (0,0) (0,3) (2,3) (2,5) (4,5) (4,0), a row of steps.
  outline.append(QPointF(lo, 0));
  std::int32_t most = 0;
  for (std::size_t i = 0; i < histogram.Counts.size(); ++i) {
    const double count = histogram.Counts[i];
    outline.append(QPointF(lo + width * static_cast<double>(i), count));
    outline.append(QPointF(lo + width * static_cast<double>(i + 1), count));
    most = std::max(most, histogram.Counts[i]);
  }
  outline.append(QPointF(hi, 0));
  bars_->upperSeries()->replace(outline);

  // A margin of one bin either side, so that the outer bars do not sit on the frame.
  const double from = lo - width;
  const double to = hi + width;
  axisX_->setStartValue(from);
  const std::vector<double> ticks = LinearTickValues(from, to, 5);
  const std::vector<std::u16string> labels = EngTickLabels(ticks);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    axisX_->append(QString::fromStdU16String(labels[i]), ticks[i]);
  }
  axisX_->setRange(from, to);
  // At least 1, so an all-zero histogram still has a range, with 10% headroom: a top count of 20
  // asks for 22 before nice numbers round it.
  axisY_->setRange(0, std::max(1.0, most * 1.1));
  axisY_->applyNiceNumbers();
  // A NaN or infinite nominal draws no line; otherwise it runs from 0 to the rounded Y maximum,
  // the full plot height.
  if (std::isfinite(nominal)) {
    nominal_->replace({QPointF(nominal, 0), QPointF(nominal, axisY_->max())});
  }
}
