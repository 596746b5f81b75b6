#include "cli/analyse_command.h"

#include "cli/exit_codes.h"
#include "cli/json_values.h"
#include "cli/stage_text.h"
#include "engine/stage_analysis.h"

CLI::App* AddAnalyseCommand(CLI::App& app, AnalyseOptions& o) {
  CLI::App* command = app.add_subcommand("analyse", "部品から fo, Q, H を求めます");
  AddTypeOption(*command, o.Type);
  AddPartOptions(*command, o.Parts);
  command->add_flag("--json", o.Json, "結果を JSON で出力します");
  return command;
}

int RunAnalyseCommand(const AnalyseOptions& o, const CommandStreams& io) {
  const auto input = ReadStageInput(o.Type, o.Parts, io);
  if (!input) return kExitUsage;
  const AnalysisOutcome outcome = AnalyseStage(input->Kind, input->Form, input->Parts);
  if (outcome.Problem) {
    io.Err << "corvane-cli: " << ProblemText(*outcome.Problem) << '\n';
    return ExitStatusFor(*outcome.Problem);
  }
  if (o.Json) {
    Json json = Json::object();
    json["type"] = KindName(input->Kind);
    json["form"] = FormName(input->Form);
    json["parts"] = PartsJson(input->Parts);
    json["result"] = TransferJson(outcome.Result);
    json["warnings"] = Json::array();
    io.Out << JsonLine(json);
  } else {
    io.Out << StageTitle(input->Kind, input->Form) << "\n\n"
           << PartsTable(input->Parts, nullptr) << '\n'
           << TransferTable(nullptr, outcome.Result, true);
  }
  return kExitResult;
}
