#include "ui/response/cascade/cascade_report.h"

#include <QStringList>
#include <cmath>

#include "ui/response/cascade/cascade_figures_table.h"
#include "ui/response/cascade/cascade_stage_table.h"
#include "ui/response/figures_table.h"

namespace {

QString Number(double value) {
  if (!std::isfinite(value)) return QStringLiteral("—");
  return QString::number(value, 'g', 4);
}

QString SeriesText(std::int32_t series) {
  return series == 0 ? QStringLiteral("∞") : QStringLiteral("E") + QString::number(series);
}

QString PartsLine(const CascadeStage& stage) {
  const StageParts& p = stage.Parts;
  QStringList parts;
  parts << QStringLiteral("R1=") + FigureText(p.R1, QStringLiteral("Ω"));
  if (stage.Order == 2) parts << QStringLiteral("R2=") + FigureText(p.R2, QStringLiteral("Ω"));
  if (HasGainResistors(stage.Form)) {
    parts << QStringLiteral("R3=") + FigureText(p.R3, QStringLiteral("Ω"))
          << QStringLiteral("R4=") + FigureText(p.R4, QStringLiteral("Ω"));
  }
  parts << QStringLiteral("C1=") + FigureText(p.C1, QStringLiteral("F"));
  if (stage.Order == 2) parts << QStringLiteral("C2=") + FigureText(p.C2, QStringLiteral("F"));
  return parts.join(QStringLiteral("  "));
}

QString TransferLine(const TransferParameters& t) {
  QString line = QStringLiteral("fo=") + FigureText(t.Fo, QStringLiteral("Hz"));
  if (std::isfinite(t.Q)) line += QStringLiteral("  Q=") + Number(t.Q);
  return line + QStringLiteral("  H=") + Number(t.H);
}

}  // namespace

QString CascadeReportText(const TCascadeResult& result) {
  const CascadeSettings& settings = result.Settings;
  const CascadeRequest& r = settings.Design;
  QStringList lines;
  lines << QStringLiteral("多段フィルタ設計");
  lines << QStringLiteral("形式: ") +
               (r.Kind == FilterKind::LowPass ? QStringLiteral("LPF") : QStringLiteral("HPF")) +
               QStringLiteral("  特性: ") + ResponseName(r.Prototype.Response) +
               QStringLiteral("  次数: ") + QString::number(r.Prototype.Order);
  if (r.Prototype.Response == CascadeResponse::Chebyshev) {
    lines << QStringLiteral("リップル: ") + Number(r.Prototype.RippleDb) + QStringLiteral("dB");
  }
  lines << QStringLiteral("fc: ") + FigureText(r.FcHz, QStringLiteral("Hz")) +
               QStringLiteral(" (") +
               ConventionText(result.Design.LowPass.Convention, result.Design.LowPass.LevelDb) +
               QStringLiteral(")");
  if (HasStopBand(settings)) {
    lines << QStringLiteral("阻止域: fs=") + FigureText(settings.FsHz, QStringLiteral("Hz")) +
                 QStringLiteral("  As=") + Number(settings.AttenuationDb) + QStringLiteral("dB");
  }
  lines << QStringLiteral("H: ") + Number(r.H) + QStringLiteral("  参照Z: ") +
               FigureText(r.ReferenceZ, QStringLiteral("Ω")) + QStringLiteral("  Ｅ系列 R: ") +
               SeriesText(r.ESeriesR) + QStringLiteral("  C: ") + SeriesText(r.ESeriesC);
  if (r.EqualComponents) {
    lines << QStringLiteral("2次の段はすべて等定数形 (全体の利得 ") + Number(result.Design.Gain) +
                 QStringLiteral(")");
  }
  if (r.BestPartSet) lines << QStringLiteral("部品は各段の部品探索の最良の組");
  lines << QStringLiteral("オペアンプ: ") +
               (std::isnan(settings.GbwHz)
                    ? QStringLiteral("理想")
                    : QStringLiteral("GBW=") + FigureText(settings.GbwHz, QStringLiteral("Hz")));
  if (r.Prototype.Response == CascadeResponse::Chebyshev && r.Prototype.Order % 2 == 0) {
    lines << QStringLiteral("偶数次のチェビシェフ: ") +
                 (r.Kind == FilterKind::LowPass ? QStringLiteral("DC") : QStringLiteral("高域")) +
                 QStringLiteral(" で H、リップルはその上にあります");
  }
  lines << QStringLiteral("段の順: 1次の段が先頭、続いて 2次の段を Q の小さい順に");
  lines << QString();
  for (std::size_t i = 0; i < result.Design.Stages.size(); ++i) {
    const CascadeStage& stage = result.Design.Stages[i];
    lines << QStringLiteral("段 %1 (%2)").arg(i + 1).arg(StageFormText(stage));
    lines << QStringLiteral("  指定: ") + TransferLine(stage.Target);
    lines << QStringLiteral("  部品: ") + PartsLine(stage);
    lines << QStringLiteral("  結果: ") + TransferLine(stage.Result) +
                 QStringLiteral("  (fo 誤差 ") + ErrorText(stage.Result.Fo, stage.Target.Fo) +
                 QStringLiteral(", Q 誤差 ") + ErrorText(stage.Result.Q, stage.Target.Q) +
                 QStringLiteral(")");
  }
  lines << QString() << QStringLiteral("全体の特性 (部品の値で)");
  for (const QString& line : TCascadeFiguresTable::Lines(result))
    lines << QStringLiteral("  ") + line;
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
