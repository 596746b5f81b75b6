#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/stage/filter_types.h"

// The command line's text answers: short aligned tables with units.

// The text padded with blanks to width characters (not bytes); a longer text stays as it is.
std::string PadRight(std::string text, std::size_t width);

// The line without its trailing blanks, ended with a line feed.
std::string TrimmedLine(std::string line);

// A value as the window writes it (eight characters, three decimals, prefix) with its unit;
// "-" for no value.
std::string ValueText(double value, std::string_view unit);

// A value in a printf format (one double), "-" for no value.
std::string FixedText(double value, const char* format);

// "low-pass follower", "high-pass gain stage", …
std::string StageTitle(FilterKind kind, StageForm form);

// The parts, one per line: name, value with unit, and the unrounded value when given.
std::string PartsTable(const StageParts& parts, const StageParts* unrounded);

// fo, Q and H: the request beside the result and the relative error, or the result alone.
std::string TransferTable(const TransferParameters* request, const TransferParameters& result,
                          bool withH);
