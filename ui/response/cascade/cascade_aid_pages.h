#pragma once

#include <QString>
#include <optional>

#include "engine/filter/cascade_spread.h"
#include "ui/response/cascade/cascade_result.h"
#include "ui/response/response_page.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TBackgroundRun;
class TBusyRow;
class THistogramChart;

// The cascade window's design aids beside the curves: pages that follow the whole design.

// The Monte Carlo spread of the whole filter over every part of every stage: the spread of the
// -3 dB frequency and of the gain at fc, the histogram of the -3 dB frequency, and the yield
// against the mask of CalcCascadeSpread (the pass band within its ripple and the margin entered,
// and with fs given the attenuation at fs still meeting As). Runs off the window's thread when
// asked (計算), with the busy bar and 中止 when it lasts; 計算 during a run stops it and runs the
// new entries once it has returned.
class TCascadeSpreadPage : public TResponsePage {
  Q_OBJECT
 public:
  explicit TCascadeSpreadPage(QWidget* parent = nullptr);
  void ShowCascade(const TCascadeResult& result) override;
  void ShowNothing() override;
  void StopRun() override;
  QString FileStem() const override;
  void Calculate();

  QLineEdit* EditRTolerance = nullptr;
  QLineEdit* EditCTolerance = nullptr;
  QLineEdit* EditSamples = nullptr;
  QLineEdit* EditSeed = nullptr;
  QLineEdit* EditMargin = nullptr;
  QPushButton* ButtonRun = nullptr;
  QLabel* LabelFigures = nullptr;
  TBusyRow* Busy = nullptr;
  THistogramChart* Histogram = nullptr;

 private:
  void ShowSpread(const CascadeSpread& spread);
  TBackgroundRun* run_ = nullptr;
  std::optional<TCascadeResult> result_;
};

// The op-amp bandwidth the whole filter needs: the smallest GBW, the same in every stage, at
// which every stage's fo and Q stay within 1 % and 5 % of their ideal values, with the stage
// that sets it.
class TCascadeGbwPage : public TResponsePage {
  Q_OBJECT
 public:
  explicit TCascadeGbwPage(QWidget* parent = nullptr);
  void ShowCascade(const TCascadeResult& result) override;
  void ShowNothing() override;
  QString FileStem() const override;

  QLabel* LabelNeeded = nullptr;

 private:
  // The start of the file names of the design shown; empty without one.
  QString stem_;
};
