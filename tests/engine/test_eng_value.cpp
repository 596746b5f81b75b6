#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <random>
#include <string>

#include "engine/numeric/eng_value.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same Double, bit for bit in sign too; any NaN matches any NaN.
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

std::string Show(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      const char* hex = "0123456789ABCDEF";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ParseCase {
  std::u16string text;
  double expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << Show(c.text) << '"'; }

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheExpectedDouble) {
  const ParseCase& c = GetParam();
  const double got = ParseEngValue(c.text);
  EXPECT_TRUE(SameDouble(got, c.expected))
      << '"' << Show(c.text) << "\" read as " << got << ", expected " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ParseTest,
    testing::Values(ParseCase{u"1k", 1000}, ParseCase{u"4.7u", 4.7 / 1e6},
                    ParseCase{u"4.7 uF", 4.7 / 1e6}, ParseCase{u"10 kHz", 10000},
                    ParseCase{u"1\tk", 1000}, ParseCase{u"2m", 0.002}, ParseCase{u"2M", 2000000},
                    ParseCase{u"2mA", 0.002}, ParseCase{u"1k5", 1000}, ParseCase{u"1e3k", 1000000},
                    ParseCase{u"1.2e-6", 1.2e-6}, ParseCase{u"+.5e1", 5}, ParseCase{u"1.", 1},
                    ParseCase{u"1,000", 1000}, ParseCase{u"1,5", 15}, ParseCase{u" 12 ", 12},
                    ParseCase{u"12abc", 12}, ParseCase{u"100Hz", 100},
                    ParseCase{u"47\uFF4B", 47000}, ParseCase{u"47\uFF2D", 47000000},
                    ParseCase{u"4.7\u03BC", 4.7 / 1e6}, ParseCase{u"4.7\u00B5", 4.7},
                    ParseCase{u"", kNaN}, ParseCase{u"   ", kNaN}, ParseCase{u"k", kNaN},
                    ParseCase{u"1e", kNaN}, ParseCase{u"--1", kNaN},
                    ParseCase{u"\uFF14\uFF17", kNaN}, ParseCase{u"1e400", kNaN},
                    ParseCase{u"1e300T", kNaN}));

// Where the literal grammar and std::from_chars disagree, and the ends of the Double range.
INSTANTIATE_TEST_SUITE_P(
    Literals, ParseTest,
    testing::Values(ParseCase{u"+1", 1}, ParseCase{u".5", 0.5}, ParseCase{u"-.5", -0.5},
                    ParseCase{u"1E5", 1e5}, ParseCase{u"1e+5", 1e5},
                    ParseCase{u"1e0000000005", 1e5}, ParseCase{u".", kNaN}, ParseCase{u"+", kNaN},
                    ParseCase{u"+.e1", kNaN}, ParseCase{u"e5", kNaN}, ParseCase{u"2e", kNaN},
                    ParseCase{u"1e+", kNaN}, ParseCase{u"1.2.3", kNaN}, ParseCase{u"1-2", kNaN},
                    ParseCase{u"1e5.5", kNaN}, ParseCase{u"+-1", kNaN}, ParseCase{u"inf", kNaN},
                    ParseCase{u"nan", kNaN}, ParseCase{u"-inf", kNaN}, ParseCase{u"0x10", 0},
                    ParseCase{u"-0", -0.0},
                    // The written exponent may not exceed 1024, even where the value would be fine.
                    ParseCase{u"0e1024", 0}, ParseCase{u"0e-1024", 0}, ParseCase{u"0e2000", kNaN},
                    ParseCase{u"1e-1025", kNaN},
                    // Underflow reads as zero (keeping the sign) or a subnormal; overflow fails.
                    ParseCase{u"1e-400", 0}, ParseCase{u"-1e-400", -0.0},
                    ParseCase{u"2.4703282292062327e-324", 0},
                    ParseCase{u"4e-324", std::numeric_limits<double>::denorm_min()},
                    ParseCase{u"1e-320", 1e-320}, ParseCase{u"100000e-329", 0},
                    ParseCase{u"0.000001e-320", 0},
                    ParseCase{u"1.7976931348623157e308", std::numeric_limits<double>::max()},
                    ParseCase{u"1e309", kNaN}, ParseCase{u"-1e309", kNaN},
                    // Long literals: the digits decide, not the written exponent.
                    ParseCase{u"1" + std::u16string(400, u'0') + u"e-800", 0},
                    ParseCase{u"1" + std::u16string(400, u'0') + u"e-10", kNaN},
                    ParseCase{u"0." + std::u16string(1000, u'0') + u"1e1000", 0.1},
                    ParseCase{u"1" + std::u16string(99, u'0'), 1e99},
                    ParseCase{u"1" + std::u16string(62, u'0') + u"k", 1e62 * 1e3},
                    ParseCase{u"1" + std::u16string(63, u'0') + u"k", 1e63 * 1e3},
                    ParseCase{u"1" + std::u16string(64, u'0') + u"k", 1e64 * 1e3}));

