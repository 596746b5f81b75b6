#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>
#include <limits>

#include "engine/numeric/axis_ticks.h"

class QAreaSeries;
class QCategoryAxis;
class QChart;
class QLineSeries;
class QScatterSeries;

// One chart of the response window: the requested curve (dashed) and the result (solid), each
// with its marks, over an x axis that is logarithmic (frequency) or linear (time). Both axes label
// their ticks as engineering text. Drag a rectangle to zoom in, right-click to zoom out.
class TResponseChart : public QChartView {
  Q_OBJECT
 public:
  enum class XScale { Log, Linear };

  TResponseChart(const QString& xTitle, const QString& yTitle, XScale xScale, TickSteps ySteps,
                 QWidget* parent = nullptr);

  // The curves as (x, y) points in the axes' units (x in hertz or seconds, never a logarithm).
  // An empty list leaves the curve out. The axes keep their ranges.
  void SetCurves(const QList<QPointF>& request, const QList<QPointF>& result);
  void SetMarks(const QList<QPointF>& request, const QList<QPointF>& result);
  // Names the marks in the legend (the marks of a chart that all stand for one figure, such as
  // fo); curvesInLegend false leaves the curves out of this chart's legend.
  void LabelMarks(const QString& request, const QString& result, bool curvesInLegend);
  // A short line over the plot ("" for none): what the curves in view do not show.
  void SetNote(const QString& note);
  QString Note() const;
  QScatterSeries* RequestMarks() const { return requestMarks_; }
  QScatterSeries* ResultMarks() const { return resultMarks_; }
  // A lightly filled band beneath the curves between the two edges (points at the same x), with
  // its own entry in the legend; empty edges take the band away. The y axis is not fitted to it.
  void SetBand(const QList<QPointF>& lower, const QList<QPointF>& upper);
  // Thin dotted curves beneath the two curves (one per list, say one per stage of a cascade),
  // with one entry in the legend named legendName; an empty list of curves takes them away. The
  // y axis is not fitted to them. As many curves as are shown replace their points in place, so
  // that a zoom may resample them.
  void SetThinCurves(const QList<QList<QPointF>>& curves, const QString& legendName);

  // The visible x range in the axis' units.
  void SetXRange(double lo, double hi);
  double XLo() const;
  double XHi() const;
  // Fits the y axis to everything shown over the x range in view (the two curves, the thin ones
  // and the marks), rounded out to whole ticks. Where that spans more than maxSpan the lowest part
  // is cut off; with a level (a pass band's gain; NaN for none) the cut leaves it well in view
  // however high a peak rises above it.
  void FitY(double maxSpan, double level = std::numeric_limits<double>::quiet_NaN());
  double YLo() const;
  double YHi() const;

  // Shows the x axis' title (charts stacked over one x axis show it on the lowest only).
  void ShowXTitle(bool shown);
  // Shows the legend of the two curves (charts stacked over each other show it on the top one).
  void ShowLegend(bool shown);
  // Shows both axes with their ticks and titles: a chart with no curve to draw shows none, only
  // its note.
  void ShowAxes(bool shown);

  QLineSeries* RequestCurve() const { return request_; }
  QLineSeries* ResultCurve() const { return result_; }
  QAreaSeries* Band() const { return band_; }
  const QList<QLineSeries*>& ThinCurves() const { return thin_; }

 signals:
  // The user zoomed, or SetXRange moved the x axis: the new range in the axis' units.
  void XRangeChanged(double lo, double hi);

 private:
  double ToAxisX(double x) const;
  double FromAxisX(double x) const;
  QList<QPointF> ToAxis(const QList<QPointF>& points) const;
  void RelabelX();
  void RelabelY();
  // Shows in the legend what is drawn and named, and nothing else.
  void UpdateLegend();

  XScale xScale_;
  TickSteps ySteps_;
  QString xTitle_;
  QChart* chart_ = nullptr;
  QCategoryAxis* axisX_ = nullptr;
  QCategoryAxis* axisY_ = nullptr;
  QLineSeries* request_ = nullptr;
  QLineSeries* result_ = nullptr;
  QScatterSeries* requestMarks_ = nullptr;
  QScatterSeries* resultMarks_ = nullptr;
  QAreaSeries* band_ = nullptr;
  QList<QLineSeries*> thin_;
  bool relabelling_ = false;
  bool marksLabelled_ = false;
  bool curvesInLegend_ = true;
};

// The pens of the two curves: grey dashes for the request, a solid dark blue line for the result,
// told apart in black-and-white print by their dashes.
QPen RequestCurvePen();
QPen ResultCurvePen();
