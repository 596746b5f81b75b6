#include "ui/response/cascade/cascade_result.h"

#include <utility>

#include "engine/filter/cascade_problem_text.h"

namespace {

QString ProblemText(CascadeProblem problem) {
  return QString::fromStdString(CascadeProblemText(problem));
}

}  // namespace

TCascadeOutcome ComputeCascade(CascadeSettings settings, const std::atomic<bool>* stop) {
  CascadeDesign design = DesignFromSettings(settings, stop);
  if (design.Stopped) {
    TCascadeOutcome outcome;
    outcome.Problem = QStringLiteral("中止しました");
    return outcome;
  }
  return CascadeOutcomeOf(settings, std::move(design));
}

TCascadeOutcome CascadeOutcomeOf(const CascadeSettings& settings, CascadeDesign design) {
  TCascadeOutcome outcome;
  if (design.Problem) {
    outcome.Problem = ProblemText(*design.Problem);
    if (*design.Problem == CascadeProblem::StageNotRealisable) {
      outcome.Problem += QStringLiteral(" (段 %1)").arg(design.ProblemStage + 1);
    }
    return outcome;
  }
  const FilterKind kind = settings.Design.Kind;
  const auto requested = CascadeTransferFromTargets(kind, design.Stages);
  const auto real = CascadeTransferFromParts(kind, design.Stages, CascadeOpAmp(settings));
  if (!requested || !real) {
    outcome.Problem = ProblemText(CascadeProblem::StageNotRealisable);
    return outcome;
  }
  TCascadeResult result;
  result.Settings = settings;
  result.Design = std::move(design);
  result.Requested = *requested;
  result.Real = *real;
  result.Figures = CalcCascadeFigures(result.Real, result.Requested, settings.Design.FcHz,
                                      result.Design.LowPass, settings.FsHz);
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
