#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/calculator/calc_state.h"
#include "engine/calculator/report_text.h"

namespace {

// Sets the three switches the report reads and puts the whole state back afterwards, so that no
// test leaks its mode into the next one.
class ReportText : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CalcState; }
  void TearDown() override { CalcState = saved_; }

  static void SetModes(bool isLpf, bool fromDesign, bool equalMode) {
    CalcState.IsLPF = isLpf;
    CalcState.FromDesign = fromDesign;
    CalcState.EqualMode = equalMode;
  }

 private:
  TCalcState saved_;
};

// The report's lines without their \r\n; fails when any line lacks it.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) {
      ADD_FAILURE() << "text after the last line end";
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The fields as the design command leaves them for fo 1k, Q 1.0, H 1.0 (LPF, E24 / E12).
ReportFields DesignedLpfFields() {
  ReportFields f;
  f.EditFo = u"1k";
  f.EditQ = u"1.0";
  f.EditH = u"1.0";
  f.EditR1 = u" 10.000k";
  f.EditR2 = u" 10.000k";
  f.EditR3 = u"  4.700k";  // hidden without gain, and left out of the report
  f.EditR4 = u"  4.700k";
  f.EditC1 = u" 33.000n";
  f.EditC2 = u"  8.200n";
  f.EditFor = u"967.512";
  f.EditQr = u"  1.003";
  f.EditHr = u"  1.000";
  return f;
}

// The fields after typing 10n, 10n, 22k, 11k, 10k, 10k and pressing the analysis button (HPF).
ReportFields AnalysedHpfFields() {
  ReportFields f;
  f.EditFo = u"1k";  // still there, yet no input line after the analysis
  f.EditQ = u"1.0";
  f.EditH = u"2.0";
  f.EditC1 = u"10n";
  f.EditC2 = u"10n";
  f.EditR1 = u"22k";
  f.EditR2 = u"11k";
  f.EditR3 = u"10k";
  f.EditR4 = u"10k";
  f.EditFor = u"  1.023k";
  f.EditQr = u"471.405m";
  f.EditHr = u"  2.000";
  return f;
}

TEST_F(ReportText, DesignedLowPassMatchesByteForByte) {
  SetModes(/*isLpf=*/true, /*fromDesign=*/true, /*equalMode=*/false);
  EXPECT_EQ(BuildReportText(DesignedLpfFields()),
            u"2nd LPF\r\n"
            u"[Input data]\r\n"
            u"fo = 1kHz   Q = 1.0   H = 1.0\r\n"
            u"R1 =  10.000k\u03A9  R2 =  10.000k\u03A9\r\n"
            u"C1 =  33.000nF   C2 =   8.200nF\r\n"
            u"\r\n"
            u"[Result data]\r\n"
            u"fo = 967.512Hz   Q =   1.003   H=   1.000\r\n");
}

TEST_F(ReportText, AnalysedHighPassMatchesByteForByte) {
  SetModes(/*isLpf=*/false, /*fromDesign=*/false, /*equalMode=*/false);
  EXPECT_EQ(BuildReportText(AnalysedHpfFields()),
            u"2nd HPF\r\n"
            u"[Input data]\r\n"
            u"C1 = 10nF   C2 = 10nF\r\n"
            u"R1 = 22k\u03A9  R2 = 11k\u03A9  R3 = 10k\u03A9  R4 = 10k\u03A9\r\n"
            u"\r\n"
            u"[Result data]\r\n"
            u"fo =   1.023kHz   Q = 471.405m   H=   2.000\r\n");
}

// The report's UTF-8 form, as it leaves the program, carries the Greek omega (CE A9), never the
// ohm sign (E2 84 A6).
TEST_F(ReportText, UsesGreekCapitalOmega) {
  SetModes(true, false, false);
  const std::u16string text = BuildReportText(AnalysedHpfFields());
  EXPECT_NE(text.find(u'\u03A9'), std::u16string::npos);
  EXPECT_EQ(text.find(u'\u2126'), std::u16string::npos);
}

