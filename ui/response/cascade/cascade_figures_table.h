#pragma once

#include <QString>
#include <QStringList>
#include <QTableWidget>

#include "ui/response/cascade/cascade_result.h"

// The figures of the whole filter built from its parts: a row per figure, numbers as engineering
// text with units, "—" where a figure does not apply (the attenuation at fs without fs, the
// group delay at DC of a high-pass).
class TCascadeFiguresTable : public QTableWidget {
  Q_OBJECT
 public:
  enum Row {
    RowOrder,
    RowGain,
    RowCutoff,
    RowRipple,
    RowAttenuation,
    RowDeviation,
    RowOvershoot,
    RowSettling,
    RowDelayAtDc,
    RowDelayPeak,
    RowCount
  };

  explicit TCascadeFiguresTable(QWidget* parent = nullptr);
  void ShowResult(const TCascadeResult& result);
  void ShowNothing();
  QString Cell(int row) const;
  // "caption: value" for each row, for the report.
  static QStringList Lines(const TCascadeResult& result);
};
