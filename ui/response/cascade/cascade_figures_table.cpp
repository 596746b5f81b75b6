#include "ui/response/cascade/cascade_figures_table.h"

#include <QHeaderView>
#include <array>
#include <cmath>

#include "ui/response/figures_table.h"

namespace {

QString RowCaption(int row, const TCascadeResult* result) {
  switch (row) {
    case TCascadeFiguresTable::RowOrder:
      return QStringLiteral("次数");
    case TCascadeFiguresTable::RowGain:
      return QStringLiteral("全体の利得 H");
    case TCascadeFiguresTable::RowCutoff:
      if (result != nullptr) {
        return QStringLiteral("遮断周波数 (%1)")
            .arg(QString::number(result->Design.LowPass.LevelDb, 'f', 2) + QStringLiteral("dB"));
      }
      return QStringLiteral("遮断周波数");
    case TCascadeFiguresTable::RowRipple:
      return QStringLiteral("通過域リップル");
    case TCascadeFiguresTable::RowAttenuation:
      return QStringLiteral("fs での減衰量");
    case TCascadeFiguresTable::RowDeviation:
      return QStringLiteral("指定値との最大差");
    case TCascadeFiguresTable::RowOvershoot:
      return QStringLiteral("オーバーシュート");
    case TCascadeFiguresTable::RowSettling:
      return QStringLiteral("整定時間 (1%)");
    case TCascadeFiguresTable::RowDelayAtDc:
      return QStringLiteral("群遅延 (DC)");
    case TCascadeFiguresTable::RowDelayPeak:
      return QStringLiteral("群遅延の最大");
    default:
      return {};
  }
}

// Levels and shares read best as plain numbers: "0.274dB" rather than "273.820mdB".
QString Fixed(double value, const QString& unit, int decimals) {
  if (!std::isfinite(value)) return QStringLiteral("—");
  return QString::number(value, 'f', decimals) + unit;
}

std::array<QString, TCascadeFiguresTable::RowCount> Values(const TCascadeResult& r) {
  const CascadeFigures& f = r.Figures;
  return {QString::number(r.Settings.Design.Prototype.Order),
          QString::number(r.Design.Gain, 'g', 4),
          FigureText(f.CutoffHz, QStringLiteral("Hz")),
          Fixed(f.RippleDb, QStringLiteral("dB"), 3),
          Fixed(f.AttenuationAtFsDb, QStringLiteral("dB"), 2),
          Fixed(f.LargestDeviationDb, QStringLiteral("dB"), 3),
          Fixed(f.OvershootPercent, QStringLiteral("%"), 2),
          FigureText(f.SettlingTimeS, QStringLiteral("s")),
          FigureText(f.GroupDelayAtDcS, QStringLiteral("s")),
          FigureText(f.GroupDelayPeakS, QStringLiteral("s")) + QStringLiteral(" @") +
              FigureText(f.GroupDelayPeakHz, QStringLiteral("Hz"))};
}

}  // namespace

TCascadeFiguresTable::TCascadeFiguresTable(QWidget* parent) : QTableWidget(RowCount, 1, parent) {
  setObjectName(QStringLiteral("TableCascadeFigures"));
  setHorizontalHeaderLabels({QStringLiteral("結果")});
  QStringList captions;
  for (int row = 0; row < RowCount; ++row) captions << RowCaption(row, nullptr);
  setVerticalHeaderLabels(captions);
  // Only a Chebyshev response has a ripple band; the others show none.
  verticalHeaderItem(RowRipple)->setToolTip(
      QStringLiteral("リップル帯域 (fc が -3dB 点のときは fc より手前まで) の利得の最大と最小の差。"
                     "リップルのない特性では —"));
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setStretchLastSection(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
}

void TCascadeFiguresTable::ShowResult(const TCascadeResult& result) {
  const auto values = Values(result);
  for (int row = 0; row < RowCount; ++row) {
    auto* item = new QTableWidgetItem(values[static_cast<std::size_t>(row)]);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItem(row, 0, item);
  }
  setVerticalHeaderItem(RowCutoff, new QTableWidgetItem(RowCaption(RowCutoff, &result)));
}

void TCascadeFiguresTable::ShowNothing() {
  for (int row = 0; row < RowCount; ++row) setItem(row, 0, new QTableWidgetItem);
}

QString TCascadeFiguresTable::Cell(int row) const {
  const QTableWidgetItem* cell = item(row, 0);
  return cell != nullptr ? cell->text() : QString();
}

QStringList TCascadeFiguresTable::Lines(const TCascadeResult& result) {
  const auto values = Values(result);
  QStringList lines;
  for (int row = 0; row < RowCount; ++row) {
    lines << RowCaption(row, &result) + QStringLiteral(": ") +
                 values[static_cast<std::size_t>(row)];
  }
  return lines;
}
