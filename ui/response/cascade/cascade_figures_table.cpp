/*
 * A read-only table with one column and one row per cascade figure. Row captions come from
 * CascadeFigureCaption, by row number. ShowResult fills right-aligned cells from
 * CascadeFigureValues, and ShowNothing puts blank items in every row. Cell reads one row's text
 * back, empty where no item is set.
 */
#include "ui/response/cascade/cascade_figures_table.h"

#include <QHeaderView>
#include <QStringList>
#include <cstddef>

namespace {

QString RowCaption(int row) {
  // The row number is cast straight to CascadeFigureRow, so rows must follow that enum's order.
  return QString::fromStdString(CascadeFigureCaption(static_cast<CascadeFigureRow>(row)));
}

}  // namespace

TCascadeFiguresTable::TCascadeFiguresTable(QWidget* parent) : QTableWidget(RowCount, 1, parent) {
  setObjectName(QStringLiteral("TableCascadeFigures"));
  setHorizontalHeaderLabels({QStringLiteral("結果")});
  QStringList captions;
  for (int row = 0; row < RowCount; ++row) captions << RowCaption(row);
  setVerticalHeaderLabels(captions);
  // Only a Chebyshev response has a ripple band; the others show none.
  verticalHeaderItem(RowRipple)->setToolTip(
      QStringLiteral("リップル帯域 (fc が -3dB 点のときは fc より手前まで) の利得の最大と最小の差。"
                     "リップルのない特性では —"));
  verticalHeaderItem(RowCutoff)->setToolTip(QString::fromUtf8(
      kCutoffMeaningText.data(), static_cast<qsizetype>(kCutoffMeaningText.size())));
  // Rows are 20 pixels high, and the one column stretches to the table's width.
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setStretchLastSection(true);
  // The cells only show results; they cannot be edited or selected.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
}

void TCascadeFiguresTable::ShowResult(const TCascadeResult& result) {
  const auto values = CascadeFigureValues(result.Settings, result.Design, result.Figures);
  for (int row = 0; row < RowCount; ++row) {
    // Values are indexed by row number, so the list must hold at least RowCount entries. The table
    // takes ownership of each new item.
    auto* item =
        new QTableWidgetItem(QString::fromStdString(values[static_cast<std::size_t>(row)]));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItem(row, 0, item);
  }
}

void TCascadeFiguresTable::ShowNothing() {
  // Blank items rather than none, so Cell returns empty text for every row.
  for (int row = 0; row < RowCount; ++row) setItem(row, 0, new QTableWidgetItem);
}

QString TCascadeFiguresTable::Cell(int row) const {
  // Before the first ShowResult or ShowNothing no item exists, and Cell then returns an empty
  // string.
  const QTableWidgetItem* cell = item(row, 0);
  return cell != nullptr ? cell->text() : QString();
}
