/*
 * Prepares the output streams and the floating-point mask, then builds one CLI11 subcommand per
 * entry of Subcommands(), all filling one shared CommandOptions. The arguments are read as UTF-8
 * and parsed, and the one subcommand that was parsed runs under RunGuarded. A parse error, or an
 * option that took another option's name as its value, ends with kExitUsage before any subcommand
 * runs.
 */
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "cli/exit_codes.h"
#include "cli/parse_messages.h"
#include "cli/program_environment.h"
#include "cli/subcommands.h"
#include "engine/numeric/fp_exceptions.h"

// corvane-cli: the filter engine from a shell, one subcommand per job.
int main(int argc, char** argv) {
  UseUtf8ByteStreams();
  // Invalid operation, division by zero and overflow raise, as in the window.
  SetFloatingPointExceptionMask();

  CLI::App app("Sallen-Key 2次フィルタの設計と解析", "corvane-cli");
  app.set_help_flag("-h,--help", "このヘルプを表示します");
  app.set_version_flag("--version", VersionLine(), "版を表示します");
  app.failure_message(ParseErrorMessage);
  // Exactly one subcommand must be given, so the loop at the end finds the single one that was
  // parsed.
  app.require_subcommand(1);

  CommandOptions options;
  std::vector<std::pair<CLI::App*, const Subcommand*>> commands;
  for (const Subcommand& subcommand : Subcommands()) {
    CLI::App* command =
        app.add_subcommand(std::string(subcommand.Name), std::string(subcommand.Description));
    subcommand.Add(*command, options);
    commands.emplace_back(command, &subcommand);
  }

  std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<char*> utf8Argv;
  // utf8Argv points into the strings of `arguments`, which must stay alive and unchanged until
  // parse returns.
  for (std::string& argument : arguments) utf8Argv.push_back(argument.data());

  try {
    app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
  } catch (const CLI::Success& done) {
    return app.exit(done);  // --help, --version
  } catch (const CLI::ParseError& error) {
    app.exit(error);
    return kExitUsage;
  }
  // CLI11 accepts `--fc --order 4` as a value, so this check can only run after a parse that
  // succeeded.
  if (const auto message = ValueProblemMessage(&app)) {
    std::cerr << *message;
    return kExitUsage;
  }

  const CommandStreams io{std::cout, std::cerr};
  return RunGuarded(
      [&] {
        for (const auto& [command, subcommand] : commands) {
          if (command->parsed()) return subcommand->Run(options, io);
        }
        // Reached only if no subcommand reports itself parsed.
        return kExitUsage;
      },
      io);
}
