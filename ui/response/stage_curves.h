#pragma once

#include "engine/filter/cascade_transfer.h"
#include "engine/stage/stage_transfer.h"
#include "ui/response/curve_set.h"
#include "ui/response/response_stage.h"

// The response window's curves: its stage's request and result with their marks (the −3 dB point
// and the peak, the phase and group delay at fo, the step's farthest swing and where it has
// settled), fo/100 to 100·fo and until both steps have settled.
TCurveSet StageCurveSet(const TResponseStage& stage);

// How the response window captions its charts.
TCurvePageLook StageCurveLook();

// A single stage as a cascade of one factor.
CascadeTransfer CascadeOfOne(const StageTransfer& transfer);

// The span of time the step page shows at first: long enough for both curves to settle.
double StepSpanS(const TResponseStage& stage);
