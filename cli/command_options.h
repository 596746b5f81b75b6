#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/aids_command.h"
#include "cli/analyse_command.h"
#include "cli/cascade_command.h"
#include "cli/command_support.h"
#include "cli/design_command.h"
#include "cli/response_command.h"

// The options of each subcommand for the parser: each Add… function adds them to the subcommand
// and binds them to the given options, which must outlive the parse. The only part of the
// program besides the subcommand table and main that needs the parser's header.

// --gbw, worded alike wherever a subcommand takes an op-amp.
void AddGbwOption(CLI::App& command, std::string& gbw);
// --json, worded alike in every subcommand.
void AddJsonFlag(CLI::App& command, bool& json);
// --type lpf|hpf.
void AddTypeOption(CLI::App& command, std::string& type);
// --type lpf|hpf|bpf and --topology sk|mfb of a stage's commands.
void AddStageTypeOptions(CLI::App& command, std::string& type, std::string& topology);
// --r1 … --c2, --r3, --r4, and --c3 for the commands that take a multiple-feedback stage.
void AddPartOptions(CLI::App& command, PartTexts& texts, bool withC3);

// The request's options (--type --topology --fo --q --h --z --er --ec --equal), worded alike in
// design and search.
void AddRequestOptions(CLI::App& command, DesignOptions& options, SeriesChoice series);

void AddDesignOptions(CLI::App& command, DesignOptions& options);
void AddAnalyseOptions(CLI::App& command, AnalyseOptions& options);
void AddResponseOptions(CLI::App& command, CurveOptions& options);
void AddStepOptions(CLI::App& command, CurveOptions& options);
void AddNetlistOptions(CLI::App& command, CurveOptions& options);
void AddSearchOptions(CLI::App& command, SearchOptions& options);
void AddToleranceOptions(CLI::App& command, ToleranceOptions& options);
void AddSensitivityOptions(CLI::App& command, SensitivityOptions& options);
void AddCascadeOptions(CLI::App& command, CascadeOptions& options);
void AddCascadeToleranceOptions(CLI::App& command, CascadeToleranceOptions& options);
