/*
 * Wraps the engine's plain-text report of a result's settings, design and figures as a QString.
 */
#include "ui/response/cascade/cascade_report.h"

#include "engine/filter/cascade_report_text.h"

QString CascadeReportText(const TCascadeResult& result) {
  return QString::fromStdString(CascadeReportText(result.Settings, result.Design, result.Figures));
}
