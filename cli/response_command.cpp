#include "cli/response_command.h"

#include <cmath>
#include <optional>

#include "cli/exit_codes.h"
#include "cli/json_values.h"
#include "cli/value_options.h"
#include "engine/response_csv.h"
#include "engine/response_figures.h"
#include "engine/spice_netlist.h"
#include "engine/stage_analysis.h"
#include "engine/stage_response.h"
#include "engine/step_response.h"

namespace {

void AddStageOptions(CLI::App& command, CurveOptions& o) {
  AddTypeOption(command, o.Type);
  AddPartOptions(command, o.Parts);
  command.add_option("--gbw", o.Gbw, "オペアンプの利得帯域幅積 [Hz] (省略時は理想オペアンプ)");
}

// A stage whose curves can be drawn, with its parts and op-amp.
struct CurveStage {
  StageInput Input;
  OpAmpModel OpAmp;
  StageTransfer Transfer;
};

// Reads the parts and the op-amp; reports what is wrong and gives the exit status instead.
std::optional<CurveStage> ReadCurveStage(const CurveOptions& o, const CommandStreams& io,
                                         int& status) {
  status = kExitUsage;
  const auto input = ReadStageInput(o.Type, o.Parts, io);
  if (!input) return std::nullopt;
  const auto opAmp = ReadOpAmpOption(o.Gbw, io);
  if (!opAmp) return std::nullopt;
  // The analysis's checks and messages first: missing parts, no valid stage.
  const AnalysisOutcome analysis = AnalyseStage(input->Kind, input->Form, input->Parts);
  if (analysis.Problem) {
    io.Err << "corvane-cli: " << ProblemText(*analysis.Problem) << '\n';
    status = ExitStatusFor(*analysis.Problem);
    return std::nullopt;
  }
  const auto transfer = StageTransferFromParts(input->Kind, input->Form, input->Parts, *opAmp);
  if (!transfer) {
    io.Err << "corvane-cli: " << ProblemText(ProblemId::OutOfRange) << '\n';
    status = kExitNoResult;
    return std::nullopt;
  }
  status = kExitResult;
  return CurveStage{*input, *opAmp, *transfer};
}

Json FiguresJson(const ResponseFigures& f) {
  Json json = Json::object();
  json["stable"] = f.Stable;
  json["fo_hz"] = JsonNumber(f.FoHz);
  json["passband_db"] = JsonNumber(f.PassBandDb);
  json["cutoff_hz"] = JsonNumber(f.CutoffHz);
  json["peak_hz"] = JsonNumber(f.PeakHz);
  json["peak_db"] = JsonNumber(f.PeakDb);
  json["peak_height_db"] = JsonNumber(f.PeakHeightDb);
  json["phase_at_fo_deg"] = JsonNumber(f.PhaseAtFoDeg);
  json["pole_fo_hz"] = JsonNumber(f.PoleFoHz);
  json["pole_q"] = JsonNumber(f.PoleQ);
  json["overshoot_percent"] = JsonNumber(f.OvershootPercent);
  json["settling_time_s"] = JsonNumber(f.SettlingTimeS);
  return json;
}

void WriteFiguresJson(const CurveStage& stage, const CommandStreams& io) {
  Json json = Json::object();
  json["type"] = KindName(stage.Input.Kind);
  json["form"] = FormName(stage.Input.Form);
  json["parts"] = PartsJson(stage.Input.Parts);
  json["gbw"] = stage.OpAmp.IsIdeal() ? Json(nullptr) : JsonNumber(stage.OpAmp.GbwHz);
  json["figures"] = FiguresJson(CalcResponseFigures(stage.Transfer));
  json["warnings"] = Json::array();
  io.Out << JsonLine(json);
}

}  // namespace

