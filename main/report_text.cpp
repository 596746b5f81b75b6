#include "main/report_text.h"

// Placeholder until the real report lands.
std::u16string BuildReportText(const ReportFields&) { return {}; }
