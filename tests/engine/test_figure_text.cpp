#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/numeric/figure_text.h"

// The texts the windows and the reports have always shown: halves of the last place away from
// zero, the exponent's switch-over points, signs of values that round to zero, and the dash for
// what is no number.

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct DecimalCase {
  double value;
  int decimals;
  const char* text;
};

TEST(DecimalText, RoundsHalvesAwayFromZeroAndWritesNoNegativeZero) {
  const DecimalCase cases[] = {
      {0.125, 2, "0.13"},      {0.375, 2, "0.38"},
      {2.5, 0, "3"},           {-2.5, 0, "-3"},
      {0.5, 0, "1"},           {3.0103, 2, "3.01"},
      {-3.0103, 2, "-3.01"},   {12345, 2, "12345.00"},
      {9.9995, 2, "10.00"},    {-0.001, 2, "0.00"},
      {-0.00004, 4, "0.0000"}, {-0.004999, 3, "-0.005"},
      {-0.0, 2, "0.00"},       {1e21, 0, "1000000000000000000000"},
      {kNaN, 2, "nan"},        {kInf, 3, "inf"},
      {-kInf, 3, "-inf"},
  };
  for (const DecimalCase& c : cases) {
    EXPECT_EQ(DecimalText(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

struct SignificantCase {
  double value;
  int digits;
  const char* text;
};

TEST(SignificantText, WritesDigitsWithoutTrailingZerosAndAnExponentOutsideTheirRange) {
  const SignificantCase cases[] = {
      // Plain decimals, trailing zeros dropped.
      {0.70710678, 4, "0.7071"},
      {2.5, 4, "2.5"},
      {1.0004999999999999, 4, "1"},
      {1234.5, 4, "1235"},
      {1000, 4, "1000"},
      {0.0001, 4, "0.0001"},
      {0.00012345, 4, "0.0001234"},
      {-0.001, 4, "-0.001"},
      {9.9994999999999994, 4, "9.999"},
      // Exact halves round up; a carry can move the value across a switch-over point.
      {12345, 4, "1.235e+04"},
      {0.125, 2, "0.13"},
      {99995, 4, "1e+05"},
      {0.0000999951, 4, "0.0001"},
      // The exponent form: below 1e-4, and from 10^digits; two exponent digits at least.
      {0.00009999, 4, "9.999e-05"},
      {1e-5, 4, "1e-05"},
      {1e6, 4, "1e+06"},
      {100, 2, "1e+02"},
      {1.5e-7, 4, "1.5e-07"},
      {5e-324, 4, "4.941e-324"},
      {1e300, 4, "1e+300"},
      // Zero of either sign, and no numbers.
      {0.0, 4, "0"},
      {-0.0, 4, "0"},
      {kNaN, 4, "nan"},
      {-kInf, 4, "-inf"},
  };
  for (const SignificantCase& c : cases) {
    EXPECT_EQ(SignificantText(c.value, c.digits), c.text) << c.value << " with " << c.digits;
  }
}

struct EngCase {
  double value;
  int decimals;
  const char* text;
};

TEST(EngText, TakesThePrefixTheRoundedDigitsReachAndWritesMicroAsMu) {
  const EngCase cases[] = {
      {4700, 3, "4.700k"},
      {-3.0103, 3, "-3.010"},
      {0, 3, "0.000"},
      {-0.0, 3, "0.000"},
      // Micro as the micro sign.
      {1.21e-6, 3, "1.210\u00B5"},
      {929.06e-6, 3, "929.060\u00B5"},
      {800e-6, 0, "800\u00B5"},
      // Digits that round up to 1000 take the next prefix, in every decade and of either sign.
      {999.9996e-12, 3, "1.000n"},
      {-999.9996e-12, 3, "-1.000n"},
      {999.99999999, 3, "1.000k"},
      {999.9994, 3, "999.999"},
      {0.9999996e-3, 3, "1.000m"},
      {999.96, 1, "1.0k"},
      {999.4, 0, "999"},
      {999.5, 0, "1k"},
      {999.9996e9, 3, "1.000T"},
      // At the ends of the prefixes: up into the power form, and up from it to pico.
      {999.9996e12, 3, "1.000e15"},
      {0.9999996e-12, 3, "1.000p"},
      {-0.9999996e-12, 3, "-1.000p"},
      {0.9994e-12, 3, "999.400e-15"},
      {4.7e-15, 3, "4.700e-15"},
      {1e300, 3, "1.000e300"},
      {-kInf, 3, "-inf"},
  };
  for (const EngCase& c : cases) {
    EXPECT_EQ(EngText(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

TEST(FigureTexts, ShowUnitsPercentagesAndADashForNoNumber) {
  EXPECT_EQ(EngFigureText(1000, "Hz"), "1.000kHz");
  EXPECT_EQ(EngFigureText(-3.0103, "dB"), "-3.010dB");
  EXPECT_EQ(EngFigureText(4.7e-9, "F"), "4.700nF");
  EXPECT_EQ(EngFigureText(kNaN, "Hz"), "\u2014");
  EXPECT_EQ(EngFigureText(kInf, "s"), "\u2014");
  EXPECT_EQ(EngFigureText(999.99999999, "Hz"), "1.000kHz");
  EXPECT_EQ(EngFigureText(0.99999999e-9, "F"), "1.000nF");
  EXPECT_EQ(EngFigureText(929.06e-6, "s"), "929.060\u00B5s");
  // Q, gains and levels as plain numbers, without a prefix and without a negative zero.
  EXPECT_EQ(FixedFigureText(0.683639, 3, ""), "0.684");
  EXPECT_EQ(FixedFigureText(0.102249, 3, "dB"), "0.102dB");
  EXPECT_EQ(FixedFigureText(-0.0001, 3, "dB"), "0.000dB");
  EXPECT_EQ(FixedFigureText(1234.5678, 3, ""), "1234.568");
  EXPECT_EQ(FixedFigureText(kNaN, 3, "dB"), "\u2014");
  EXPECT_EQ(PlainFigureText(0.54119610), "0.5412");
  EXPECT_EQ(PlainFigureText(kNaN), "\u2014");

  EXPECT_EQ(DeviationPercentText(1023.0867, 1000), "+2.31%");
  EXPECT_EQ(DeviationPercentText(0.6604, 0.691), "-4.43%");
  // A deviation that rounds to zero has no sign, either way.
  EXPECT_EQ(DeviationPercentText(1000, 1000), "0.00%");
  EXPECT_EQ(DeviationPercentText(0.99999999, 1), "0.00%");
  EXPECT_EQ(DeviationPercentText(1.00000001, 1), "0.00%");
  EXPECT_EQ(DeviationPercentText(1, 0), "\u2014");
  EXPECT_EQ(DeviationPercentText(kNaN, 1), "\u2014");
  EXPECT_EQ(DeviationPercentText(1, kNaN), "\u2014");
}

}  // namespace
