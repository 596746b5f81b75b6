#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/command_support.h"
#include "cli/design_command.h"

// corvane-cli search, tolerance and sensitivity: the design aids from a shell.

struct SearchOptions {
  DesignOptions Design;  // the design command's arguments
  int Top = 10;
  std::string RMin, RMax, CMin, CMax;
};

struct ToleranceOptions {
  std::string Type;
  std::string Topology = "sk";
  PartTexts Parts;
  std::string RTolerance = "1%";
  std::string CTolerance = "5%";
  std::string Samples = "10000";
  std::string Seed = "5489";
  std::string Gbw;
  bool Json = false;
};

struct SensitivityOptions {
  std::string Type;
  std::string Topology = "sk";
  PartTexts Parts;
  bool Json = false;
};

int RunSearchCommand(const SearchOptions& options, const CommandStreams& io);
int RunToleranceCommand(const ToleranceOptions& options, const CommandStreams& io);
int RunSensitivityCommand(const SensitivityOptions& options, const CommandStreams& io);

// A tolerance as "1%" or as the fraction "0.01"; NaN when it is neither, or not in [0, 1).
double ReadTolerance(std::string_view text);

// --rtol, --ctol, --samples and --seed of a Monte Carlo spread, read alike by every subcommand
// that runs one.
struct SpreadOptionValues {
  double RTolerance = 0;
  double CTolerance = 0;
  std::int32_t Samples = 0;
  std::uint64_t Seed = 0;
};
// Nothing (reported as an input error naming the option) when one of them cannot be read.
std::optional<SpreadOptionValues> ReadSpreadOptions(const std::string& rtol,
                                                    const std::string& ctol,
                                                    const std::string& samples,
                                                    const std::string& seed,
                                                    const CommandStreams& io);

// The values put into a spread's request (of one stage or of a cascade).
template <typename SpreadRequest>
void SetSpreadOptions(SpreadRequest& request, const SpreadOptionValues& values) {
  request.RTolerance = values.RTolerance;
  request.CTolerance = values.CTolerance;
  request.Samples = values.Samples;
  request.Seed = values.Seed;
}
