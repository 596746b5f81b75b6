/*
 * Turns a cascade request into what the window shows. ComputeCascade designs the request,
 * reporting a stopped run as a problem, and hands the design to CascadeOutcomeOf. CascadeOutcomeOf
 * turns a design's problem into the window's text, or builds the requested and real transfers and
 * their figures. The remaining functions wrap engine wording as QString.
 */
#include "ui/response/cascade/cascade_result.h"

#include <utility>

#include "engine/filter/cascade_problem_text.h"
#include "engine/filter/cascade_words.h"

namespace {

QString ProblemText(CascadeProblem problem) {
  return QString::fromStdString(CascadeProblemText(problem));
}

}  // namespace

TCascadeOutcome ComputeCascade(CascadeSettings settings, const std::atomic<bool>* stop) {
  CascadeDesign design = DesignFromSettings(settings, stop);
  // A stopped design gives an outcome with no result and a status text instead of a problem of the
  // design.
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
      // Stage indices count from 0 in the design but from 1 in the window, so ProblemStage 0 reads
      // "段 1".
      outcome.Problem += QStringLiteral(" (段 %1)").arg(design.ProblemStage + 1);
    }
    return outcome;
  }
  const FilterKind kind = settings.Design.Kind;
  const auto requested = CascadeTransferFromTargets(kind, design.Stages);
  const auto real = CascadeTransferFromParts(kind, design.Stages, CascadeOpAmp(settings));
  // If either transfer cannot be built, the outcome reports the design as not realisable.
  if (!requested || !real) {
    outcome.Problem = ProblemText(CascadeProblem::StageNotRealisable);
    return outcome;
  }
  TCascadeResult result;
  result.Settings = settings;
  result.Design = std::move(design);
  result.Requested = *requested;
  result.Real = *real;
  // The figures compare the real curve (parts and op-amp) with the requested one (ideal stages).
  result.Figures = CalcCascadeFigures(result.Real, result.Requested, settings.Design.FcHz,
                                      result.Design.LowPass, settings.FsHz);
  outcome.Result = std::move(result);
  return outcome;
}

QString ResponseName(CascadeResponse response) {
  const std::string_view title = CascadeResponseTitle(response);
  return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

QString ConventionText(CutoffConvention convention, double levelDb) {
  return QString::fromStdString(CutoffConventionText(convention, levelDb));
}
