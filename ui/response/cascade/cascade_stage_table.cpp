/*
 * Fills the cascade's stage table and supplies the texts its cells use. ShowDesign makes a row per
 * stage in the design's order. Its part columns show only the parts the stage's circuit has, parts
 * outside the range sold are marked red with a reason, and the C3 column is hidden unless some
 * stage has a C3. ShowNothing empties the rows, and Cell reads back a cell's text.
 */
#include "ui/response/cascade/cascade_stage_table.h"

#include <QColor>
#include <QHeaderView>
#include <QString>
#include <cmath>
#include <string>

#include "engine/filter/cascade_words.h"
#include "engine/numeric/figure_text.h"
#include "engine/stage/part_range.h"
#include "ui/response/figures_table.h"

namespace {

// The dash for an absent part. ShowDesign also compares cell text with it, so parts shown as
// absent are never marked out of range.
const QString kNone = QStringLiteral("—");

// Q and H: four significant digits, no prefix ("0.7071", "2.198").
QString PlainNumber(double value) { return QString::fromStdString(PlainFigureText(value)); }

// The column of a part by its name; the columns R1 … C2 stand in that order.
int PartColumn(const std::string& name) {
  // Names are listed in column order starting at ColumnR1, so "C1" gives ColumnR1 + 4 = ColumnC1.
  // An unknown name gives -1, where item() finds no cell and the null check in ShowDesign skips
  // it.
  constexpr const char* kNames[] = {"R1", "R2", "R3", "R4", "C1", "C2", "C3"};
  int column = TCascadeStageTable::ColumnR1;
  for (const char* part : kNames) {
    if (name == part) return column;
    ++column;
  }
  return -1;
}

}  // namespace

QString StageFormText(const CascadeStage& stage) {
  return QString::fromStdString(CascadeStageFormText(stage));
}

QString ErrorText(double result, double target) {
  return QString::fromStdString(DeviationPercentText(result, target));
}

// Starts with no rows and ColumnCount columns; the header labels follow the Column enum's order.
TCascadeStageTable::TCascadeStageTable(QWidget* parent) : QTableWidget(0, ColumnCount, parent) {
  setObjectName(QStringLiteral("TableStages"));
  setHorizontalHeaderLabels({QStringLiteral("段"), QStringLiteral("形"), QStringLiteral("指定 fo"),
                             QStringLiteral("指定 Q"), QStringLiteral("指定 H"),
                             QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3"),
                             QStringLiteral("R4"), QStringLiteral("C1"), QStringLiteral("C2"),
                             QStringLiteral("C3"), QStringLiteral("結果 fo"),
                             QStringLiteral("結果 Q"), QStringLiteral("結果 H"),
                             QStringLiteral("fo 誤差"), QStringLiteral("Q 誤差")});
  horizontalHeaderItem(ColumnStage)
      ->setToolTip(QStringLiteral("信号の順: 1次の段が先頭、続いて 2次の段を Q の小さい順に"));
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setStretchLastSection(true);
  // Read-only, with one whole row selectable at a time; the window's part search follows the
  // selected row.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void TCascadeStageTable::ShowNothing() {
  setRowCount(0);
  // With no stages, no C3 column is needed.
  setColumnHidden(ColumnC3, true);
}

void TCascadeStageTable::ShowDesign(const CascadeDesign& design, FilterKind kind) {
  setRowCount(static_cast<int>(design.Stages.size()));
  bool anyC3 = false;
  for (int row = 0; row < rowCount(); ++row) {
    const CascadeStage& stage = design.Stages[static_cast<std::size_t>(row)];
    const StageParts& p = stage.Parts;
    // The parts the stage's circuit has; "—" for the others.
    StageParts shown;
    for (const CircuitPart& part : CircuitOf(stage, kind).Parts(ResponseOf(kind))) {
      // Copies through the pointer to member each circuit part names, so only the parts the
      // circuit has leave the default.
      shown.*part.Value = p.*part.Value;
    }
    anyC3 = anyC3 || !std::isnan(shown.C3);
    const auto partText = [&](double StageParts::*name, const QString& unit) {
      return std::isnan(shown.*name) ? kNone : FigureText(shown.*name, unit);
    };
    const QString ohm = QStringLiteral("Ω");
    const QString farad = QStringLiteral("F");
    // One text per column in Column order; the array's size ties the count to ColumnCount.
    const QString cells[ColumnCount] = {
        QString::number(row + 1),
        StageFormText(stage),
        FigureText(stage.Target.Fo, QStringLiteral("Hz")),
        PlainNumber(stage.Target.Q),
        PlainNumber(stage.Target.H),
        partText(&StageParts::R1, ohm),
        partText(&StageParts::R2, ohm),
        partText(&StageParts::R3, ohm),
        partText(&StageParts::R4, ohm),
        partText(&StageParts::C1, farad),
        partText(&StageParts::C2, farad),
        partText(&StageParts::C3, farad),
        FigureText(stage.Result.Fo, QStringLiteral("Hz")),
        PlainNumber(stage.Result.Q),
        PlainNumber(stage.Result.H),
        ErrorText(stage.Result.Fo, stage.Target.Fo),
        ErrorText(stage.Result.Q, stage.Target.Q),
    };
    for (int column = 0; column < ColumnCount; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // The form column is text and left-aligned; all other columns are numbers and right-aligned.
      item->setTextAlignment(column == ColumnForm ? Qt::AlignLeft | Qt::AlignVCenter
                                                  : Qt::AlignRight | Qt::AlignVCenter);
      setItem(row, column, item);
    }
    // A part no one sells is shown in red, and says why on its tip.
    for (const PartOutOfRange& part : PartsOutOfRange(p)) {
      QTableWidgetItem* cell = item(row, PartColumn(part.Name));
      if (cell == nullptr || cell->text() == kNone) continue;
      cell->setForeground(QColor(0xb0, 0, 0));
      cell->setToolTip(QString::fromStdString(PartOutOfRangeText(part)));
    }
  }
  // Shows the C3 column only when some stage has a C3.
  setColumnHidden(ColumnC3, !anyC3);
}

QString TCascadeStageTable::Cell(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  // A cell with no item reads as empty text.
  return cell != nullptr ? cell->text() : QString();
}
