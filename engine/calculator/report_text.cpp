/*
 * Builds the plain-text result report from the window's field texts: a header for the filter kind,
 * the input section, the part lines and the result line. The field texts are copied exactly as
 * they stand. Only the H text is parsed, to decide whether R3 and R4 appear. The fo, Q and H input
 * line appears only when the last command was the design.
 */
#include "engine/calculator/report_text.h"

#include "engine/calculator/calc_state.h"
#include "engine/calculator/design.h"
#include "engine/numeric/eng_value.h"

namespace {

// Every line ends with CR LF, including the last line and the empty line that separates the two
// sections.
constexpr std::u16string_view kLineEnd = u"\r\n";

// Greek capital omega, not the separate ohm sign: that is the letter the report has always used.
constexpr std::u16string_view kOhm = u"\u03A9";

void AppendLine(std::u16string& text, std::u16string_view line) {
  text += line;
  text += kLineEnd;
}

std::u16string ResistorLine(const ReportFields& f, bool withGain) {
  std::u16string line = u"R1 = ";
  line += f.EditR1;
  line += kOhm;
  line += u"  R2 = ";
  line += f.EditR2;
  line += kOhm;
  if (withGain) {
    line += u"  R3 = ";
    line += f.EditR3;
    line += kOhm;
    line += u"  R4 = ";
    line += f.EditR4;
    line += kOhm;
  }
  return line;
}

std::u16string CapacitorLine(const ReportFields& f) {
  return u"C1 = " + f.EditC1 + u"F   C2 = " + f.EditC2 + u"F";
}

}  // namespace

// Reads the filter mode, FromDesign and EqualMode from the global CalcState, so it reflects the
// last command run on that state.
std::u16string BuildReportText(const ReportFields& fields) {
  return BuildReportText(fields, {CalcState.IsLPF, CalcState.FromDesign, CalcState.EqualMode});
}

std::u16string BuildReportText(const ReportFields& fields, const ReportModes& modes) {
  // The gain resistors are reported exactly when the window shows them.
  const bool withGain = ShowsGainResistors(ParseEngValue(fields.EditH), modes.EqualMode);

  std::u16string text;
  AppendLine(text, modes.IsLPF ? u"2nd LPF" : u"2nd HPF");
  AppendLine(text, u"[Input data]");
  if (modes.FromDesign) {
    AppendLine(text,
               u"fo = " + fields.EditFo + u"Hz   Q = " + fields.EditQ + u"   H = " + fields.EditH);
  }
  // A low-pass report lists the resistors first; a high-pass report lists the capacitors first.
  if (modes.IsLPF) {
    AppendLine(text, ResistorLine(fields, withGain));
    AppendLine(text, CapacitorLine(fields));
  } else {
    AppendLine(text, CapacitorLine(fields));
    AppendLine(text, ResistorLine(fields, withGain));
  }
  AppendLine(text, u"");
  AppendLine(text, u"[Result data]");
  AppendLine(text,
             u"fo = " + fields.EditFor + u"Hz   Q = " + fields.EditQr + u"   H= " + fields.EditHr);
  return text;
}
