#pragma once

// The charts of the response and cascade windows read as the user sees them: the y range that
// everything drawn over the frequencies or times in view takes, against the y axis, and the
// legend's entries against what they name.

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QStringList>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>
#include <limits>

inline const QValueAxis* ChartAxis(const QChart* chart, Qt::Orientation orientation) {
  return qobject_cast<const QValueAxis*>(chart->axes(orientation).front());
}

struct TExtent {
  double Lo = std::numeric_limits<double>::infinity();
  double Hi = -std::numeric_limits<double>::infinity();
  bool Empty() const { return !(Lo <= Hi); }
};

// The lowest and highest y of the points that the visible curves and marks of the chart (all but
// the spread band, which the axis is not fitted to) draw over the x range in view, in the axes'
// units; `only` keeps the series whose name starts with it.
inline TExtent ShownY(const QChart* chart, const QString& only = QString()) {
  const QValueAxis* x = ChartAxis(chart, Qt::Horizontal);
  TExtent extent;
  for (QAbstractSeries* series : chart->series()) {
    const auto* xy = qobject_cast<const QXYSeries*>(series);
    if (xy == nullptr || !xy->isVisible() || !xy->name().startsWith(only)) continue;
    for (const QPointF& p : xy->points()) {
      if (p.x() < x->min() || p.x() > x->max()) continue;
      extent.Lo = std::min(extent.Lo, p.y());
      extent.Hi = std::max(extent.Hi, p.y());
    }
  }
  return extent;
}

// The legend entries shown that stand for nothing drawn: a series that is hidden or has no point,
// or an entry without its text.
inline QStringList EmptyLegendEntries(const QChart* chart) {
  QStringList empty;
  if (!chart->legend()->isVisible()) return empty;
  for (QLegendMarker* marker : chart->legend()->markers()) {
    if (!marker->isVisible()) continue;
    const QAbstractSeries* series = marker->series();
    bool drawn = series->isVisible();
    if (const auto* xy = qobject_cast<const QXYSeries*>(series)) drawn = drawn && xy->count() > 0;
    if (const auto* band = qobject_cast<const QAreaSeries*>(series)) {
      drawn = drawn && band->upperSeries()->count() > 0;
    }
    if (!drawn || marker->label().isEmpty()) empty << series->name();
  }
  return empty;
}

// The step between the labelled ticks of a y axis; 0 with fewer than two.
inline double TickStep(const QValueAxis* axis) {
  // QCategoryAxis reads its labels through members that are not const.
  auto* ticks = qobject_cast<QCategoryAxis*>(const_cast<QValueAxis*>(axis));
  if (ticks == nullptr) return 0;
  const QStringList labels = ticks->categoriesLabels();
  return labels.size() < 2 ? 0 : ticks->endValue(labels[1]) - ticks->endValue(labels[0]);
}

// What is wrong with the chart's y axis against what it draws (empty when nothing is): it covers
// every point drawn over the x range in view, and reaches less than a tick step beyond them. With
// a level (a pass band's gain, not NaN), the level lies within it as well, and points deeper than
// cutBelow under the level may fall below the axis, which then reaches at least that deep.
inline QString AxisMisfit(const QChart* chart, double level = std::nan(""),
                          double cutBelow = std::numeric_limits<double>::infinity()) {
  const QValueAxis* y = ChartAxis(chart, Qt::Vertical);
  const TExtent shown = ShownY(chart);
  const double step = TickStep(y);
  const QString what = QStringLiteral("drawn %1 .. %2, axis %3 .. %4 by %5")
                           .arg(shown.Lo)
                           .arg(shown.Hi)
                           .arg(y->min())
                           .arg(y->max())
                           .arg(step);
  if (shown.Empty() || !(step > 0)) return QStringLiteral("nothing drawn or no ticks: ") + what;
  if (shown.Hi > y->max() || !(y->max() - shown.Hi < step)) {
    return QStringLiteral("top: ") + what;
  }
  const bool cut = !std::isnan(level) && y->min() <= level - cutBelow;
  if (!cut && (shown.Lo < y->min() || !(shown.Lo - y->min() < step))) {
    return QStringLiteral("bottom: ") + what;
  }
  if (!std::isnan(level) && !(y->min() <= level && level <= y->max())) {
    return QStringLiteral("level ") + QString::number(level) + QStringLiteral(": ") + what;
  }
  return {};
}
