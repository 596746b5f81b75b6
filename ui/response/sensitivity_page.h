#pragma once

#include <optional>

#include "engine/aids/needed_gbw.h"
#include "engine/aids/sensitivity.h"
#include "ui/response/response_page.h"

class QLabel;
class QTableWidget;

// The tab "感度": how strongly fo, Q and H follow each part (S = (x/y)·∂y/∂x) and the op-amp
// bandwidth the stage needs for fo and Q to stay within 1 % and 5 % of their ideal values.
class TSensitivityPage : public TResponsePage {
  Q_OBJECT
 public:
  explicit TSensitivityPage(QWidget* parent = nullptr);
  void ShowStage(const TResponseStage& stage) override;
  void ShowNothing() override;
  QString FileStem() const override { return QStringLiteral("sensitivity"); }
  std::string CsvText() const override;

  enum Row { RowR1, RowR2, RowR3, RowR4, RowC1, RowC2, RowCount };
  enum Column { ColumnFo, ColumnQ, ColumnH, ColumnCount };

  QTableWidget* TableSensitivity = nullptr;
  QLabel* LabelGbw1 = nullptr;
  QLabel* LabelGbw5 = nullptr;

 private:
  // What the page shows, for saving.
  struct TShown {
    StageSensitivities Sensitivities;
    NeededGbw Gbw;
    bool GainResistors = false;
  };
  std::optional<TShown> shown_;
};
