#pragma once

#include <string>

#include "cli/command_support.h"

// corvane-cli response, step and netlist: the curves of a stage from its parts, and its SPICE
// netlist.
struct CurveOptions {
  std::string Type;
  std::string Topology = "sk";
  PartTexts Parts;
  std::string Gbw;  // empty: an ideal op-amp
  std::string From, To, Until;
  int Points = 0;  // 0: the default count
  bool Json = false;
};

int RunResponseCommand(const CurveOptions& options, const CommandStreams& io);
int RunStepCommand(const CurveOptions& options, const CommandStreams& io);
int RunNetlistCommand(const CurveOptions& options, const CommandStreams& io);
