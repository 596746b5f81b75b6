#pragma once

#include <string_view>

// A part tolerance as typed: "1%" (a percentage) or "0.01" (a fraction), the number read as any
// engineering value. NaN when it is neither, or not in [0, 1).
double ParseTolerance(std::u16string_view text);
