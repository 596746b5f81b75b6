#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_support.h"

// corvane-cli design: the design command of the window from a shell.
struct DesignOptions {
  std::string Type;
  std::string Topology = "sk";
  std::string Fo = "1k";  // the window's starting texts
  std::string Q = "1.0";
  std::string H = "1.0";
  std::string Z = "10K";
  std::string ESeriesR = "24";
  std::string ESeriesC = "12";
  bool Equal = false;
  bool Json = false;
};

// Whether a series option may also be "inf"/"0" (no rounding).
enum class SeriesChoice { RoundedOnly, RoundedOrNone };

// The series an option takes, as its help and its error message list them.
std::string SeriesList(SeriesChoice series);

// --er/--ec read as ReadESeriesChoice reads them; nullopt (reported) for no allowed series.
std::optional<std::int32_t> ReadSeriesOption(const std::string& text, std::string_view option,
                                             SeriesChoice series, const CommandStreams& io);

// Runs a parsed design command; gives the exit status.
int RunDesignCommand(const DesignOptions& options, const CommandStreams& io);
