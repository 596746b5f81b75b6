#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Engineering value text: numbers with an SI prefix letter (4.7k, 10 n, 1.2e-6).
// Texts are UTF-16, as the window's strings are; the decimal separator is always the full stop.

// Reads a typed value; NaN when the text holds no number. Never throws.
double ParseEngValue(std::u16string_view text);

// Writes a value with an SI prefix, the number right-aligned in width - 1 characters.
std::u16string FormatEngValue(double value, std::int32_t width, std::int32_t decimals);

// Engineering text without padding ("4.700k", "-3.010"); a value beyond the prefixes (from
// 1000 T, or below 1 p) as a mantissa from 1 to below 1000 and a power of ten that is a
// multiple of three ("1.000e300", "4.700e-15"), so that no number is written out in hundreds of
// digits. Reads back with ParseEngValue. NaN and infinities as "nan", "inf", "-inf".
std::u16string EngValueText(double value, std::int32_t decimals);

// Fixed-point text right-aligned in width characters (never cut); NaN shows as asterisks.
// Exact binary halves round away from zero; negative decimals count as 0.
std::u16string FormatFixedWidth(double value, std::int32_t width, std::int32_t decimals);
