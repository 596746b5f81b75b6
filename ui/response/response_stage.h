#pragma once

#include <optional>

#include "engine/response/response_figures.h"
#include "engine/stage/stage_transfer.h"
#include "ui/response_api/response_window_api.h"

// The stage the response window draws: the request as an ideal second-order response, the
// result from the parts with the op-amp model, and their figures. The pages of the window draw
// from this.
struct TResponseStage {
  TResponseInput Input;
  OpAmpModel OpAmp;
  // What Request was made from: the input's request or the one kept from the last design.
  std::optional<TransferParameters> RequestParameters;
  std::optional<StageTransfer> Request;
  ResponseFigures RequestFigures;
  StageTransfer Result;
  ResponseFigures ResultFigures;
  // The same parts with an ideal op-amp, when the op-amp has a finite GBW: what the op-amp
  // shifts fo and Q from.
  std::optional<StageTransfer> IdealResult;
  ResponseFigures IdealFigures;
};

// Nothing when the input has no valid result or its parts make no stage with this op-amp. The
// request drawn is the input's, or else keptRequest (the last design's, kept beside parts that
// came from it).
std::optional<TResponseStage> MakeResponseStage(
    const TResponseInput& input, const OpAmpModel& opAmp,
    const std::optional<TransferParameters>& keptRequest = std::nullopt);
