#include "ui/response/cascade/cascade_result.h"

#include "engine/filter/cascade_problem_text.h"
#include "engine/filter/minimum_order.h"

namespace {

QString ProblemText(CascadeProblem problem) {
  return QString::fromStdString(CascadeProblemText(problem));
}

}  // namespace

TCascadeOutcome ComputeCascade(const TCascadeEntry& entry, const std::atomic<bool>* stop) {
  TCascadeOutcome outcome;
  TCascadeResult result;
  result.Entry = entry;
  CascadeRequest& request = result.Entry.Request;
  if (entry.FromStopBand) {
    const MinimumOrder minimum = FindMinimumOrder(request.Kind, request.Prototype, request.FcHz,
                                                  entry.FsHz, entry.AttenuationDb);
    if (minimum.Problem) {
      outcome.Problem = ProblemText(*minimum.Problem);
      return outcome;
    }
    request.Prototype.Order = minimum.Order;
  }
  result.Design = DesignCascade(request, stop);
  if (result.Design.Stopped) {
    outcome.Problem = QStringLiteral("中止しました");
    return outcome;
  }
  if (result.Design.Problem) {
    outcome.Problem = ProblemText(*result.Design.Problem);
    if (*result.Design.Problem == CascadeProblem::StageNotRealisable) {
      outcome.Problem += QStringLiteral(" (段 %1)").arg(result.Design.ProblemStage + 1);
    }
    return outcome;
  }
  const auto requested = CascadeTransferFromTargets(request.Kind, result.Design.Stages);
  const auto real = CascadeTransferFromParts(request.Kind, result.Design.Stages, entry.OpAmp);
  if (!requested || !real) {
    outcome.Problem = ProblemText(CascadeProblem::StageNotRealisable);
    return outcome;
  }
  result.Requested = *requested;
  result.Real = *real;
  result.Figures = CalcCascadeFigures(result.Real, result.Requested, request.FcHz,
                                      result.Design.LowPass, result.FsHz());
  outcome.Result = std::move(result);
  return outcome;
}

QString ResponseName(CascadeResponse response) {
  switch (response) {
    case CascadeResponse::Butterworth:
      return QStringLiteral("バターワース");
    case CascadeResponse::Bessel:
      return QStringLiteral("ベッセル");
    case CascadeResponse::Chebyshev:
      return QStringLiteral("チェビシェフ");
    case CascadeResponse::LinkwitzRiley:
      return QStringLiteral("リンクウィッツ・ライリー");
  }
  return {};
}

QString ConventionText(CutoffConvention convention, double levelDb) {
  const QString level = QString::number(levelDb, 'f', 2) + QStringLiteral("dB");
  switch (convention) {
    case CutoffConvention::ThreeDb:
      return level + QStringLiteral(" 点");
    case CutoffConvention::RippleEdge:
      return QStringLiteral("リップル帯域の端 (") + level + QStringLiteral(")");
    case CutoffConvention::SixDb:
      return level + QStringLiteral(" 点");
  }
  return {};
}
