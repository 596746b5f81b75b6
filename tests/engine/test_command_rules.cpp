/*
 * Table-driven googletest checks of the calculator's input rules, each calling one free function
 * from command_rules.h with literal values and comparing what it returns. The rules covered are
 * the order of design-request checks, the gain default, the equal-component Q limit, the Q error
 * limits, the negative gain resistor, whether analysis input is complete, strict integer parsing
 * and the problem texts. NaN stands for a field left empty throughout. No test shares state with
 * another, so they run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/calculator/command_rules.h"

namespace {

// Test names from the cases' own names.
struct CaseName {
  // Names each parameterised instance after its case's name field, so those names must be unique
  // and use only letters, digits and underscores.
  template <typename Info>
  std::string operator()(const Info& param) const {
    return param.param.name;
  }
};

// Stands for an entry the user left empty; every check here treats NaN as missing, not as a
// number.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One request: fo, Q and reference impedance z, with the expected problem, where nullopt means the
// request is accepted.
struct RequestCase {
  const char* name;
  double fo, q, z;
  std::optional<ProblemId> problem;
};

// Lets googletest print a failing case by its name instead of its raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class DesignRequestChecks : public testing::TestWithParam<RequestCase> {};

// The first failing check wins, in the order fo present, Q present, both positive, reference
// impedance present, reference impedance positive.
TEST_P(DesignRequestChecks, ReportTheFirstFailingCheck) {
  const RequestCase& c = GetParam();
  // Compares the optionals directly, so an accepted request must give nullopt and a refused one
  // exactly the listed ProblemId.
  EXPECT_EQ(CheckDesignRequest(c.fo, c.q, c.z), c.problem);
}

// The order is pinned by mixed cases: fo = 0 with Q missing gives QMissing, so both presence
// checks come before positivity, and fo = -1 with z missing gives NonPositiveParameter, so
// positivity comes before the reference checks. 1e-300 everywhere passes, so any value above zero
// counts as positive.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesignRequestChecks,
    testing::Values(
        RequestCase{"accepted", 1e3, 1.0, 10e3, std::nullopt},
        RequestCase{"fo_missing_before_everything", kNaN, kNaN, kNaN, ProblemId::FoMissing},
        RequestCase{"q_missing_before_non_positive_fo", 0, kNaN, 10e3, ProblemId::QMissing},
        RequestCase{"fo_zero", 0, 1.0, 10e3, ProblemId::NonPositiveParameter},
        RequestCase{"fo_negative", -1e3, 1.0, 10e3, ProblemId::NonPositiveParameter},
        RequestCase{"q_zero", 1e3, 0, 10e3, ProblemId::NonPositiveParameter},
        RequestCase{"non_positive_before_reference", -1, 1.0, kNaN,
                    ProblemId::NonPositiveParameter},
        RequestCase{"reference_missing", 1e3, 1.0, kNaN, ProblemId::ReferenceMissing},
        RequestCase{"reference_zero", 1e3, 1.0, 0, ProblemId::ReferenceNotPositive},
        RequestCase{"reference_negative", 1e3, 1.0, -10e3, ProblemId::ReferenceNotPositive},
        RequestCase{"tiny_positive_values_pass", 1e-300, 1e-300, 1e-300, std::nullopt}),
    CaseName());

// Anything below 1 becomes 1 and is flagged, including NaN, -inf and 0.9999999999. Exactly 1 is
// kept unflagged, and so is +inf.
TEST(GainDefault, MissingOrBelowOneBecomesOneAndIsShown) {
  struct Case {
    double h, used;
    bool replaced;
  };
  for (const Case& c :
       {Case{kNaN, 1, true}, Case{0, 1, true}, Case{0.5, 1, true}, Case{-2, 1, true},
        Case{0.9999999999, 1, true}, Case{-kInf, 1, true}, Case{1, 1, false},
        Case{1.0001, 1.0001, false}, Case{2.5, 2.5, false}, Case{kInf, kInf, false}}) {
    SCOPED_TRACE(c.h);
    const GainDefault g = ApplyGainDefault(c.h);
    // Exact comparison works because no expected used value is NaN.
    EXPECT_EQ(g.H, c.used);
    EXPECT_EQ(g.Replaced, c.replaced);
  }
}

TEST(EqualComponentQ, HalfPassesAndBelowHalfIsRefusedOnlyInThatForm) {
  EXPECT_EQ(CheckEqualComponentQ(true, 0.5), std::nullopt);
  EXPECT_EQ(CheckEqualComponentQ(true, 0.49), ProblemId::EqualQBelowHalf);
  // The largest double below 0.5 is already refused, so the limit includes 0.5 exactly.
  EXPECT_EQ(CheckEqualComponentQ(true, std::nextafter(0.5, 0.0)), ProblemId::EqualQBelowHalf);
  // Outside the equal-component form any Q passes this check, even 0.1.
  EXPECT_EQ(CheckEqualComponentQ(false, 0.1), std::nullopt);
}

TEST(QErrorLimits, BothLimitsPassAndJustBeyondWarns) {
  struct Case {
    double requested, shown;
    bool tooLarge;
  };
  // The limits are on requested/shown: 1.3 and 0.76923 both pass, and one step of nextafter beyond
  // either warns. A shown Q of 0 warns, while a NaN shown Q gives no warning because no number was
  // shown.
  for (const Case& c : {
           Case{1.0, 1.0, false}, Case{1.3, 1.0, false},   // exactly the upper limit
           Case{std::nextafter(1.3, 2.0), 1.0, true},      // just above it
           Case{0.76923, 1.0, false},                      // exactly the five-digit lower limit
           Case{std::nextafter(0.76923, 0.0), 1.0, true},  // just below it
           Case{2.0, 1.0, true}, Case{0.5, 1.0, true},
           Case{1.0, 0.0, true},    // a Q shown as zero is as far as it gets
           Case{1.0, kNaN, false},  // no number: no warning
       }) {
    SCOPED_TRACE(testing::Message() << c.requested << " / " << c.shown);
    EXPECT_EQ(QErrorExceedsLimits(c.requested, c.shown), c.tooLarge);
  }
}

TEST(NegativeGainResistor, OnlyANegativeR4OfAGainDesignHasNoResult) {
  // Any negative R4, however small, marks a gain design as having no result; zero does not count
  // as negative.
  EXPECT_TRUE(NegativeGainResistor(false, -470));
  EXPECT_TRUE(NegativeGainResistor(false, -0.001));
  EXPECT_FALSE(NegativeGainResistor(false, 0));  // Q = 0.5 in equal components: R4 = 0
  EXPECT_FALSE(NegativeGainResistor(false, 22e3));
  // NaN is neither negative nor positive, so it gives false.
  EXPECT_FALSE(NegativeGainResistor(false, kNaN));
  // A follower keeps the R4 of an earlier design, which says nothing about this one.
  EXPECT_FALSE(NegativeGainResistor(true, -470));
}

// The parts are listed in the order R1, R2, R3, R4, C1, C2, as the case names show.
struct PartsCase {
  const char* name;
  StageParts parts;
  bool gainNeeded;
  std::optional<ProblemId> problem;
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class AnalysisInput : public testing::TestWithParam<PartsCase> {};

TEST_P(AnalysisInput, NeedsTheFourPartsAndTheGainResistorsWhenAskedFor) {
  const PartsCase& c = GetParam();
  EXPECT_EQ(CheckAnalysisInput(c.parts, c.gainNeeded), c.problem);
}

// Without gain resistors, NaN in R3 and R4 is ignored, but any of R1, R2, C1 or C2 missing gives
// PartsMissing. With them, any of the six missing gives PartsMissingWithGain. Zero and negative
// values count as present.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalysisInput,
    testing::Values(
        PartsCase{"follower_complete", {10e3, 10e3, kNaN, kNaN, 22e-9, 10e-9}, false, std::nullopt},
        PartsCase{"follower_without_r1",
                  {kNaN, 10e3, 1, 1, 22e-9, 10e-9},
                  false,
                  ProblemId::PartsMissing},
        PartsCase{
            "follower_without_c2", {10e3, 10e3, 1, 1, 22e-9, kNaN}, false, ProblemId::PartsMissing},
        PartsCase{"gain_complete", {10e3, 10e3, 10e3, 5e3, 22e-9, 10e-9}, true, std::nullopt},
        PartsCase{"gain_without_r3",
                  {10e3, 10e3, kNaN, 5e3, 22e-9, 10e-9},
                  true,
                  ProblemId::PartsMissingWithGain},
        PartsCase{"gain_without_r4",
                  {10e3, 10e3, 10e3, kNaN, 22e-9, 10e-9},
                  true,
                  ProblemId::PartsMissingWithGain},
        PartsCase{"gain_without_c1",
                  {10e3, 10e3, 10e3, 5e3, kNaN, 10e-9},
                  true,
                  ProblemId::PartsMissingWithGain},
        PartsCase{"zero_and_negative_are_values", {0, -1, 0, 0, 0, -1}, true, std::nullopt}),
    CaseName());

TEST(StrToIntOrZero, TakesOnlyAWholeSignedDecimalInteger) {
  struct Case {
    std::u16string text;
    std::int32_t value;
  };
  // Only a whole decimal integer with at most one leading sign, inside the int32 range, parses.
  // Overflow, spaces, a decimal point, hex, non-ASCII characters and empty text all give 0, the
  // same as the text "0".
  for (const Case& c : {Case{u"24", 24}, Case{u"192", 192}, Case{u"0", 0}, Case{u"-3", -3},
                        Case{u"+12", 12}, Case{u"2147483647", 2147483647},
                        Case{u"-2147483648", std::numeric_limits<std::int32_t>::min()},
                        Case{u"2147483648", 0}, Case{u"\u221E", 0}, Case{u"", 0}, Case{u"24a", 0},
                        Case{u" 24", 0}, Case{u"24 ", 0}, Case{u"+-3", 0}, Case{u"+", 0},
                        Case{u"2.0", 0}, Case{u"\uFF12\uFF14", 0}, Case{u"0x18", 0}}) {
    // The trace narrows each code unit to char, so it reads well only for the ASCII cases.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(StrToIntOrZero(c.text), c.value);
  }
}

TEST(ProblemMessages, AreTheWindowsTexts) {
  struct Case {
    ProblemId id;
    std::u16string_view text;
  };
  for (const Case& c : {
           Case{ProblemId::FoMissing, u"foに値を入力してください"},
           Case{ProblemId::QMissing, u"Qに値を入力してください"},
           Case{ProblemId::NonPositiveParameter, u"ゼロ以下の伝達関数パラメータは不正です"},
           Case{ProblemId::ReferenceMissing, u"参照Z に値を入力してください"},
           Case{ProblemId::ReferenceNotPositive, u"参照Z に正の値を入力してください"},
           Case{ProblemId::EqualQBelowHalf,
                u"回路を実現できません\r\nR1=R2,C1=C2 の場合 Q<0.5 は実現できません"},
           Case{ProblemId::NotRealisable,
                u"回路を実現できません\r\nE系列指定値を大きくしてみてください"},
           Case{ProblemId::QErrorTooLarge,
                u"Q の誤差が大き過ぎます\r\nE系列指定値を大きくしてみてください"},
           Case{ProblemId::PartsMissingWithGain, u"R1,R2,R3,R4,C1,C2 に値をセットしてください"},
           Case{ProblemId::PartsMissing, u"R1,R2,C1,C2 に値をセットしてください"},
           Case{ProblemId::OutOfRange, u"回路定数値が許容範囲を超えています"},
       }) {
    // A failure reports only the numeric id. Two-line texts separate their lines with \r\n.
    EXPECT_TRUE(ProblemMessage(c.id) == c.text) << static_cast<int>(c.id);
  }
}

}  // namespace
