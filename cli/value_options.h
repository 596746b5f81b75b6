#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The command line's values, read as the window reads its fields.

// UTF-8 text of the command line as the UTF-16 text the engine reads (an invalid byte becomes
// U+FFFD, which no number contains).
std::u16string Utf8ToUtf16(std::string_view text);
// UTF-16 text of the engine as UTF-8 for the terminal.
std::string Utf16ToUtf8(std::u16string_view text);

// An engineering value (1k, 4.7n, 1.2e-6, 10K); NaN when the text holds no number.
double ReadEngValue(std::string_view text);

// An E-series of the window's list: 3, 6, 12, 24, 48, 96, 192, and "inf" or "0" for no
// rounding (given as 0). Anything else is no series.
std::optional<std::int32_t> ReadESeriesChoice(std::string_view text);
