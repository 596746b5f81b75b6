/*
 * Fills the response window's table of figures: a row per figure with its caption and tooltips, a
 * request column and a result column, every cell read-only text. ShowStage always starts from
 * ShowNothing, then fills the request column from the request's figures (or dashes when there is
 * none) and the result column from the result's. The two shift rows appear only when the stage
 * carries an ideal-op-amp result to compare with. FigureText formats every number, giving
 * engineering prefixes to four units only.
 */
#include "ui/response/figures_table.h"

#include <QHeaderView>
#include <cmath>

#include "engine/numeric/figure_text.h"

namespace {

// Marks a figure that does not apply, unlike the empty text ShowNothing leaves.
const QString kNone = QStringLiteral("—");

// Captions follow the Row enum; RowCount or any other value gives an empty caption.
QString RowCaption(int row) {
  switch (row) {
    case TFiguresTable::RowFo:
      return QStringLiteral("fo");
    case TFiguresTable::RowQ:
      return QStringLiteral("Q");
    case TFiguresTable::RowPassBand:
      return QStringLiteral("通過域ゲイン");
    case TFiguresTable::RowCutoff:
      return QStringLiteral("-3dB 周波数");
    case TFiguresTable::RowPeakFrequency:
      return QStringLiteral("ピーク周波数");
    case TFiguresTable::RowPeakHeight:
      return QStringLiteral("ピーク高さ");
    case TFiguresTable::RowPhaseAtFo:
      return QStringLiteral("fo での位相");
    case TFiguresTable::RowOvershoot:
      return QStringLiteral("オーバーシュート");
    case TFiguresTable::RowSettling:
      return QStringLiteral("整定時間 (1%)");
    case TFiguresTable::RowFoShift:
      return QStringLiteral("GBW による fo の変化");
    case TFiguresTable::RowQShift:
      return QStringLiteral("GBW による Q の変化");
    default:
      return {};
  }
}

// Each call makes a new item; setItem hands it to the table, which replaces any item already in
// that cell. The flags leave out editing, so cells can be seen and selected but not changed.
void SetCell(QTableWidget* table, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  table->setItem(row, column, item);
}

// The column of one curve's figures; fo and Q are those of the pole pair (with an ideal op-amp,
// those of the analysis).
void FillColumn(QTableWidget* table, int column, const ResponseFigures& f) {
  SetCell(table, TFiguresTable::RowFo, column, FigureText(f.PoleFoHz, QStringLiteral("Hz")));
  SetCell(table, TFiguresTable::RowQ, column, FigureText(f.PoleQ, QString()));
  SetCell(table, TFiguresTable::RowPassBand, column,
          FigureText(f.PassBandDb, QStringLiteral("dB")));
  SetCell(table, TFiguresTable::RowCutoff, column, FigureText(f.CutoffHz, QStringLiteral("Hz")));
  const QString noPeak = QStringLiteral("なし");
  // Without a peak, both peak rows show the same fixed text instead of a number.
  SetCell(table, TFiguresTable::RowPeakFrequency, column,
          f.HasPeak ? FigureText(f.PeakHz, QStringLiteral("Hz")) : noPeak);
  SetCell(table, TFiguresTable::RowPeakHeight, column,
          f.HasPeak ? FigureText(f.PeakHeightDb, QStringLiteral("dB")) : noPeak);
  SetCell(table, TFiguresTable::RowPhaseAtFo, column,
          FigureText(f.PhaseAtFoDeg, QStringLiteral("°")));
  SetCell(table, TFiguresTable::RowOvershoot, column,
          FigureText(f.OvershootPercent, QStringLiteral("%")));
  SetCell(table, TFiguresTable::RowSettling, column,
          FigureText(f.SettlingTimeS, QStringLiteral("s")));
}

}  // namespace

QString FigureText(double value, const QString& unit) {
  // Frequencies, times and parts take a prefix; Q, gains, levels, angles and shares read best as
  // plain numbers ("0.684", "0.102dB", not "683.639m", "102.249mdB").
  const bool prefixed = unit == QStringLiteral("Hz") || unit == QStringLiteral("s") ||
                        unit == QStringLiteral("Ω") || unit == QStringLiteral("F");
  const std::string text = prefixed ? EngFigureText(value, unit.toStdString())
                                    : FixedFigureText(value, 3, unit.toStdString());
  return QString::fromStdString(text);
}

