#pragma once

#include <string>
#include <string_view>

// Numbers as the windows and the printed reports show them to people (UTF-8). Digits are
// written without the C library's locale: the full stop is always the decimal separator. An
// exact half of the last place rounds away from zero (0.125 with two places is 0.13).

// Fixed-point text with `decimals` places ("0.274", "-3.01", "12345.00"). A negative value that
// rounds to zero keeps its sign ("-0.00"); negative zero has none. NaN and the infinities as
// "nan", "inf", "-inf".
std::string DecimalText(double value, int decimals);

// `digits` significant digits (at least 1) without trailing zeros: "0.7071", "2.5", "1235";
// with an exponent of at least two digits when the rounded value is below 1e-4 or has more
// integer digits than `digits` ("1.235e+04", "1e-05"). Negative zero as "0"; NaN and the
// infinities as "nan", "inf", "-inf".
std::string SignificantText(double value, int digits);

// The text for a figure that has no number: an em dash.
inline constexpr std::string_view kNoFigureText = "\u2014";

// Engineering text with three decimals and an SI prefix, then the unit ("1.000kHz",
// "-3.010dB", "4.700k\u03A9"); kNoFigureText for NaN and the infinities.
std::string EngFigureText(double value, std::string_view unit);

// A plain number of four significant digits ("0.7071", "2.198"); kNoFigureText for NaN and the
// infinities.
std::string PlainFigureText(double value);

// The deviation of a result from its target in percent, with its sign and two places ("+0.12%",
// "-4.43%", "+0.00%"); kNoFigureText when either is no finite number or the target is zero.
std::string DeviationPercentText(double result, double target);