CLI::App* AddResponseCommand(CLI::App& app, CurveOptions& o) {
  CLI::App* command =
      app.add_subcommand("response", "周波数特性を CSV で出力します (振幅、位相、群遅延)");
  AddStageOptions(*command, o);
  command->add_option("--from", o.From, "開始周波数 [Hz] (既定 fo/100)");
  command->add_option("--to", o.To, "終了周波数 [Hz] (既定 100·fo)");
  command->add_option("--points", o.Points, "点数 (既定 201、対数間隔)")
      ->check(CLI::Range(1, 1000000));
  command->add_flag("--json", o.Json, "表の代わりに特性の数値を JSON で出力します");
  return command;
}

CLI::App* AddStepCommand(CLI::App& app, CurveOptions& o) {
  CLI::App* command = app.add_subcommand("step", "ステップ応答を CSV で出力します");
  AddStageOptions(*command, o);
  command->add_option("--until", o.Until, "終了時刻 [s] (既定 0.1 % に収まるまで)");
  command->add_option("--points", o.Points, "点数 (既定 1001、等間隔)")
      ->check(CLI::Range(1, 1000000));
  command->add_flag("--json", o.Json, "表の代わりに特性の数値を JSON で出力します");
  return command;
}

CLI::App* AddNetlistCommand(CLI::App& app, CurveOptions& o) {
  CLI::App* command = app.add_subcommand("netlist", "SPICE ネットリストを出力します");
  AddStageOptions(*command, o);
  return command;
}

int RunResponseCommand(const CurveOptions& o, const CommandStreams& io) {
  int status = kExitUsage;
  const auto stage = ReadCurveStage(o, io, status);
  if (!stage) return status;
  if (o.Json) {
    WriteFiguresJson(*stage, io);
    return kExitResult;
  }
  const double fo = stage->Transfer.NominalFoHz();
  double from = fo / 100;
  double to = fo * 100;
  if (!o.From.empty()) {
    const auto value = ReadPositiveOption(o.From, "--from", io);
    if (!value) return kExitUsage;
    from = *value;
  }
  if (!o.To.empty()) {
    const auto value = ReadPositiveOption(o.To, "--to", io);
    if (!value) return kExitUsage;
    to = *value;
  }
  if (!(from < to) && !(o.Points == 1 && from == to)) {
    return InputError(io, "--from は --to より小さくしてください");
  }
  const int points = o.Points > 0 ? o.Points : kDefaultSweepPoints;
  const std::vector<double> frequencies = LogSpacedFrequencies(from, to, points);
  io.Out << ResponseCsv(SweepResponse(stage->Transfer, frequencies));
  return kExitResult;
}

int RunStepCommand(const CurveOptions& o, const CommandStreams& io) {
  int status = kExitUsage;
  const auto stage = ReadCurveStage(o, io, status);
  if (!stage) return status;
  if (o.Json) {
    WriteFiguresJson(*stage, io);
    return kExitResult;
  }
  double until = DefaultStepDurationS(stage->Transfer);
  if (!o.Until.empty()) {
    const auto value = ReadPositiveOption(o.Until, "--until", io);
    if (!value) return kExitUsage;
    until = *value;
  } else if (std::isnan(until)) {
    // An unstable stage never settles: show twenty periods of its fo.
    until = 20 / stage->Transfer.NominalFoHz();
  }
  const int points = o.Points > 0 ? o.Points : kDefaultStepPoints;
  io.Out << StepCsv(StepResponse(stage->Transfer, until, points));
  return kExitResult;
}

int RunNetlistCommand(const CurveOptions& o, const CommandStreams& io) {
  int status = kExitUsage;
  const auto stage = ReadCurveStage(o, io, status);
  if (!stage) return status;
  const auto netlist =
      SpiceNetlist(stage->Input.Kind, stage->Input.Form, stage->Input.Parts, stage->OpAmp);
  if (!netlist) {
    io.Err << "corvane-cli: " << ProblemText(ProblemId::OutOfRange) << '\n';
    return kExitNoResult;
  }
  io.Out << *netlist;
  return kExitResult;
}