TFiguresTable::TFiguresTable(QWidget* parent) : QTableWidget(RowCount, 2, parent) {
  setObjectName(QStringLiteral("TableFigures"));
  // Column labels follow the Column enum: request first, result second.
  setHorizontalHeaderLabels({QStringLiteral("指定値"), QStringLiteral("結果")});
  QStringList captions;
  for (int row = 0; row < RowCount; ++row) captions << RowCaption(row);
  setVerticalHeaderLabels(captions);
  // What the figures mean where a reader could take them otherwise.
  const QString peakRule =
      QStringLiteral(
          "ピークは通過域のゲインより %1dB 以上高いときだけ示します (それ未満は「なし」)")
          .arg(kLeastPeakDb);
  // Both peak rows carry the same rule text, with kLeastPeakDb filled in.
  for (const int row : {static_cast<int>(RowPeakFrequency), static_cast<int>(RowPeakHeight)}) {
    verticalHeaderItem(row)->setToolTip(peakRule);
  }
  verticalHeaderItem(RowFo)->setToolTip(
      QStringLiteral("極の組の fo (GBW が有限のときはオペアンプでずれた値)"));
  verticalHeaderItem(RowPhaseAtFo)
      ->setToolTip(
          QStringLiteral("部品の fo (ωo/2π) での位相 (GBW が有限のときも部品だけで決まる fo)"));
  setToolTip(QStringLiteral("通過域のゲインは低域通過では DC、高域通過では高域での値。") +
             peakRule);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::NoSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Starts with every cell empty and the two shift rows hidden.
  ShowNothing();
}

void TFiguresTable::ShowNothing() {
  for (int row = 0; row < RowCount; ++row) {
    for (int column = 0; column < 2; ++column) SetCell(this, row, column, QString());
  }
  setRowHidden(RowFoShift, true);
  setRowHidden(RowQShift, true);
}

void TFiguresTable::ShowStage(const TResponseStage& stage) {
  // Clearing first keeps no figure from an earlier stage in a cell this stage leaves unfilled.
  ShowNothing();
  if (stage.Request) {
    FillColumn(this, ColumnRequest, stage.RequestFigures);
    // fo and Q as asked for, not as found again from the poles.
    SetCell(this, RowFo, ColumnRequest,
            FigureText(stage.RequestParameters->Fo, QStringLiteral("Hz")));
    SetCell(this, RowQ, ColumnRequest, FigureText(stage.RequestParameters->Q, QString()));
  } else {
    // Without a request, every row of the request column shows the dash.
    for (int row = 0; row < RowCount; ++row) SetCell(this, row, ColumnRequest, kNone);
  }
  FillColumn(this, ColumnResult, stage.ResultFigures);
  // The shift rows give the result's pole fo and Q minus those found with the ideal op-amp: a pole
  // fo of 980 Hz against 1000 Hz gives a shift of -20 Hz.
  const bool shifted = stage.IdealResult.has_value();
  setRowHidden(RowFoShift, !shifted);
  setRowHidden(RowQShift, !shifted);
  if (shifted) {
    // The request has no shift of its own, so its cells take the dash.
    SetCell(this, RowFoShift, ColumnRequest, kNone);
    SetCell(this, RowQShift, ColumnRequest, kNone);
    SetCell(this, RowFoShift, ColumnResult,
            FigureText(stage.ResultFigures.PoleFoHz - stage.IdealFigures.PoleFoHz,
                       QStringLiteral("Hz")));
    SetCell(this, RowQShift, ColumnResult,
            FigureText(stage.ResultFigures.PoleQ - stage.IdealFigures.PoleQ, QString()));
  }
}

// Returns empty text for a cell without an item; after construction every cell has one, since
// ShowNothing fills them all.
QString TFiguresTable::Cell(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell != nullptr ? cell->text() : QString();
}
