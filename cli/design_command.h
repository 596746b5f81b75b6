#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/command_support.h"

// corvane-cli design: the design command of the window from a shell.
struct DesignOptions {
  std::string Type;
  std::string Fo = "1k";  // the window's starting texts
  std::string Q = "1.0";
  std::string H = "1.0";
  std::string Z = "10K";
  std::string ESeriesR = "24";
  std::string ESeriesC = "12";
  bool Equal = false;
  bool Json = false;
};

// Adds the subcommand and its options; `options` must outlive the parse.
CLI::App* AddDesignCommand(CLI::App& app, DesignOptions& options);

// Runs a parsed design command; gives the exit status.
int RunDesignCommand(const DesignOptions& options, const CommandStreams& io);
