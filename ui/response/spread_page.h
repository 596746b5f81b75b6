#pragma once

#include <QString>
#include <optional>

#include "engine/tolerance/spread_band.h"
#include "engine/tolerance/tolerance_spread.h"
#include "ui/response/response_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TBackgroundRun;
class TBusyRow;
class THistogramChart;

// The tab "ばらつき": the Monte Carlo spread of fo, Q and H for the tolerances entered, as
// histograms of fo and Q and a table of figures with the worst case, and the band of gain the
// samples cover (handed on for the gain chart). With the window's GBW the samples are of the
// finite-GBW circuit. The run goes off the window's thread, again for every new stage or entry.
class TSpreadPage : public TResponsePage {
  Q_OBJECT
 public:
  explicit TSpreadPage(QWidget* parent = nullptr);
  void ShowStage(const TResponseStage& stage) override;
  void ShowNothing() override;
  void StopRun() override;
  void ResumeRun() override;
  QString FileStem() const override;
  std::string CsvText() const override;
  bool HasCsv() const override { return outcome_ && !outcome_->Spread.Problem; }

  // What a run gives: the spread and the band of the gain curves.
  struct TOutcome {
    ToleranceSpread Spread;
    GainBand Band;
  };

  // The request of the figures shown or being worked out.
  const std::optional<ToleranceRequest>& Request() const { return request_; }
  TBackgroundRun* Run() const { return run_; }

  enum Row {
    RowMean,
    RowStdDev,
    RowMin,
    RowMax,
    RowLow,
    RowHigh,
    RowWorstMin,
    RowWorstMax,
    RowCount
  };
  enum Column { ColumnFo, ColumnQ, ColumnH, ColumnCount };

  QLineEdit* EditRTolerance = nullptr;
  QLineEdit* EditCTolerance = nullptr;
  QLineEdit* EditSamples = nullptr;
  QLineEdit* EditSeed = nullptr;
  QPushButton* ButtonRun = nullptr;
  // CSV保存 also saves fo, Q and H of every sample.
  QCheckBox* CheckSaveSamples = nullptr;
  TBusyRow* Busy = nullptr;
  THistogramChart* ChartFo = nullptr;
  THistogramChart* ChartQ = nullptr;
  QTableWidget* TableSpread = nullptr;
  QLabel* LabelNote = nullptr;

 signals:
  // The band of a finished run for the stage shown; empty when there is none.
  void BandChanged(const GainBand& band);

 private:
  // Runs for the entries; a request the same as the one shown or running is not run again
  // unless forced.
  void Calculate(bool force);
  void ShowOutcome(const TOutcome& outcome);
  void ClearFigures();

  TBackgroundRun* run_ = nullptr;
  bool stoppedOnClose_ = false;
  std::optional<TResponseStage> stage_;
  std::optional<ToleranceRequest> request_;
  std::optional<TOutcome> outcome_;
};
