#pragma once

#include <QString>

#include "ui/response/cascade/cascade_result.h"

// The cascade as plain text for the printer and the clipboard: the engine's report of the result
// (engine/filter/cascade_report_text.h). Lines end in a line feed.
QString CascadeReportText(const TCascadeResult& result);
