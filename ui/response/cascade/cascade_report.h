#pragma once

#include <QString>

#include "ui/response/cascade/cascade_result.h"

// The cascade as plain text for the printer and the clipboard: the request and its cutoff
// convention, the order of the stages, every stage's target, parts and result, and the figures
// of the whole filter. Lines end in a line feed.
QString CascadeReportText(const TCascadeResult& result);