// Only the design command leaves an input line; the mode decides the order of the component
// lines, and nothing else moves.
struct ShapeCase {
  const char* name;
  bool isLpf;
  bool fromDesign;
  std::vector<std::u16string> lines;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ReportShape : public ReportText, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ReportShape, LinesInOrder) {
  const ShapeCase& c = GetParam();
  SetModes(c.isLpf, c.fromDesign, /*equalMode=*/false);
  ReportFields f;
  f.EditFo = u"1k";
  f.EditQ = u"0.7";
  f.EditH = u"1";
  f.EditR1 = u"a";
  f.EditR2 = u"b";
  f.EditC1 = u"c";
  f.EditC2 = u"d";
  f.EditFor = u"x";
  f.EditQr = u"y";
  f.EditHr = u"z";
  EXPECT_EQ(SplitLines(BuildReportText(f)), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReportShape,
    ::testing::Values(
        ShapeCase{"LpfAfterDesign",
                  true,
                  true,
                  {u"2nd LPF", u"[Input data]", u"fo = 1kHz   Q = 0.7   H = 1",
                   u"R1 = a\u03A9  R2 = b\u03A9", u"C1 = cF   C2 = dF", u"", u"[Result data]",
                   u"fo = xHz   Q = y   H= z"}},
        ShapeCase{"LpfAfterAnalysis",
                  true,
                  false,
                  {u"2nd LPF", u"[Input data]", u"R1 = a\u03A9  R2 = b\u03A9", u"C1 = cF   C2 = dF",
                   u"", u"[Result data]", u"fo = xHz   Q = y   H= z"}},
        ShapeCase{
            "HpfAfterDesign",
            false,
            true,
            {u"2nd HPF", u"[Input data]", u"fo = 1kHz   Q = 0.7   H = 1", u"C1 = cF   C2 = dF",
             u"R1 = a\u03A9  R2 = b\u03A9", u"", u"[Result data]", u"fo = xHz   Q = y   H= z"}},
        ShapeCase{"HpfAfterAnalysis",
                  false,
                  false,
                  {u"2nd HPF", u"[Input data]", u"C1 = cF   C2 = dF", u"R1 = a\u03A9  R2 = b\u03A9",
                   u"", u"[Result data]", u"fo = xHz   Q = y   H= z"}}),
    [](const ::testing::TestParamInfo<ShapeCase>& row) { return std::string(row.param.name); });

// The gain part follows the rule by which the window shows R3 and R4: H above 1, or the
// equal-component mode whatever H holds.
struct GainCase {
  const char* name;
  const char16_t* h;
  bool equalMode;
  bool withGain;
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class ReportGainPart : public ReportText, public ::testing::WithParamInterface<GainCase> {};

TEST_P(ReportGainPart, ResistorLine) {
  const GainCase& c = GetParam();
  for (const bool isLpf : {true, false}) {
    SCOPED_TRACE(isLpf ? "LPF" : "HPF");
    SetModes(isLpf, /*fromDesign=*/true, c.equalMode);
    ReportFields f;
    f.EditH = c.h;
    f.EditR1 = u"1k";
    f.EditR2 = u"2k";
    f.EditR3 = u"3k";
    f.EditR4 = u"4k";
    const std::vector<std::u16string> lines = SplitLines(BuildReportText(f));
    ASSERT_EQ(lines.size(), 8u);
    // Line 3 shows H as typed, even when it is not a number.
    EXPECT_EQ(lines[2], u"fo = Hz   Q =    H = " + std::u16string(c.h));
    EXPECT_EQ(lines[isLpf ? 3 : 4],
              c.withGain ? u"R1 = 1k\u03A9  R2 = 2k\u03A9  R3 = 3k\u03A9  R4 = 4k\u03A9"
                         : u"R1 = 1k\u03A9  R2 = 2k\u03A9");
  }
}

INSTANTIATE_TEST_SUITE_P(Rule, ReportGainPart,
                         ::testing::Values(GainCase{"EmptyH", u"", false, false},
                                           GainCase{"UnreadableH", u"abc", false, false},
                                           GainCase{"HOne", u"1", false, false},
                                           GainCase{"HOnePointZero", u"1.0", false, false},
                                           GainCase{"HBelowOne", u"0.5", false, false},
                                           GainCase{"HJustAboveOne", u"1.01", false, true},
                                           GainCase{"HWithPrefix", u"1k", false, true},
                                           GainCase{"EqualModeEmptyH", u"", true, true},
                                           GainCase{"EqualModeHOne", u"1", true, true},
                                           GainCase{"EqualModeUnreadableH", u"abc", true, true}),
                         [](const ::testing::TestParamInfo<GainCase>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(ReportText, GainPartWithEmptyGainResistors) {
  SetModes(true, false, false);
  ReportFields f;
  f.EditH = u"1.01";
  f.EditR1 = u"1k";
  f.EditR2 = u"2k";
  const std::vector<std::u16string> lines = SplitLines(BuildReportText(f));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], u"R1 = 1k\u03A9  R2 = 2k\u03A9  R3 = \u03A9  R4 = \u03A9");
}

TEST_F(ReportText, EmptyFieldsLeaveNothingBetweenLabelAndUnit) {
  SetModes(true, true, false);
  EXPECT_EQ(BuildReportText(ReportFields{}),
            u"2nd LPF\r\n"
            u"[Input data]\r\n"
            u"fo = Hz   Q =    H = \r\n"
            u"R1 = \u03A9  R2 = \u03A9\r\n"
            u"C1 = F   C2 = F\r\n"
            u"\r\n"
            u"[Result data]\r\n"
            u"fo = Hz   Q =    H= \r\n");
}

// Whatever the user typed after the last command stands in the report untouched: blanks, commas,
// units and non-Latin text are not trimmed or re-formatted.
TEST_F(ReportText, FieldTextsAsTyped) {
  SetModes(false, true, true);
  ReportFields f;
  f.EditFo = u" 1,000 ";
  f.EditQ = u"0.707 ";
  f.EditH = u"２";
  f.EditC1 = u"  10 nF";
  f.EditC2 = u"10n\t";
  f.EditR1 = u"22kΩ";
  f.EditR2 = u" ";
  f.EditR3 = u"1e3";
  f.EditR4 = u"４.７k";
  f.EditFor = u"typed";
  f.EditQr = u"  ";
  f.EditHr = u"9 ";
  EXPECT_EQ(BuildReportText(f),
            u"2nd HPF\r\n"
            u"[Input data]\r\n"
            u"fo =  1,000 Hz   Q = 0.707    H = ２\r\n"
            u"C1 =   10 nFF   C2 = 10n\tF\r\n"
            u"R1 = 22kΩ\u03A9  R2 =  \u03A9  R3 = 1e3\u03A9  R4 = ４.７k\u03A9\r\n"
            u"\r\n"
            u"[Result data]\r\n"
            u"fo = typedHz   Q =      H= 9 \r\n");
}

}  // namespace