// Trimming, deleted commas and spaces, and where the suffix starts.
INSTANTIATE_TEST_SUITE_P(Layout, ParseTest,
                         testing::Values(ParseCase{u"\t12\r\n", 12}, ParseCase{u"1 2", 12},
                                         ParseCase{u"1,,0 0,0", 1000}, ParseCase{u",,,", kNaN},
                                         ParseCase{u" , ", kNaN}, ParseCase{u"1\t2", 1},
                                         ParseCase{u"1\t,k", 1000}, ParseCase{u"1\t,", 1},
                                         ParseCase{u"1 k \t", 1000}, ParseCase{u"\u30001", kNaN},
                                         ParseCase{u"1\u3000k", 1}, ParseCase{u"-2.2k", -2200},
                                         ParseCase{u"1e300k", 1e300 * 1e3},
                                         ParseCase{u"-1e300T", kNaN}, ParseCase{u"1e308k", kNaN},
                                         ParseCase{u"1e-300p", 1e-300 / 1e12}));

// Against std::from_chars on many literals of the shapes people type and a few more: up to 20
// digits with the full stop anywhere, and an exponent that carries the value in and out of the
// range where integer digits and an exact power of ten give the result directly.
TEST(ParseEngValue, ReadsLiteralsAsStdFromChars) {
  std::mt19937_64 random(7243);
  std::uniform_int_distribution<int> length(1, 20);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int trial = 0; trial < 100000; ++trial) {
    std::string literal = trial % 2 == 0 ? "" : "-";
    const int n = length(random);
    const int point = std::uniform_int_distribution<int>(0, n)(random);
    for (int i = 0; i < n; ++i) {
      if (i == point) literal += '.';
      literal += static_cast<char>('0' + digit(random));
    }
    if (trial % 3 != 0) {
      literal += 'e';
      literal += std::to_string(exponent(random));
    }
    double expected = 0;
    const auto result = std::from_chars(literal.data(), literal.data() + literal.size(), expected);
    ASSERT_EQ(result.ec, std::errc()) << literal;
    ASSERT_TRUE(SameDouble(ParseEngValue(std::u16string(literal.begin(), literal.end())), expected))
        << literal;
  }
}

// Every prefix letter, in both scripts: the small ones divide by a power of ten, the large ones
// multiply. 6.8 and 3.6 between them tell a division from a multiplication by the reciprocal for
// each of the four small prefixes.
TEST(ParseEngValue, EveryPrefixLetterScalesByDivisionOrMultiplication) {
  struct Letter {
    char16_t letter;
    int power;
  };
  const Letter letters[] = {
      {u'p', -12},     {u'P', -12},     {u'\uFF50', -12}, {u'\uFF30', -12}, {u'n', -9},
      {u'N', -9},      {u'\uFF4E', -9}, {u'\uFF2E', -9},  {u'u', -6},       {u'U', -6},
      {u'\uFF55', -6}, {u'\uFF35', -6}, {u'\u03BC', -6},  {u'm', -3},       {u'\uFF4D', -3},
      {u'k', 3},       {u'K', 3},       {u'\uFF4B', 3},   {u'\uFF2B', 3},   {u'M', 6},
      {u'\uFF2D', 6},  {u'g', 9},       {u'G', 9},        {u'\uFF47', 9},   {u'\uFF27', 9},
      {u't', 12},      {u'T', 12},      {u'\uFF54', 12},  {u'\uFF34', 12},
  };
  for (const Letter& l : letters) {
    const double power = std::pow(10.0, std::abs(l.power));
    for (const auto& [text, value] : {std::pair{u"6.8", 6.8}, std::pair{u"3.6", 3.6}}) {
      const std::u16string typed = std::u16string(text) + l.letter;
      const double expected = l.power < 0 ? value / power : value * power;
      EXPECT_TRUE(SameDouble(ParseEngValue(typed), expected)) << Show(typed);
    }
  }
  // Not prefixes: the micro sign, other letters, a full-width digit, full-width E and e.
  for (char16_t c : {u'\u00B5', u'x', u'\uFF11', u'\uFF25', u'\uFF45'}) {
    EXPECT_EQ(ParseEngValue(std::u16string(u"6.8") + c), 6.8) << Show(std::u16string(1, c));
  }
}

