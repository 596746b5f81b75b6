#pragma once

#include <QString>
#include <QTableWidget>

#include "ui/response/response_stage.h"

// The response window's short table of figures: a row per figure, a column for the request and
// one for the result, numbers as engineering text with units. The rows of the op-amp's shift of
// fo and Q are shown only with a finite GBW.
class TFiguresTable : public QTableWidget {
  Q_OBJECT
 public:
  enum Row {
    RowFo,
    RowQ,
    RowPassBand,
    RowCutoff,
    RowPeakFrequency,
    RowPeakHeight,
    RowPhaseAtFo,
    RowOvershoot,
    RowSettling,
    RowFoShift,
    RowQShift,
    RowCount
  };
  enum Column { ColumnRequest, ColumnResult };

  explicit TFiguresTable(QWidget* parent = nullptr);
  void ShowStage(const TResponseStage& stage);
  // Empties the cells.
  void ShowNothing();
  QString Cell(int row, int column) const;
};

// A figure with its unit: frequencies, times, resistances and capacitances as engineering text
// ("1.000kHz", "929.060µs"), other figures (Q, gains, dB, degrees, per cent) as plain numbers
// with three decimals ("0.684", "-3.010dB"); "—" for no number.
QString FigureText(double value, const QString& unit);
