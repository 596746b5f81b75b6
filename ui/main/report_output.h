#pragma once

#include <QString>

// Output of the result report from the main window's fields: the report text, the printer and
// the clipboard.

// The report as it stands in the main window now.
QString BuildReportText();

// Prints the report (the Print button).
void PrintReport();

// Puts the report on the clipboard as Unicode text (the Copy button).
void CopyReport();