// Values within the prefixes read as the fixed-width text does, without its padding; values
// beyond them take a power of ten in steps of three instead of hundreds of digits, and read back.
TEST(EngValueText, PrefixesWithinAndPowersOfTenBeyond) {
  struct Case {
    double value;
    const char16_t* text;
  };
  const Case cases[] = {
      {4700, u"4.700k"},
      {-3.0103, u"-3.010"},
      {0, u"0.000"},
      {999e12, u"999.000T"},
      {1e-12, u"1.000p"},
      {1e15, u"1.000e15"},
      {1e300, u"1.000e300"},
      {-2.2e20, u"-220.000e18"},
      {4.7e-15, u"4.700e-15"},
      {999.9999e15, u"1.000e18"},
      {4.9406564584124654e-324, u"4.941e-324"},
      {std::numeric_limits<double>::max(), u"179.769e306"},
  };
  for (const Case& c : cases) {
    const std::u16string text = EngValueText(c.value, 3);
    EXPECT_EQ(text, std::u16string(c.text)) << c.value;
    EXPECT_LT(text.size(), 13u);
    if (c.value != 0) {
      EXPECT_NEAR(ParseEngValue(text) / c.value, 1, 1e-3) << c.value;
    }
  }
  EXPECT_EQ(EngValueText(std::nan(""), 3), u"nan");
  EXPECT_EQ(EngValueText(-std::numeric_limits<double>::infinity(), 3), u"-inf");
}

// A locale whose decimal separator is a comma, as Qt would install from the environment.
class CommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8",
                             "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr &&
          std::localeconv()->decimal_point == std::string_view(",")) {
        std::locale::global(std::locale(name));
        return;
      }
    }
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  void TearDown() override {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
  }
};

TEST_F(CommaLocale, ChangesNothing) {
  EXPECT_EQ(ParseEngValue(u"1.5"), 1.5);
  EXPECT_EQ(ParseEngValue(u"1,5"), 15);
  EXPECT_EQ(ParseEngValue(u"10,000k"), 10000000);
  EXPECT_EQ(ParseEngValue(u"2.2u"), 2.2 / 1e6);
  EXPECT_EQ(FormatEngValue(2.0625, 8, 3), u"  2.063");
  EXPECT_EQ(FormatEngValue(15915.4943, 8, 3), u" 15.915k");
  EXPECT_EQ(FormatFixedWidth(-1234567.25, 0, 1), u"-1234567.3");
}

// ---------------------------------------------------------------------------------------------
// Writing

struct FormatCase {
  double value;
  std::u16string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value; }

class FormatEngTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatEngTest, Width8Decimals3) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Show(FormatEngValue(c.value, 8, 3)), Show(c.expected)) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FormatEngTest,
    testing::Values(FormatCase{0, u"  0.000"}, FormatCase{1, u"  1.000"},
                    FormatCase{2.0625, u"  2.063"}, FormatCase{1000, u"  1.000k"},
                    FormatCase{100000, u"100.000k"}, FormatCase{15915.4943, u" 15.915k"},
                    FormatCase{123456.789, u"123.457k"}, FormatCase{-2200, u" -2.200k"},
                    FormatCase{0.5, u"500.000m"}, FormatCase{0.001, u"  1.000m"},
                    FormatCase{2.2e-6, u"  2.200u"}, FormatCase{4.7e-9, u"  4.700n"},
                    FormatCase{33e-12, u" 33.000p"}, FormatCase{1e-13, u"  0.100p"},
                    FormatCase{1e-15, u"  0.001p"}, FormatCase{1e12, u"  1.000T"},
                    FormatCase{1.5e15, u"1500.000T"}, FormatCase{999.9996, u"1000.000"},
                    FormatCase{999999.9996, u"1000.000k"}, FormatCase{kNaN, u" ***** p"}));

INSTANTIATE_TEST_SUITE_P(
    Bounds, FormatEngTest,
    testing::Values(
        // Each bound belongs to the higher prefix; just below it stays with the lower one.
        FormatCase{1e-9, u"  1.000n"}, FormatCase{1e-6, u"  1.000u"}, FormatCase{1e6, u"  1.000M"},
        FormatCase{1e9, u"  1.000G"}, FormatCase{std::nextafter(1000.0, 0.0), u"1000.000"},
        FormatCase{std::nextafter(1e-12, 0.0), u"  1.000p"}, FormatCase{1e-18, u"  0.000p"},
        FormatCase{1e15, u"1000.000T"}, FormatCase{1e20, u"100000000.000T"},
        // No minus sign on a text that shows only zeros, nor on negative zero.
        FormatCase{-1e-16, u"  0.000p"}, FormatCase{-0.0, u"  0.000"},
        FormatCase{-2.0625, u" -2.063"}, FormatCase{-999.9996e3, u"-1000.000k"},
        FormatCase{std::numeric_limits<double>::denorm_min(), u"  0.000p"}));

struct FixedCase {
  double value;
  int width;
  int decimals;
  std::u16string expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
  *os << c.value << " width " << c.width << " decimals " << c.decimals;
}

class FixedWidthTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedWidthTest, WritesTheExpectedText) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(Show(FormatFixedWidth(c.value, c.width, c.decimals)), Show(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Halves, FixedWidthTest,
    testing::Values(
        // Exact binary halves go away from zero, where std::to_chars would go to even.
        FixedCase{2.0625, 0, 3, u"2.063"}, FixedCase{-2.0625, 0, 3, u"-2.063"},
        FixedCase{0.0625, 0, 3, u"0.063"}, FixedCase{0.125, 0, 2, u"0.13"},
        FixedCase{0.5, 0, 0, u"1"}, FixedCase{-0.5, 0, 0, u"-1"}, FixedCase{2.5, 0, 0, u"3"},
        FixedCase{1.5, 0, 0, u"2"}, FixedCase{9.5367431640625e-7, 0, 19, u"0.0000009536743164063"},
        FixedCase{4503599627370495.5, 0, 0, u"4503599627370496"},
        // Halves whose last bit is worth more than a unit of the last place shown.
        FixedCase{286759124674829.875, 0, 2, u"286759124674829.88"},
        FixedCase{-286759124674829.875, 0, 2, u"-286759124674829.88"},
        FixedCase{1999999999999999.5, 0, 0, u"2000000000000000"}, FixedCase{99.5, 0, 0, u"100"},
        FixedCase{-0.96875, 0, 4, u"-0.9688"},
        // Only exact halves: the neighbours of 2.0625 go their own way, and a decimal half that
        // is not a binary one (1.0005 is stored a little below it) rounds down.
        FixedCase{std::nextafter(2.0625, 0.0), 0, 3, u"2.062"},
        FixedCase{std::nextafter(2.0625, 3.0), 0, 3, u"2.063"}, FixedCase{1.0005, 0, 3, u"1.000"},
        FixedCase{2.675, 0, 2, u"2.67"}, FixedCase{-0.0004, 0, 3, u"0.000"},
        FixedCase{-0.0005, 0, 3, u"-0.001"}));

INSTANTIATE_TEST_SUITE_P(
    Layout, FixedWidthTest,
    testing::Values(
        FixedCase{kNaN, 8, 3, u" ****** "}, FixedCase{kNaN, 3, 3, u" * "},
        FixedCase{kNaN, 2, 3, u"  "}, FixedCase{kNaN, 1, 3, u"  "}, FixedCase{kNaN, 0, 3, u"  "},
        FixedCase{kNaN, -5, 3, u"  "}, FixedCase{kNaN, std::numeric_limits<int>::min(), 3, u"  "},
        FixedCase{1.5, 10, 2, u"      1.50"}, FixedCase{123456.789, 3, 3, u"123456.789"},
        FixedCase{-0.0, 5, 1, u"  0.0"}, FixedCase{2.5, 6, -1, u"     3"},
        FixedCase{1267650600228229401496703205376.0, 0, 3, u"1267650600228229401496703205376.000"},
        FixedCase{0.1, 0, 30, u"0.100000000000000005551115123126"},
        FixedCase{0.5, 0, 500, u"0.5" + std::u16string(499, u'0')}));

// Against std::to_chars on many values, across the integer path for up to three places and the
// general one beyond: the same digits except that exact halves go away from zero and a text of
// zeros has no minus sign.
TEST(FormatFixedWidth, AgreesWithToCharsExceptOnExactHalves) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> logMagnitude(-10, 17);
  std::uniform_int_distribution<std::int64_t> odd(0, std::int64_t{1} << 40);
  for (int trial = 0; trial < 200000; ++trial) {
    const int decimals = trial % 6;
    double value = 0;
    if (trial % 3 == 0) {
      // An exact half at this many places: an odd multiple of 2^-(decimals + 1).
      value = std::ldexp(static_cast<double>(2 * odd(random) + 1), -(decimals + 1));
    } else {
      value = std::pow(10.0, logMagnitude(random));
    }
    if (trial % 2 == 1) value = -value;

    // The oracle moves a half one step away from zero in long double, whose step is at least
    // 2^11 times smaller; up to five places that is still less than a unit of the last place.
    const bool half = std::fmod(std::ldexp(std::fabs(value), decimals + 1), 2.0) == 1.0;
    long double shown = value;
    if (half) shown = std::nextafter(shown, value < 0 ? -INFINITY : INFINITY);
    char buf[400];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::fixed, decimals);
    std::string expected(buf, end.ptr);
    if (expected.find_first_of("123456789") == std::string::npos && expected[0] == '-') {
      expected.erase(0, 1);
    }
    ASSERT_EQ(Show(FormatFixedWidth(value, 0, decimals)), expected)
        << std::hexfloat << value << " with " << decimals << " places";
  }
}

}  // namespace
