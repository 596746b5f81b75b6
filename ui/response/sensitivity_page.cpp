/*
 * Builds the sensitivity tab: a read-only table with one row per part and one column each for fo,
 * Q and H, plus a box giving the op-amp GBW that keeps fo and Q within 1 % and 5 %. ShowStage
 * first clears everything through ShowNothing, then computes the sensitivities and the needed GBW
 * from the stage's input. It fills the table only when the sensitivities are valid, and only then
 * keeps what it showed in shown_, which is what CsvText writes out. Each clear and each fill emits
 * ContentChanged.
 */
#include "ui/response/sensitivity_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/aids/needed_gbw.h"
#include "engine/aids/sensitivity.h"
#include "ui/response/aids_csv.h"
#include "ui/response/aids_text.h"
#include "ui/response/figures_table.h"

namespace {

// Every cell is made read-only and right-aligned: with only ItemIsEnabled set, an item can be
// neither selected nor edited; the table takes ownership of the new item.
void SetCell(QTableWidget* table, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(Qt::ItemIsEnabled);
  table->setItem(row, column, item);
}

// Writes one figure column; the rows follow the Row enum, so the order here must match the
// vertical header labels.
void FillColumn(QTableWidget* table, int column, const PartSensitivities& s) {
  using Row = TSensitivityPage::Row;
  SetCell(table, Row::RowR1, column, SignedFigureText(s.R1));
  SetCell(table, Row::RowR2, column, SignedFigureText(s.R2));
  SetCell(table, Row::RowR3, column, SignedFigureText(s.R3));
  SetCell(table, Row::RowR4, column, SignedFigureText(s.R4));
  SetCell(table, Row::RowC1, column, SignedFigureText(s.C1));
  SetCell(table, Row::RowC2, column, SignedFigureText(s.C2));
}

}  // namespace

TSensitivityPage::TSensitivityPage(QWidget* parent) : TResponsePage(parent) {
  setObjectName(QStringLiteral("PageSensitivity"));
  // The size comes from the Row and Column enums, so the header label lists below must list the
  // same members in enum order.
  TableSensitivity = new QTableWidget(RowCount, ColumnCount);
  TableSensitivity->setObjectName(QStringLiteral("TableSensitivity"));
  TableSensitivity->setHorizontalHeaderLabels(
      {QStringLiteral("fo の感度"), QStringLiteral("Q の感度"), QStringLiteral("H の感度")});
  TableSensitivity->setVerticalHeaderLabels({QStringLiteral("R1"), QStringLiteral("R2"),
                                             QStringLiteral("R3"), QStringLiteral("R4"),
                                             QStringLiteral("C1"), QStringLiteral("C2")});
  TableSensitivity->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  TableSensitivity->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TableSensitivity->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableSensitivity->setSelectionMode(QAbstractItemView::NoSelection);
  TableSensitivity->setFocusPolicy(Qt::NoFocus);
  TableSensitivity->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TableSensitivity->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The fixed height is the header, the frame on both sides and every row's size hint, so all rows
  // show without scrolling, since both scroll bars are off.
  int height = TableSensitivity->horizontalHeader()->sizeHint().height() +
               2 * TableSensitivity->frameWidth();
  for (int row = 0; row < RowCount; ++row) {
    height += TableSensitivity->verticalHeader()->sectionSizeHint(row);
  }
  TableSensitivity->setFixedHeight(height);
  auto* meaning =
      new QLabel(QStringLiteral("感度 S = (x/y)·∂y/∂x: 部品 x が 1% 増えると y はおよそ S% "
                                "変わります。"));
  meaning->setWordWrap(true);

  auto* gbwBox = new QGroupBox(QStringLiteral("必要なオペアンプの GBW"));
  LabelGbw1 = new QLabel;
  LabelGbw1->setObjectName(QStringLiteral("LabelGbw1"));
  LabelGbw5 = new QLabel;
  LabelGbw5->setObjectName(QStringLiteral("LabelGbw5"));
  auto* gbwGrid = new QGridLayout(gbwBox);
  gbwGrid->addWidget(new QLabel(QStringLiteral("fo, Q のずれ 1% 以内")), 0, 0);
  gbwGrid->addWidget(LabelGbw1, 0, 1);
  gbwGrid->addWidget(new QLabel(QStringLiteral("fo, Q のずれ 5% 以内")), 1, 0);
  gbwGrid->addWidget(LabelGbw5, 1, 1);
  auto* gbwNote =
      new QLabel(QStringLiteral("単極オペアンプ (開ループ利得 120dB) で、理想"
                                "オペアンプのときの fo, Q からのずれが収まる最小の"
                                " GBW"));
  gbwNote->setWordWrap(true);
  gbwGrid->addWidget(gbwNote, 2, 0, 1, 2);
  gbwGrid->setColumnStretch(1, 1);
  gbwGrid->setHorizontalSpacing(16);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(TableSensitivity);
  layout->addWidget(meaning);
  layout->addSpacing(8);
  layout->addWidget(gbwBox);
  layout->addStretch(1);
  // Runs last because it touches the table and both GBW labels; it leaves the page blank with no
  // kept figures.
  ShowNothing();
}

void TSensitivityPage::ShowNothing() {
  for (int row = 0; row < RowCount; ++row) {
    for (int column = 0; column < ColumnCount; ++column) {
      SetCell(TableSensitivity, row, column, QString());
    }
  }
  LabelGbw1->clear();
  LabelGbw5->clear();
  // With shown_ empty, CsvText gives an empty string until a stage with valid sensitivities is
  // shown.
  shown_.reset();
  emit ContentChanged();
}

std::string TSensitivityPage::CsvText() const {
  if (!shown_) return {};
  return SensitivityCsv(shown_->Sensitivities, shown_->Gbw, shown_->GainResistors);
}

void TSensitivityPage::ShowStage(const TResponseStage& stage) {
  // Clearing first means that a stage whose sensitivities are not valid leaves a blank table and
  // no saved figures, rather than the previous stage's.
  ShowNothing();
  const TResponseInput& input = stage.Input;
  const StageSensitivities s = CalcSensitivities(input.Kind, input.Form, input.Parts);
  const bool gainResistors = HasGainResistors(input.Form);
  // Rows R3 and R4 show only for forms that have gain resistors.
  TableSensitivity->setRowHidden(RowR3, !gainResistors);
  TableSensitivity->setRowHidden(RowR4, !gainResistors);
  if (s.Valid) {
    FillColumn(TableSensitivity, ColumnFo, s.Fo);
    FillColumn(TableSensitivity, ColumnQ, s.Q);
    FillColumn(TableSensitivity, ColumnH, s.H);
  }
  // The GBW labels are filled even when the sensitivities are not valid; only shown_, and with it
  // the CSV, depends on s.Valid.
  const NeededGbw gbw = CalcNeededGbws(input.Kind, input.Form, input.Parts);
  LabelGbw1->setText(FigureText(gbw.Gbw1Percent, QStringLiteral("Hz")));
  LabelGbw5->setText(FigureText(gbw.Gbw5Percent, QStringLiteral("Hz")));
  if (s.Valid) shown_ = TShown{s, gbw, gainResistors};
  emit ContentChanged();
}
