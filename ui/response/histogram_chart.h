#pragma once

#include <QChartView>
#include <QString>

#include "engine/numeric/histogram.h"

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;

// A histogram of one figure of the tolerance spread: the counts as a filled outline of bars over
// an axis labelled as engineering text, with the nominal value as a dashed line.
class THistogramChart : public QChartView {
  Q_OBJECT
 public:
  THistogramChart(const QString& xTitle, QWidget* parent = nullptr);
  void ShowHistogram(const Histogram& histogram, double nominal);
  // Empties the chart: a bare frame with its titles.
  void ShowNothing();

  QAreaSeries* Bars() const { return bars_; }
  QLineSeries* NominalLine() const { return nominal_; }

 private:
  void SetShown(bool shown);
  QChart* chart_ = nullptr;
  QCategoryAxis* axisX_ = nullptr;
  QValueAxis* axisY_ = nullptr;
  QAreaSeries* bars_ = nullptr;
  QLineSeries* nominal_ = nullptr;
};
