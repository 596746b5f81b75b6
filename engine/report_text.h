#pragma once

#include <string>

// The texts of the main window's fields that the result report restates, exactly as they stand.
struct ReportFields {
  std::u16string EditFo, EditQ, EditH;
  std::u16string EditR1, EditR2, EditR3, EditR4, EditC1, EditC2;
  std::u16string EditFor, EditQr, EditHr;
};

// The plain-text result report (\r\n after every line). Reads IsLPF, FromDesign and EqualMode of
// CalcState.
std::u16string BuildReportText(const ReportFields& fields);
