/*
 * Turns the design command's option texts into a designed stage and prints it, either as tables or
 * as one JSON line. RunDesignCommand reads both E-series options first. It then sends any topology
 * other than "sk", and any band-pass, to RunCircuitDesign, which designs through the chosen
 * StageCircuit; Sallen-Key low- and high-pass stages go through DesignStage instead. Both paths
 * stop with kExitUsage on an unreadable option and hand a design problem to their reporter for the
 * status. Warnings go to the error stream before the result, and kExitResult follows once
 * something is printed.
 */
#include "cli/design_command.h"

#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/json_values.h"
#include "cli/stage_text.h"
#include "cli/value_options.h"
#include "engine/calculator/stage_design.h"
#include "engine/circuits/stage_circuit.h"

std::string SeriesList(SeriesChoice series) {
  // Only RoundedOrNone adds "inf", the choice that leaves parts unrounded, so help and error texts
  // list exactly what that caller accepts.
  return series == SeriesChoice::RoundedOrNone ? "3, 6, 12, 24, 48, 96, 192, inf"
                                               : "3, 6, 12, 24, 48, 96, 192";
}

std::optional<std::int32_t> ReadSeriesOption(const std::string& text, std::string_view option,
                                             SeriesChoice series, const CommandStreams& io) {
  const auto choice = ReadESeriesChoice(text);
  // A choice of 0 stands for no rounding; it is refused only under RoundedOnly, and the message
  // then lists the series without "inf".
  if (!choice || (*choice == 0 && series == SeriesChoice::RoundedOnly)) {
    InputError(io, std::string(option) + ": E系列は " + SeriesList(series) + " のいずれかです");
    return std::nullopt;
  }
  return choice;
}

namespace {

// The gain is passed apart from the request because the Sallen-Key path reports outcome.H, the
// gain the design settled on, rather than request.H.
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

// A stage of a topology other than the main window's Sallen-Key, through its circuit.
int RunCircuitDesign(const DesignOptions& o, std::int32_t seriesR, std::int32_t seriesC,
                     const CommandStreams& io) {
  const StageResponse response = ResponseFromName(o.Type);
  // A null circuit means no circuit fits this topology and response; the command ends with
  // kExitUsage and writes nothing more here.
  const StageCircuit* circuit = ChooseStageCircuit(o.Topology, response, true, o.Equal, io);
  if (circuit == nullptr) return kExitUsage;
  const auto h = ReadGainOption(o.H, io);
  if (!h) return kExitUsage;
  const TransferParameters target{ReadEngValue(o.Fo), ReadEngValue(o.Q), *h};
  const double z = ReadEngValue(o.Z);
  // The JSON request later echoes d.Target, the target as the design returned it, while z and the
  // series echo what was read here.
  const CircuitDesign d = circuit->Design(response, target, {z, seriesR, seriesC});
  if (d.Problem) return ReportStageProblem(io, *d.Problem);
  std::vector<std::string> warnings;
  // Each engine warning is turned into text once, written to the error stream at once, and kept so
  // the JSON list carries the same words.
  for (const std::u16string_view warning : d.Warnings) {
    warnings.push_back(StageProblemText({warning, false}));
    InputError(io, warnings.back());
  }
  // WritePartRangeWarnings writes its own warnings and hands them back as text, so the JSON lists
  // them after the design warnings.
  for (const std::string& w : WritePartRangeWarnings(io, d.Parts)) warnings.push_back(w);
  if (o.Json) {
    Json json = Json::object();
    json["type"] = ResponseName(response);
    json["topology"] = circuit->Topology();
    json["inverting"] = d.Inverting;
    Json request = Json::object();
    request["fo"] = JsonNumber(d.Target.Fo);
    request["q"] = JsonNumber(d.Target.Q);
    request["h"] = JsonNumber(d.Target.H);
    request["z"] = JsonNumber(z);
    request["eseries_r"] = seriesR;
    request["eseries_c"] = seriesC;
    json["request"] = request;
    json["parts"] = CircuitPartsJson(*circuit, response, d.Parts);
    json["parts_unrounded"] = CircuitPartsJson(*circuit, response, d.Unrounded);
    json["result"] = TransferJson(d.Result);
    json["warnings"] = warnings;
    io.Out << JsonLine(json);
  } else {
    io.Out << circuit->Title(response) << "\n\n"
           << TransferTable(&d.Target, d.Result, true) << '\n'
           << PartsTable(d.Parts, &d.Unrounded);
  }
  return kExitResult;
}

}  // namespace

int RunDesignCommand(const DesignOptions& o, const CommandStreams& io) {
  const auto seriesR = ReadSeriesOption(o.ESeriesR, "--er", SeriesChoice::RoundedOrNone, io);
  if (!seriesR) return kExitUsage;
  const auto seriesC = ReadSeriesOption(o.ESeriesC, "--ec", SeriesChoice::RoundedOrNone, io);
  if (!seriesC) return kExitUsage;
  // Only Sallen-Key low- and high-pass take the DesignStage path; for example "--topology sk" with
  // type "bpf" still goes through the circuit path.
  if (o.Topology != "sk" || ResponseFromName(o.Type) == StageResponse::BandPass) {
    return RunCircuitDesign(o, *seriesR, *seriesC, io);
  }

  DesignRequest request;
  request.Kind = KindFromName(o.Type);
  request.Fo = ReadEngValue(o.Fo);
  request.Q = ReadEngValue(o.Q);
  const auto h = ReadGainOption(o.H, io);
  if (!h) return kExitUsage;
  request.H = *h;
  request.ReferenceZ = ReadEngValue(o.Z);
  request.ESeriesR = *seriesR;
  request.ESeriesC = *seriesC;
  request.EqualComponents = o.Equal;

  const DesignOutcome outcome = DesignStage(request);
  if (outcome.Problem) return ReportProblem(io, *outcome.Problem);
  // Warnings are written before any result, so on a terminal they show ahead of the table or the
  // JSON line.
  for (const ProblemId warning : outcome.Warnings) WriteProblem(io, warning);
  const std::vector<std::string> rangeWarnings = WritePartRangeWarnings(io, outcome.Parts);

  // In the equal-components form the asked row leaves its gain as kNoValue; otherwise it shows
  // outcome.H.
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
      // Problem messages are UTF-16 and are converted, so this list holds UTF-8 text like the
      // range warnings added after it.
      warnings.push_back(Utf16ToUtf8(ProblemMessage(warning)));
    }
    for (const std::string& warning : rangeWarnings) warnings.push_back(warning);
    json["warnings"] = warnings;
    io.Out << JsonLine(json);
  } else {
    io.Out << StageTitle(request.Kind, outcome.Form) << "\n\n"
           << TransferTable(&asked, outcome.Result, true) << '\n'
           << PartsTable(outcome.Parts, &outcome.Unrounded);
  }
  return kExitResult;
}
