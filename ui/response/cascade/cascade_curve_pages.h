#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "ui/response/cascade/cascade_result.h"

class TResponseChart;

// The cascade window's curve pages: the whole filter's request (dashed) beside what its parts
// give (solid), and, when asked for, each stage of the parts as a thin dotted curve. Drawn on the
// response window's charts.

class TCascadeCurvePage : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual void ShowResult(const TCascadeResult& result, bool stagesShown) = 0;
  virtual void ShowNothing() = 0;
  // The parts' curve as CSV text; empty without a result.
  virtual std::string CurveCsv() const = 0;
  // The start of the names offered for saving ("cascade_lpf_response").
  virtual QString FileStem() const = 0;
  virtual void ResetZoom() = 0;
  QImage Picture() { return grab().toImage(); }
};

// Gain over phase, fc/100 to 100·fc.
class TCascadeFrequencyPage : public TCascadeCurvePage {
  Q_OBJECT
 public:
  explicit TCascadeFrequencyPage(QWidget* parent = nullptr);
  void ShowResult(const TCascadeResult& result, bool stagesShown) override;
  void ShowNothing() override;
  std::string CurveCsv() const override;
  QString FileStem() const override;
  void ResetZoom() override;
  TResponseChart* GainChart() const { return gain_; }
  TResponseChart* PhaseChart() const { return phase_; }

 private:
  TResponseChart* gain_ = nullptr;
  TResponseChart* phase_ = nullptr;
  std::vector<ResponsePoint> result_;
  QString stem_;
  bool syncing_ = false;
};

// The response to a unit step, until both curves have settled.
class TCascadeStepPage : public TCascadeCurvePage {
  Q_OBJECT
 public:
  explicit TCascadeStepPage(QWidget* parent = nullptr);
  void ShowResult(const TCascadeResult& result, bool stagesShown) override;
  void ShowNothing() override;
  std::string CurveCsv() const override;
  QString FileStem() const override;
  void ResetZoom() override;
  TResponseChart* Chart() const { return chart_; }

 private:
  TResponseChart* chart_ = nullptr;
  std::vector<StepPoint> result_;
  QString stem_;
};

// The group delay, fc/100 to 100·fc.
class TCascadeDelayPage : public TCascadeCurvePage {
  Q_OBJECT
 public:
  explicit TCascadeDelayPage(QWidget* parent = nullptr);
  void ShowResult(const TCascadeResult& result, bool stagesShown) override;
  void ShowNothing() override;
  std::string CurveCsv() const override;
  QString FileStem() const override;
  void ResetZoom() override;
  TResponseChart* Chart() const { return chart_; }

 private:
  TResponseChart* chart_ = nullptr;
  std::vector<ResponsePoint> result_;
  QString stem_;
};

// The frequencies the pages sweep: fc/100 to 100·fc, 401 points spaced evenly on a log scale.
std::vector<double> CascadeSweepFrequencies(double fcHz);
