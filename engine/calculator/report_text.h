#pragma once

#include <string>

// The texts of the main window's fields that the result report restates, exactly as they stand.
struct ReportFields {
  std::u16string EditFo, EditQ, EditH;
  std::u16string EditR1, EditR2, EditR3, EditR4, EditC1, EditC2;
  std::u16string EditFor, EditQr, EditHr;
};

// What decides the report's shape: the filter mode, whether the last command was the design
// (the input line), and the equal-component mode (with H, whether the gain resistors appear).
struct ReportModes {
  bool IsLPF = true;
  bool FromDesign = false;
  bool EqualMode = false;
};

// The plain-text result report (\r\n after every line).
std::u16string BuildReportText(const ReportFields& fields, const ReportModes& modes);

// The same with the modes of the run's CalcState.
std::u16string BuildReportText(const ReportFields& fields);
