/*
 * Builds the stage the response window draws, from an input and an op-amp model, refusing any
 * input the main window's analysis refuses. The result, the request's ideal response and, for a
 * non-ideal op-amp, the same parts with an ideal op-amp each come from the engine's transfer
 * functions, each with its figures.
 */
#include "ui/response/response_stage.h"

#include "engine/calculator/stage_analysis.h"

std::optional<TResponseStage> MakeResponseStage(
    const TResponseInput& input, const OpAmpModel& opAmp,
    const std::optional<TransferParameters>& keptRequest) {
  if (!input.Valid) return std::nullopt;
  // The verdict of the main window's analysis, from the same engine: parts it refuses give no
  // curve here either.
  if (!AnalyseStage(input.Kind, input.Form, input.Parts).Valid) return std::nullopt;
  const auto result = StageTransferFromParts(input.Kind, input.Form, input.Parts, opAmp);
  if (!result) return std::nullopt;
  TResponseStage stage;
  stage.Input = input;
  stage.OpAmp = opAmp;
  stage.Result = *result;
  stage.ResultFigures = CalcResponseFigures(*result);
  // The input's own request wins; the kept one is used only when the input has none.
  stage.RequestParameters = input.Request ? input.Request : keptRequest;
  if (stage.RequestParameters) {
    stage.Request = StageTransferFromRequest(input.Kind, *stage.RequestParameters);
    // A request that makes no transfer leaves Request empty and RequestFigures at their defaults.
    if (stage.Request) stage.RequestFigures = CalcResponseFigures(*stage.Request);
  }
  // With an ideal op-amp IdealResult stays empty, since it would equal Result.
  if (!opAmp.IsIdeal()) {
    stage.IdealResult =
        StageTransferFromParts(input.Kind, input.Form, input.Parts, OpAmpModel::Ideal());
    if (stage.IdealResult) stage.IdealFigures = CalcFrequencyFigures(*stage.IdealResult);
  }
  return stage;
}
