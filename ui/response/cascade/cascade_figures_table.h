#pragma once

#include <QString>
#include <QTableWidget>

#include "engine/filter/cascade_figures_text.h"
#include "ui/response/cascade/cascade_result.h"

// The figures of the whole filter built from its parts: a row per figure with the engine's
// captions and values (engine/filter/cascade_figures_text.h), the texts the report lists too.
class TCascadeFiguresTable : public QTableWidget {
  Q_OBJECT
 public:
  enum Row {
    RowOrder = static_cast<int>(CascadeFigureRow::Order),
    RowGain = static_cast<int>(CascadeFigureRow::Gain),
    RowCutoff = static_cast<int>(CascadeFigureRow::Cutoff),
    RowRipple = static_cast<int>(CascadeFigureRow::Ripple),
    RowAttenuation = static_cast<int>(CascadeFigureRow::Attenuation),
    RowDeviation = static_cast<int>(CascadeFigureRow::Deviation),
    RowOvershoot = static_cast<int>(CascadeFigureRow::Overshoot),
    RowSettling = static_cast<int>(CascadeFigureRow::Settling),
    RowDelayAtDc = static_cast<int>(CascadeFigureRow::DelayAtDc),
    RowDelayPeak = static_cast<int>(CascadeFigureRow::DelayPeak),
    RowCount = static_cast<int>(kCascadeFigureRows)
  };

  explicit TCascadeFiguresTable(QWidget* parent = nullptr);
  void ShowResult(const TCascadeResult& result);
  void ShowNothing();
  QString Cell(int row) const;
};
