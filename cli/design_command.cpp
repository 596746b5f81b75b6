#include "cli/design_command.h"

#include "cli/exit_codes.h"
#include "cli/json_values.h"
#include "cli/stage_text.h"
#include "cli/value_options.h"
#include "engine/stage_design.h"

CLI::App* AddDesignCommand(CLI::App& app, DesignOptions& o) {
  CLI::App* command = app.add_subcommand("design", "fo, Q, H から部品を設計し E系列に丸めます");
  AddTypeOption(*command, o.Type);
  command->add_option("--fo", o.Fo, "fo [Hz] (既定 1k)");
  command->add_option("--q", o.Q, "Q (既定 1.0)");
  command->add_option("--h", o.H, "通過域の利得 H (既定 1.0、1 未満は 1)");
  command->add_option("--z", o.Z, "参照インピーダンス [Ω] (既定 10K)");
  command->add_option("--er", o.ESeriesR, "抵抗の E系列: 3 6 12 24 48 96 192 inf (既定 24)");
  command->add_option("--ec", o.ESeriesC, "コンデンサの E系列 (既定 12)");
  command->add_flag("--equal", o.Equal, "R1=R2, C1=C2 で設計します");
  command->add_flag("--json", o.Json, "結果を JSON で出力します");
  return command;
}

namespace {

Json RequestJson(const DesignRequest& r, double h) {
  Json request = Json::object();
  request["fo"] = JsonNumber(r.Fo);
  request["q"] = JsonNumber(r.Q);
  request["h"] = JsonNumber(h);
  request["z"] = JsonNumber(r.ReferenceZ);
  request["eseries_r"] = r.ESeriesR;
  request["eseries_c"] = r.ESeriesC;
  return request;
}

}  // namespace

int RunDesignCommand(const DesignOptions& o, const CommandStreams& io) {
  const auto seriesR = ReadESeriesChoice(o.ESeriesR);
  if (!seriesR)
    return InputError(io, "--er: E系列は 3, 6, 12, 24, 48, 96, 192, inf のいずれかです");
  const auto seriesC = ReadESeriesChoice(o.ESeriesC);
  if (!seriesC)
    return InputError(io, "--ec: E系列は 3, 6, 12, 24, 48, 96, 192, inf のいずれかです");

  DesignRequest request;
  request.Kind = KindFromName(o.Type);
  request.Fo = ReadEngValue(o.Fo);
  request.Q = ReadEngValue(o.Q);
  request.H = ReadEngValue(o.H);
  request.ReferenceZ = ReadEngValue(o.Z);
  request.ESeriesR = *seriesR;
  request.ESeriesC = *seriesC;
  request.EqualComponents = o.Equal;

  const DesignOutcome outcome = DesignStage(request);
  if (outcome.Problem) {
    io.Err << "corvane-cli: " << ProblemText(*outcome.Problem) << '\n';
    return ExitStatusFor(*outcome.Problem);
  }
  for (const ProblemId warning : outcome.Warnings) {
    io.Err << "corvane-cli: " << ProblemText(warning) << '\n';
  }

  const TransferParameters asked{request.Fo, request.Q,
                                 outcome.Form == StageForm::EqualComponents ? kNoValue : outcome.H};
  if (o.Json) {
    Json json = Json::object();
    json["type"] = KindName(request.Kind);
    json["form"] = FormName(outcome.Form);
    json["request"] = RequestJson(request, outcome.H);
    json["parts"] = PartsJson(outcome.Parts);
    json["parts_unrounded"] = PartsJson(outcome.Unrounded);
    json["result"] = TransferJson(outcome.Result);
    Json warnings = Json::array();
    for (const ProblemId warning : outcome.Warnings) {
      warnings.push_back(Utf16ToUtf8(ProblemMessage(warning)));
    }
    json["warnings"] = warnings;
    io.Out << JsonLine(json);
  } else {
    io.Out << StageTitle(request.Kind, outcome.Form) << "\n\n"
           << TransferTable(&asked, outcome.Result, true) << '\n'
           << PartsTable(outcome.Parts, &outcome.Unrounded);
  }
  return kExitResult;
}
