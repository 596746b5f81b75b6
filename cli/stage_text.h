#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/stage/filter_types.h"

// The command line's text answers: short aligned tables with units.

// The columns a UTF-8 text takes in a terminal: two for East Asian wide characters (kana,
// kanji, full-width forms), one for every other character.
std::size_t DisplayWidth(std::string_view text);

// The text padded with blanks to width terminal columns (not bytes or characters); a longer
// text stays as it is.
std::string PadRight(std::string text, std::size_t width);

// The line without its trailing blanks, ended with a line feed.
std::string TrimmedLine(std::string line);

// A value as engineering text (three decimals, a prefix that the rounded digits reach, micro as
// \u00B5), the number right-aligned in seven columns, with its unit; "-" for no value.
std::string ValueText(double value, std::string_view unit);

// A plain number (Q, a gain, a level) with three decimals, right-aligned as ValueText's number,
// with its unit; "-" for no value.
std::string PlainText(double value, std::string_view unit);

// A value in a printf format (one double), "-" for no value; a text of zeros has no sign.
std::string FixedText(double value, const char* format);

// "LPF (ボルテージフォロワ)", "HPF (ゲイン R3/R4)", …
std::string StageTitle(FilterKind kind, StageForm form);

// The parts, one per line: name, value with unit, and the unrounded value when given.
std::string PartsTable(const StageParts& parts, const StageParts* unrounded);

// fo, Q and H: the request beside the result and the relative error, or the result alone.
std::string TransferTable(const TransferParameters* request, const TransferParameters& result,
                          bool withH);

// "許容差 R 1%、C 5%、試行 1000 回、乱数の種 5489", as the windows' spread pages say it.
std::string ToleranceLine(double rTolerance, double cTolerance, std::int32_t samples,
                          std::uint64_t seed);
