#pragma once

#include <CLI/CLI.hpp>
#include <span>
#include <string_view>

#include "cli/aids_command.h"
#include "cli/analyse_command.h"
#include "cli/cascade_command.h"
#include "cli/command_support.h"
#include "cli/design_command.h"
#include "cli/response_command.h"

// The subcommands of corvane-cli, one table for the program, its help and its tests.

// The options of every subcommand; only the parsed one is read.
struct CommandOptions {
  DesignOptions Design;
  AnalyseOptions Analyse;
  CurveOptions Response;
  CurveOptions Step;
  CurveOptions Netlist;
  SearchOptions Search;
  ToleranceOptions Tolerance;
  SensitivityOptions Sensitivity;
  CascadeOptions Cascade;
  CascadeToleranceOptions CascadeTolerance;
};

struct Subcommand {
  std::string_view Name;
  std::string_view Description;
  void (*Add)(CLI::App& command, CommandOptions& options);
  int (*Run)(const CommandOptions& options, const CommandStreams& io);
};

std::span<const Subcommand> Subcommands();
