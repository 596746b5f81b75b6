#pragma once

#include <QString>
#include <QTableWidget>

#include "ui/response/cascade/cascade_result.h"

// The cascade's stages, one row each in signal order (the first-order stage first, then the
// pairs in ascending Q): the target fo, Q and H, the parts, the fo, Q and H the parts give and
// their errors against the target. Parts and frequencies are engineering text with units; "—"
// where a stage has no such part or figure.
class TCascadeStageTable : public QTableWidget {
  Q_OBJECT
 public:
  enum Column {
    ColumnStage,
    ColumnForm,
    ColumnTargetFo,
    ColumnTargetQ,
    ColumnTargetH,
    ColumnR1,
    ColumnR2,
    ColumnR3,
    ColumnR4,
    ColumnC1,
    ColumnC2,
    ColumnC3,  // shown when a stage has a C3 (a multiple-feedback high-pass)
    ColumnResultFo,
    ColumnResultQ,
    ColumnResultH,
    ColumnFoError,
    ColumnQError,
    ColumnCount
  };

  explicit TCascadeStageTable(QWidget* parent = nullptr);
  void ShowDesign(const CascadeDesign& design, FilterKind kind);
  void ShowNothing();
  QString Cell(int row, int column) const;
};

// A stage's form as the table and the report name it ("2次 ボルテージフォロワ").
QString StageFormText(const CascadeStage& stage);
// The deviation of a result from its target in percent with its sign ("+0.12%"); "—" when either
// is no number.
QString ErrorText(double result, double target);
