#pragma once

#include <string>

#include "cli/command_support.h"

// corvane-cli analyse: fo, Q and H of a stage from its parts.
struct AnalyseOptions {
  std::string Type;
  std::string Topology = "sk";
  PartTexts Parts;
  bool Json = false;
};

int RunAnalyseCommand(const AnalyseOptions& options, const CommandStreams& io);
