#include "main/report_output.h"

// Placeholder until the real report output lands.
QString BuildReportText() { return {}; }
void PrintReport() {}
void CopyReport() {}
