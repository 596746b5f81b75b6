/*
 * Runs the response, step and netlist subcommands on a stage given by its parts. Each first goes
 * through ReadCurveStage, which reads the stage and the op-amp and requires exactly one transfer
 * factor. It hands the exit status back through its out-parameter when it gives nothing. Response
 * then prints figures as JSON or a frequency sweep as CSV, step prints the same figures or a step
 * response as CSV, and netlist prints the SPICE deck.
 */
#include "cli/response_command.h"

#include <cmath>
#include <optional>

#include "cli/exit_codes.h"
#include "cli/json_values.h"
#include "cli/sweep_options.h"
#include "cli/value_options.h"
#include "engine/circuits/stage_circuit.h"
#include "engine/response/response_csv.h"
#include "engine/response/response_figures.h"
#include "engine/response/response_spans.h"
#include "engine/response/spice_netlist.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"

namespace {

// A stage whose curves can be drawn, with its parts and op-amp.
struct CurveStage {
  StageInput Input;
  OpAmpModel OpAmp;
  // The stage's single transfer factor with its op-amp; every curve and figure here is computed
  // from it.
  StageTransfer Transfer;
};

// Reads the parts and the op-amp; reports what is wrong and gives the exit status instead.
std::optional<CurveStage> ReadCurveStage(const CurveOptions& o, const CommandStreams& io,
                                         int& status) {
  // On failure ReadAnalysedStage sets the status itself; only the op-amp and factor checks below
  // set it here.
  const auto input = ReadAnalysedStage(o.Type, o.Topology, o.Parts, io, status);
  if (!input) return std::nullopt;
  const auto opAmp = ReadOpAmpOption(o.Gbw, io);
  if (!opAmp) {
    status = kExitUsage;
    return std::nullopt;
  }
  // A second-order stage is one factor.
  const auto factors = StageFactors(*input->Circuit, input->Response, input->Parts, *opAmp);
  // No factors, or any count other than one, is reported as out of range, and the status comes
  // from ReportProblem.
  if (!factors || factors->size() != 1) {
    status = ReportProblem(io, ProblemId::OutOfRange);
    return std::nullopt;
  }
  status = kExitResult;
  return CurveStage{*input, *opAmp, factors->front()};
}

Json FiguresJson(const ResponseFigures& f, bool bandPass) {
  Json json = Json::object();
  json["stable"] = f.Stable;
  json["fo_hz"] = JsonNumber(f.FoHz);
  json["passband_db"] = JsonNumber(f.PassBandDb);
  json["cutoff_hz"] = JsonNumber(f.CutoffHz);
  // Lower and upper cutoffs are written only for a band-pass stage.
  if (bandPass) {
    json["lower_cutoff_hz"] = JsonNumber(f.LowerCutoffHz);
    json["upper_cutoff_hz"] = JsonNumber(f.UpperCutoffHz);
  }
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
  const StageInput& in = stage.Input;
  // A Sallen-Key stage keeps the engine's kind, form and parts layout; other topologies give
  // response, topology, inversion and parts in circuit order.
  if (in.Circuit->Topology() == "sk") {
    json["type"] = KindName(in.Kind);
    json["form"] = FormName(in.Form);
    json["parts"] = PartsJson(in.Parts);
  } else {
    json["type"] = ResponseName(in.Response);
    json["topology"] = in.Circuit->Topology();
    json["inverting"] = in.Inverting;
    json["parts"] = CircuitPartsJson(*in.Circuit, in.Response, in.Parts);
  }
  // An ideal op-amp shows as JSON null rather than a number.
  json["gbw"] = stage.OpAmp.IsIdeal() ? Json(nullptr) : JsonNumber(stage.OpAmp.GbwHz);
  json["figures"] =
      FiguresJson(CalcResponseFigures(stage.Transfer), in.Response == StageResponse::BandPass);
  // The warnings list is written but is always empty here.
  json["warnings"] = Json::array();
  io.Out << JsonLine(json);
}

}  // namespace

int RunResponseCommand(const CurveOptions& o, const CommandStreams& io) {
  int status = kExitUsage;
  const auto stage = ReadCurveStage(o, io, status);
  if (!stage) return status;
  // With --json the figures take the place of the sweep, and --from, --to and --points are not
  // read.
  if (o.Json) {
    WriteFiguresJson(*stage, io);
    return kExitResult;
  }
  const auto frequencies =
      ReadSweepFrequencies(o.From, o.To, o.Points, DefaultSweepSpan(stage->Transfer), io);
  if (!frequencies) return kExitUsage;
  // The flag tells WriteSweepCsv whether either end of the sweep was typed rather than taken from
  // DefaultSweepSpan.
  return WriteSweepCsv(SweepResponse(stage->Transfer, *frequencies),
                       !o.From.empty() || !o.To.empty(), io);
}

int RunStepCommand(const CurveOptions& o, const CommandStreams& io) {
  int status = kExitUsage;
  const auto stage = ReadCurveStage(o, io, status);
  if (!stage) return status;
  if (o.Json) {
    WriteFiguresJson(*stage, io);
    return kExitResult;
  }
  double until = DefaultStepSpanS(stage->Transfer);
  if (!o.Until.empty()) {
    const auto value = ReadPositiveOption(o.Until, "--until", io);
    if (!value) return kExitUsage;
    until = *value;
  }
  // A Points value of 0 (or below) falls back to kDefaultStepPoints.
  const int points = o.Points > 0 ? o.Points : kDefaultStepPoints;
  const std::vector<StepPoint> step = StepResponse(stage->Transfer, until, points);
  // A non-finite step on the default span is a problem of the stage; with a typed --until it is
  // reported as an input error on that option.
  if (!AllFinite(step)) {
    if (o.Until.empty()) return ReportProblem(io, ProblemId::OutOfRange);
    return InputError(io, "--until: この範囲では応答を数値で表せません");
  }
  io.Out << StepCsv(step);
  return kExitResult;
}

int RunNetlistCommand(const CurveOptions& o, const CommandStreams& io) {
  int status = kExitUsage;
  const auto stage = ReadCurveStage(o, io, status);
  if (!stage) return status;
  const auto netlist =
      stage->Input.Circuit->SpiceDeck(stage->Input.Response, stage->Input.Parts, stage->OpAmp);
  // A stage with no SPICE deck is reported as out of range.
  if (!netlist) return ReportProblem(io, ProblemId::OutOfRange);
  io.Out << *netlist;
  return kExitResult;
}
