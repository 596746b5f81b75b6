#include "common/eng_value.h"

#include <cmath>

// Placeholder until the real routines land.
double ParseEngValue(std::u16string_view) { return std::nan(""); }
std::u16string FormatEngValue(double, std::int32_t, std::int32_t) { return {}; }
std::u16string FormatFixedWidth(double, std::int32_t, std::int32_t) { return {}; }
