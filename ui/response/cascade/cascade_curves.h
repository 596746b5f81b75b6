#pragma once

#include <QString>

#include "ui/response/cascade/cascade_result.h"
#include "ui/response/curve_set.h"

// The cascade window's curves: the whole filter's request beside what its parts give, with each
// stage of the parts when stagesShown, fc/100 to 100·fc and until both steps have settled. No
// marks: the figures table beside the curves lists the figures.
TCurveSet CascadeCurveSet(const TCascadeResult& result, bool stagesShown);

// The start of the names the cascade window offers for its files ("cascade_lpf").
QString CascadeFileStem(const TCascadeResult& result);

// How the cascade window captions its charts.
TCurvePageLook CascadeCurveLook();
