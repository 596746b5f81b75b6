#pragma once

#include <string>
#include <string_view>

// Numbers as the windows and the printed reports show them to people (UTF-8). Digits are
// written without the C library's locale: the full stop is always the decimal separator. An
// exact half of the last place rounds away from zero (0.125 with two places is 0.13).

// Fixed-point text with `decimals` places ("0.274", "-3.01", "12345.00"). A text of zeros has
// no sign ("0.00" for -0.001). NaN and the infinities as "nan", "inf", "-inf".
std::string DecimalText(double value, int decimals);

// `digits` significant digits (at least 1) without trailing zeros: "0.7071", "2.5", "1235";
// with an exponent of at least two digits when the rounded value is below 1e-4 or has more
// integer digits than `digits` ("1.235e+04", "1e-05"). Negative zero as "0"; NaN and the
// infinities as "nan", "inf", "-inf".
std::string SignificantText(double value, int digits);

// The text for a figure that has no number: an em dash.
inline constexpr std::string_view kNoFigureText = "\u2014";

// Engineering text with `decimals` places and an SI prefix from p to T, micro written as
// \u00B5 ("4.700k", "1.210\u00B5", "-3.010"). A value whose digits round up to 1000 takes the
// next prefix ("1.000n" for 999.9999p). Beyond the prefixes a mantissa from 1 to below 1000 and
// a power of ten that is a multiple of three ("1.000e15", "4.700e-15"). Zero as "0.000"; NaN and
// the infinities as "nan", "inf", "-inf".
std::string EngText(double value, int decimals);

// EngText with three decimals, then the unit ("1.000kHz", "4.700k\u03A9", "929.060\u00B5s");
// kNoFigureText for NaN and the infinities.
std::string EngFigureText(double value, std::string_view unit);

// A plain number with `decimals` places, then the unit: for Q, gains and levels in dB, which
// read best without a prefix ("0.684", "0.102dB"); kNoFigureText for NaN and the infinities.
std::string FixedFigureText(double value, int decimals, std::string_view unit);

// A plain number of four significant digits ("0.7071", "2.198"); kNoFigureText for NaN and the
// infinities.
std::string PlainFigureText(double value);

// The deviation of a result from its target in percent, with its sign and two places ("+0.12%",
// "-4.43%"; "0.00%", without a sign, for any deviation that rounds to zero); kNoFigureText when
// either is no finite number or the target is zero.
std::string DeviationPercentText(double result, double target);
