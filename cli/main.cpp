#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "cli/aids_command.h"
#include "cli/analyse_command.h"
#include "cli/command_support.h"
#include "cli/design_command.h"
#include "cli/exit_codes.h"
#include "cli/program_environment.h"
#include "cli/response_command.h"
#include "engine/fp_exceptions.h"

// corvane-cli: the filter engine from a shell, one subcommand per job.
int main(int argc, char** argv) {
  UseUtf8ByteStreams();
  // Invalid operation, division by zero and overflow raise, as in the window.
  SetFloatingPointExceptionMask();

  CLI::App app("Sallen-Key 2次フィルタの設計と解析", "corvane-cli");
  app.set_version_flag("--version", VersionLine());
  app.require_subcommand(1);

  DesignOptions design;
  AnalyseOptions analyse;
  CLI::App* designCommand = AddDesignCommand(app, design);
  CLI::App* analyseCommand = AddAnalyseCommand(app, analyse);
  CurveOptions response;
  CurveOptions step;
  CurveOptions netlist;
  CLI::App* responseCommand = AddResponseCommand(app, response);
  CLI::App* stepCommand = AddStepCommand(app, step);
  CLI::App* netlistCommand = AddNetlistCommand(app, netlist);
  SearchOptions search;
  ToleranceOptions tolerance;
  SensitivityOptions sensitivity;
  CLI::App* searchCommand = AddSearchCommand(app, search);
  CLI::App* toleranceCommand = AddToleranceCommand(app, tolerance);
  CLI::App* sensitivityCommand = AddSensitivityCommand(app, sensitivity);

  std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<char*> utf8Argv;
  for (std::string& argument : arguments) utf8Argv.push_back(argument.data());

  try {
    app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
  } catch (const CLI::Success& done) {
    return app.exit(done);  // --help, --version
  } catch (const CLI::ParseError& error) {
    app.exit(error);
    return kExitUsage;
  }

  const CommandStreams io{std::cout, std::cerr};
  return RunGuarded(
      [&] {
        if (designCommand->parsed()) return RunDesignCommand(design, io);
        if (analyseCommand->parsed()) return RunAnalyseCommand(analyse, io);
        if (responseCommand->parsed()) return RunResponseCommand(response, io);
        if (stepCommand->parsed()) return RunStepCommand(step, io);
        if (netlistCommand->parsed()) return RunNetlistCommand(netlist, io);
        if (searchCommand->parsed()) return RunSearchCommand(search, io);
        if (toleranceCommand->parsed()) return RunToleranceCommand(tolerance, io);
        if (sensitivityCommand->parsed()) return RunSensitivityCommand(sensitivity, io);
        return kExitUsage;
      },
      io);
}
