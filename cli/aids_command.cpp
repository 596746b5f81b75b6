/*
 * Runs three command-line commands over a single filter stage: the best-part-set search, the
 * tolerance spread and the sensitivities. Each reads its string options in a fixed order, stops at
 * the first bad one with kExitUsage or a reported problem, calls the engine, and writes either one
 * JSON line or a padded text table to io.Out. Sallen-Key stages use the kind-and-form engine
 * functions. Other topologies, and band-pass in the search, go through the StageCircuit interface,
 * with parallel helpers that name parts by the circuit's own list. The JSON answers echo the
 * request with its defaults filled in and end with an empty warnings array.
 */
#include "cli/aids_command.h"

#include <array>
#include <cmath>
#include <optional>

#include "cli/exit_codes.h"
#include "cli/json_values.h"
#include "cli/stage_text.h"
#include "cli/value_options.h"
#include "engine/aids/needed_gbw.h"
#include "engine/aids/part_search.h"
#include "engine/aids/sensitivity.h"
#include "engine/calculator/stage_design.h"
#include "engine/circuits/circuit_sensitivity.h"
#include "engine/circuits/stage_circuit.h"
#include "engine/tolerance/spread_inputs.h"
#include "engine/tolerance/tolerance_spread.h"
#include "engine/tolerance/tolerance_text.h"

namespace {

// A range bound given as engineering text; `fallback` when not given, nullopt (reported) when it
// is no positive value.
std::optional<double> ReadBound(const std::string& text, double fallback, const char* option,
                                const CommandStreams& io) {
  // Empty text means the option was not given. Any given text must read as a positive value.
  if (text.empty()) return fallback;
  return ReadPositiveOption(text, option, io);
}

Json RangeJson(const ValueRange& r) {
  Json json = Json::object();
  json["min"] = JsonNumber(r.Min);
  json["max"] = JsonNumber(r.Max);
  return json;
}

// The six values are always passed in R1, R2, R3, R4, C1, C2 order.
Json PartValuesJson(const PartSensitivities& s) {
  return PartsJson({s.R1, s.R2, s.R3, s.R4, s.C1, s.C2});
}

// The search of a stage of a topology other than the main window's Sallen-Key, through its
// circuit: the same options, answers and refusals, with the circuit's parts.
int RunCircuitSearch(const SearchOptions& o, std::int32_t seriesR, std::int32_t seriesC,
                     const CommandStreams& io) {
  const DesignOptions& d = o.Design;
  const StageResponse response = ResponseFromName(d.Type);
  // A null circuit means the topology and response pair cannot be used, and the command ends with
  // kExitUsage.
  const StageCircuit* circuit = ChooseStageCircuit(d.Topology, response, true, d.Equal, io);
  if (circuit == nullptr) return kExitUsage;
  const auto h = ReadGainOption(d.H, io);
  if (!h) return kExitUsage;
  CircuitSearchRequest request;
  // A NaN gain means --h was not given, and it defaults to 1. fo and Q are not checked here;
  // CheckDesignRequest checks them together with the reference impedance just below.
  request.Target = {ReadEngValue(d.Fo), ReadEngValue(d.Q), std::isnan(*h) ? 1.0 : *h};
  request.ReferenceZ = ReadEngValue(d.Z);
  if (const auto problem =
          CheckDesignRequest(request.Target.Fo, request.Target.Q, request.ReferenceZ)) {
    return ReportProblem(io, *problem);
  }
  // Written as !(H > 0) so that zero, negative values and NaN are all refused.
  if (!(request.Target.H > 0)) return ReportProblem(io, ProblemId::NonPositiveParameter);
  request.ESeriesR = seriesR;
  request.ESeriesC = seriesC;
  request.Top = o.Top;
  // By default resistors span one decade either side of the reference impedance: Z = 10 k gives 1
  // k to 100 k. Capacitors default to the request's own CMin and CMax.
  const auto rMin = ReadBound(o.RMin, request.ReferenceZ / 10, "--rmin", io);
  const auto rMax = ReadBound(o.RMax, request.ReferenceZ * 10, "--rmax", io);
  const auto cMin = ReadBound(o.CMin, request.CMin, "--cmin", io);
  const auto cMax = ReadBound(o.CMax, request.CMax, "--cmax", io);
  // All four bounds are read before any is checked, so each bad bound is reported in the same run.
  if (!rMin || !rMax || !cMin || !cMax) return kExitUsage;
  request.RMin = *rMin;
  request.RMax = *rMax;
  request.CMin = *cMin;
  request.CMax = *cMax;

  const CircuitSearch result = circuit->SearchParts(response, request, nullptr);
  if (result.Problem) {
    // A target out of bounds is the request's fault, the rest the ranges'.
    const bool ranges = *result.Problem != PartSearchProblem::InvalidTarget;
    return InputError(
        io, Utf16ToUtf8(result.Message) + (ranges ? " (--rmin/--rmax/--cmin/--cmax)" : ""));
  }
  // The search succeeded but found no set inside the ranges, which counts as not realisable, not
  // as an input error.
  if (result.Sets.empty()) return ReportProblem(io, ProblemId::NotRealisable);
  // The echoed request holds the bounds and series actually used, defaults included, so a reader
  // does not have to recompute them.
  if (d.Json) {
    Json json = Json::object();
    json["type"] = ResponseName(response);
    json["topology"] = circuit->Topology();
    Json r = Json::object();
    r["fo"] = JsonNumber(request.Target.Fo);
    r["q"] = JsonNumber(request.Target.Q);
    r["h"] = JsonNumber(request.Target.H);
    r["z"] = JsonNumber(request.ReferenceZ);
    r["eseries_r"] = request.ESeriesR;
    r["eseries_c"] = request.ESeriesC;
    r["rmin"] = JsonNumber(request.RMin);
    r["rmax"] = JsonNumber(request.RMax);
    r["cmin"] = JsonNumber(request.CMin);
    r["cmax"] = JsonNumber(request.CMax);
    r["top"] = request.Top;
    json["request"] = r;
    Json sets = Json::array();
    for (const CircuitPartSet& set : result.Sets) {
      Json item = Json::object();
      item["parts"] = CircuitPartsJson(*circuit, response, set.Parts);
      item["result"] = TransferJson(set.Result);
      Json errors = Json::object();
      errors["fo"] = JsonNumber(set.FoError);
      errors["q"] = JsonNumber(set.QError);
      errors["h"] = JsonNumber(set.HError);
      errors["max"] = JsonNumber(set.Error);
      errors["sum"] = JsonNumber(set.ErrorSum);
      item["errors"] = errors;
      sets.push_back(item);
    }
    json["sets"] = sets;
    json["warnings"] = Json::array();
    io.Out << JsonLine(json);
    return kExitResult;
  }
  io.Out << circuit->Title(response) << "  fo " << ValueText(request.Target.Fo, "Hz") << "  Q "
         << PlainText(request.Target.Q, "") << "  H " << PlainText(request.Target.H, "") << "  E"
         << request.ESeriesR << "/E" << request.ESeriesC << "\n\n";
  std::string header = PadRight("#", 4);
  // There is one column per part, in the order and with the names the circuit gives for this
  // response.
  for (const CircuitPart& part : circuit->Parts(response)) {
    header += PadRight(std::string(part.Name), 12);
  }
  header += PadRight("結果 fo", 13) + PadRight("結果 Q", 10) + PadRight("結果 H", 10) +
            PadRight("最大の誤差", 10);
  io.Out << TrimmedLine(header);
  int rank = 1;
  for (const CircuitPartSet& set : result.Sets) {
    std::string line = PadRight(std::to_string(rank++), 4);
    for (const CircuitPart& part : circuit->Parts(response)) {
      // part.Value points to a member of the part set. Capacitors print in farads and every other
      // part in ohms.
      line += PadRight(ValueText(set.Parts.*part.Value, part.Capacitor ? "F" : "\u03A9"), 12);
    }
    line += PadRight(ValueText(set.Result.Fo, "Hz"), 13) +
            PadRight(PlainText(set.Result.Q, ""), 10) + PadRight(PlainText(set.Result.H, ""), 10) +
            FixedText(set.Error * 100, "%.4f %%");
    io.Out << TrimmedLine(line);
  }
  return kExitResult;
}

// The stage as the answers name it: kind, form and the six parts for the main window's
// Sallen-Key stage; kind, topology, whether it inverts and its own parts for another circuit.
Json StageJson(const StageInput& input) {
  Json json = Json::object();
  // The topology string alone decides the shape of the JSON, so the "sk" and other-circuit answers
  // carry different keys.
  if (input.Circuit->Topology() == "sk") {
    json["type"] = KindName(input.Kind);
    json["form"] = FormName(input.Form);
    json["parts"] = PartsJson(input.Parts);
  } else {
    json["type"] = ResponseName(input.Response);
    json["topology"] = input.Circuit->Topology();
    json["inverting"] = input.Inverting;
    json["parts"] = CircuitPartsJson(*input.Circuit, input.Response, input.Parts);
  }
  return json;
}

std::string StageInputTitle(const StageInput& input) {
  return input.Circuit->Topology() == "sk" ? StageTitle(input.Kind, input.Form)
                                           : input.Circuit->Title(input.Response);
}

Json NeededGbwJson(const NeededGbw& gbw) {
  Json needed = Json::object();
  needed["gbw_1_percent"] = JsonNumber(gbw.Gbw1Percent);
  needed["gbw_5_percent"] = JsonNumber(gbw.Gbw5Percent);
  return needed;
}

std::string SensitivityHeader() {
  return TrimmedLine(PadRight("部品", 6) + PadRight("fo の感度", 12) + PadRight("Q の感度", 12) +
                     "H の感度");
}

std::string SensitivityRow(std::string_view name, double fo, double q, double h) {
  return TrimmedLine(PadRight(std::string(name), 6) + PadRight(FixedText(fo, "%+.4f"), 12) +
                     PadRight(FixedText(q, "%+.4f"), 12) + FixedText(h, "%+.4f"));
}

// A band-pass counts its gain at fo too.
std::string NeededGbwLines(const NeededGbw& gbw, bool bandPass = false) {
  // The default false suits Sallen-Key callers, which have no band-pass response.
  const std::string what = bandPass ? "fo, Q, fo での利得" : "fo, Q";
  return "\n必要 GBW (" + what + " のずれ 1% 以内): " + ValueText(gbw.Gbw1Percent, "Hz") + '\n' +
         "必要 GBW (" + what + " のずれ 5% 以内): " + ValueText(gbw.Gbw5Percent, "Hz") + '\n';
}

// The sensitivities of a stage of another circuit than Sallen-Key, through the interface.
int WriteCircuitSensitivities(const StageInput& input, bool json, const CommandStreams& io) {
  // Expects input.Circuit to be set, since it is dereferenced without a check.
  const StageCircuit& circuit = *input.Circuit;
  const CircuitSensitivities s = CalcCircuitSensitivities(circuit, input.Response, input.Parts);
  // Invalid sensitivities end the command before the GBW is computed.
  if (!s.Valid) return ReportProblem(io, ProblemId::OutOfRange);
  const NeededGbw gbw = CircuitNeededGbws(circuit, input.Response, input.Parts);
  if (json) {
    Json answer = StageJson(input);
    Json sensitivity = Json::object();
    sensitivity["fo"] = CircuitPartsJson(circuit, input.Response, s.Fo);
    sensitivity["q"] = CircuitPartsJson(circuit, input.Response, s.Q);
    sensitivity["h"] = CircuitPartsJson(circuit, input.Response, s.H);
    answer["sensitivity"] = sensitivity;
    answer["needed_gbw"] = NeededGbwJson(gbw);
    answer["warnings"] = Json::array();
    io.Out << JsonLine(answer);
    return kExitResult;
  }
  io.Out << circuit.Title(input.Response) << "\n\n" << SensitivityHeader();
  for (const CircuitPart& part : circuit.Parts(input.Response)) {
    io.Out << SensitivityRow(part.Name, s.Fo.*part.Value, s.Q.*part.Value, s.H.*part.Value);
  }
  io.Out << NeededGbwLines(gbw, input.Response == StageResponse::BandPass);
  return kExitResult;
}

}  // namespace

// Callers test the result with isnan to detect text that was not accepted.
double ReadTolerance(std::string_view text) { return ParseTolerance(Utf8ToUtf16(text)); }

// Both tolerances are parsed before either is checked, but only the first failure in this order is
// reported. Once one fails, samples and seed are not read.
std::optional<SpreadOptionValues> ReadSpreadOptions(const std::string& rtol,
                                                    const std::string& ctol,
                                                    const std::string& samples,
                                                    const std::string& seed,
                                                    const CommandStreams& io) {
  SpreadOptionValues values;
  values.RTolerance = ReadTolerance(rtol);
  values.CTolerance = ReadTolerance(ctol);
  if (std::isnan(values.RTolerance)) {
    InputError(io, "--rtol: 0 以上 1 未満の値か 1% の形で入力してください");
    return std::nullopt;
  }
  if (std::isnan(values.CTolerance)) {
    InputError(io, "--ctol: 0 以上 1 未満の値か 5% の形で入力してください");
    return std::nullopt;
  }
  const auto sampleCount = ParseSpreadSamples(Utf8ToUtf16(samples));
  if (!sampleCount) {
    InputError(io, "--samples: 1 から " + std::to_string(kMostSpreadSamples) +
                       " までの整数を入力してください");
    return std::nullopt;
  }
  const auto seedValue = ParseSpreadSeed(Utf8ToUtf16(seed));
  if (!seedValue) {
    InputError(io, "--seed: 0 から 18446744073709551615 までの整数を入力してください");
    return std::nullopt;
  }
  values.Samples = *sampleCount;
  // The values are copied out only after all four options have passed.
  values.Seed = *seedValue;
  return values;
}

int RunSearchCommand(const SearchOptions& o, const CommandStreams& io) {
  const DesignOptions& d = o.Design;
  // Both series are read, limited to the rounded series, before the topology dispatch, so the
  // circuit search gets the same checked values.
  const auto seriesR = ReadSeriesOption(d.ESeriesR, "--er", SeriesChoice::RoundedOnly, io);
  if (!seriesR) return kExitUsage;
  const auto seriesC = ReadSeriesOption(d.ESeriesC, "--ec", SeriesChoice::RoundedOnly, io);
  if (!seriesC) return kExitUsage;
  // Band-pass goes through the circuit path even when the topology is "sk".
  if (d.Topology != "sk" || ResponseFromName(d.Type) == StageResponse::BandPass) {
    return RunCircuitSearch(o, *seriesR, *seriesC, io);
  }
  PartSearchRequest request;
  request.Kind = KindFromName(d.Type);
  request.Fo = ReadEngValue(d.Fo);
  request.Q = ReadEngValue(d.Q);
  const auto h = ReadGainOption(d.H, io);
  if (!h) return kExitUsage;
  const GainDefault gain = ApplyGainDefault(*h);
  request.H = gain.H;
  request.ReferenceZ = ReadEngValue(d.Z);
  // The design command's checks and messages, in its order.
  std::optional<ProblemId> problem = CheckDesignRequest(request.Fo, request.Q, request.ReferenceZ);
  // The equal-component Q check runs only when the basic checks pass, so at most one problem is
  // reported.
  if (!problem) problem = CheckEqualComponentQ(d.Equal, request.Q);
  if (problem) return ReportProblem(io, *problem);
  request.Form = DesignForm(request.H, d.Equal);
  request.ESeriesR = *seriesR;
  request.ESeriesC = *seriesC;
  request.Top = o.Top;
  const auto rMin = ReadBound(o.RMin, request.ReferenceZ / 10, "--rmin", io);
  const auto rMax = ReadBound(o.RMax, request.ReferenceZ * 10, "--rmax", io);
  const auto cMin = ReadBound(o.CMin, request.CMin, "--cmin", io);
  const auto cMax = ReadBound(o.CMax, request.CMax, "--cmax", io);
  if (!rMin || !rMax || !cMin || !cMax) return kExitUsage;
  request.RMin = *rMin;
  request.RMax = *rMax;
  request.CMin = *cMin;
  request.CMax = *cMax;

  const PartSearchResult result = SearchPartSets(request);
  // Every search problem is attributed to the range options here. The circuit path leaves the hint
  // off for an invalid target.
  if (result.Problem) {
    return InputError(io, Utf16ToUtf8(PartSearchProblemMessage(*result.Problem)) +
                              " (--rmin/--rmax/--cmin/--cmax)");
  }
  if (result.Sets.empty()) return ReportProblem(io, ProblemId::NotRealisable);
  // A follower has no R3 or R4, so those columns are left out of the text table. JSON always
  // writes all six parts.
  const bool gainForm = request.Form != StageForm::Follower;
  if (d.Json) {
    Json json = Json::object();
    json["type"] = KindName(request.Kind);
    json["form"] = FormName(request.Form);
    Json r = Json::object();
    r["fo"] = JsonNumber(request.Fo);
    r["q"] = JsonNumber(request.Q);
    r["h"] = JsonNumber(request.H);
    r["z"] = JsonNumber(request.ReferenceZ);
    r["eseries_r"] = request.ESeriesR;
    r["eseries_c"] = request.ESeriesC;
    r["rmin"] = JsonNumber(request.RMin);
    r["rmax"] = JsonNumber(request.RMax);
    r["cmin"] = JsonNumber(request.CMin);
    r["cmax"] = JsonNumber(request.CMax);
    r["top"] = request.Top;
    json["request"] = r;
    Json sets = Json::array();
    for (const PartSet& set : result.Sets) {
      Json item = Json::object();
      item["parts"] = PartsJson(set.Parts);
      item["result"] = TransferJson(set.Result);
      Json errors = Json::object();
      errors["fo"] = JsonNumber(set.FoError);
      errors["q"] = JsonNumber(set.QError);
      errors["h"] = JsonNumber(set.HError);
      errors["max"] = JsonNumber(set.Error);
      errors["sum"] = JsonNumber(set.ErrorSum);
      item["errors"] = errors;
      sets.push_back(item);
    }
    json["sets"] = sets;
    json["warnings"] = Json::array();
    io.Out << JsonLine(json);
    return kExitResult;
  }
  io.Out << StageTitle(request.Kind, request.Form) << "  fo " << ValueText(request.Fo, "Hz")
         << "  Q " << PlainText(request.Q, "") << "  E" << request.ESeriesR << "/E"
         << request.ESeriesC << "\n\n";
  std::string header = PadRight("#", 4) + PadRight("R1", 12) + PadRight("R2", 12);
  if (gainForm) header += PadRight("R3", 12) + PadRight("R4", 12);
  header += PadRight("C1", 12) + PadRight("C2", 12) + PadRight("結果 fo", 13) +
            PadRight("結果 Q", 10) + PadRight("結果 H", 10) + PadRight("最大の誤差", 10);
  io.Out << TrimmedLine(header);
  int rank = 1;
  for (const PartSet& set : result.Sets) {
    const StageParts& p = set.Parts;
    std::string line = PadRight(std::to_string(rank++), 4) +
                       PadRight(ValueText(p.R1, "\u03A9"), 12) +
                       PadRight(ValueText(p.R2, "\u03A9"), 12);
    if (gainForm)
      line += PadRight(ValueText(p.R3, "\u03A9"), 12) + PadRight(ValueText(p.R4, "\u03A9"), 12);
    line += PadRight(ValueText(p.C1, "F"), 12) + PadRight(ValueText(p.C2, "F"), 12) +
            PadRight(ValueText(set.Result.Fo, "Hz"), 13) +
            PadRight(PlainText(set.Result.Q, ""), 10) + PadRight(PlainText(set.Result.H, ""), 10) +
            FixedText(set.Error * 100, "%.4f %%");
    io.Out << TrimmedLine(line);
  }
  return kExitResult;
}

int RunToleranceCommand(const ToleranceOptions& o, const CommandStreams& io) {
  // ReadAnalysedStage sets status when it fails, and that value becomes the exit code.
  int status = kExitUsage;
  const auto input = ReadAnalysedStage(o.Type, o.Topology, o.Parts, io, status);
  if (!input) return status;
  const bool sallenKey = o.Topology == "sk";
  ToleranceRequest request;
  request.Kind = input->Kind;
  request.Form = input->Form;
  request.Parts = input->Parts;
  // Circuit and Response are set only for other topologies. For Sallen-Key they stay at the
  // request's defaults.
  if (!sallenKey) {
    request.Circuit = input->Circuit;
    request.Response = input->Response;
  }
  const auto spreadOptions = ReadSpreadOptions(o.RTolerance, o.CTolerance, o.Samples, o.Seed, io);
  if (!spreadOptions) return kExitUsage;
  // The tolerances read back from request below come from here.
  SetSpreadOptions(request, *spreadOptions);
  const auto opAmp = ReadOpAmpOption(o.Gbw, io);
  if (!opAmp) return kExitUsage;
  request.OpAmp = *opAmp;
  const ToleranceSpread spread = CalcToleranceSpread(request);
  if (spread.Problem) return ReportProblem(io, ProblemId::OutOfRange);
  if (o.Json) {
    Json json = StageJson(*input);
    // An ideal op-amp is written as JSON null rather than a bandwidth.
    json["gbw"] = request.OpAmp.IsIdeal() ? Json(nullptr) : JsonNumber(request.OpAmp.GbwHz);
    json["rtol"] = JsonNumber(request.RTolerance);
    json["ctol"] = JsonNumber(request.CTolerance);
    // Samples and seed are taken from the spread result, not from the options.
    json["samples"] = spread.Samples;
    json["seed"] = spread.Seed;
    json["invalid_samples"] = spread.InvalidSamples;
    json["nominal"] = TransferJson(spread.Nominal);
    Json figures = Json::object();
    figures["fo"] = SpreadJson(spread.Fo);
    figures["q"] = SpreadJson(spread.Q);
    figures["h"] = SpreadJson(spread.H);
    json["spread"] = figures;
    Json worst = Json::object();
    worst["fo"] = RangeJson(spread.Worst.Fo);
    worst["q"] = RangeJson(spread.Worst.Q);
    worst["h"] = RangeJson(spread.Worst.H);
    worst["unstable"] = spread.Worst.Unstable;
    json["worst_case"] = worst;
    json["warnings"] = Json::array();
    io.Out << JsonLine(json);
    return kExitResult;
  }
  io.Out << StageInputTitle(*input) << "  "
         << ToleranceLine(request.RTolerance, request.CTolerance, spread.Samples, spread.Seed)
         << "\n\n";
  io.Out << TrimmedLine(PadRight("", 4) + PadRight("公称値", 12) + PadRight("平均", 12) +
                        PadRight("標準偏差", 12) + PadRight("0.5% 点", 12) +
                        PadRight("99.5% 点", 12) + PadRight("最悪値 下限", 12) + "最悪値 上限");
  using Text = std::string (*)(double, std::string_view);
  const auto row = [&](const char* name, double nominal, const SpreadFigures& f,
                       const ValueRange& w, Text text, const char* unit) {
    // The columns are: nominal, mean, standard deviation, the 0.5 % and 99.5 % points, then the
    // worst-case low and high, matching the header above.
    io.Out << TrimmedLine(PadRight(name, 4) + PadRight(text(nominal, unit), 12) +
                          PadRight(text(f.Mean, unit), 12) + PadRight(text(f.StdDev, unit), 12) +
                          PadRight(text(f.Low, unit), 12) + PadRight(text(f.High, unit), 12) +
                          PadRight(text(w.Min, unit), 12) + text(w.Max, unit));
  };
  row("fo", spread.Nominal.Fo, spread.Fo, spread.Worst.Fo, ValueText, "Hz");
  row("Q", spread.Nominal.Q, spread.Q, spread.Worst.Q, PlainText, "");
  row("H", spread.Nominal.H, spread.H, spread.Worst.H, PlainText, "");
  // The count of excluded samples is printed only when it is nonzero. JSON always carries it.
  if (spread.InvalidSamples > 0) {
    io.Out << "\n不安定などで除いた試行: " << spread.InvalidSamples << '\n';
  }
  return kExitResult;
}

int RunSensitivityCommand(const SensitivityOptions& o, const CommandStreams& io) {
  int status = kExitUsage;
  const auto input = ReadAnalysedStage(o.Type, o.Topology, o.Parts, io, status);
  if (!input) return status;
  // Other topologies leave here, before the Sallen-Key kind-and-form calculation.
  if (o.Topology != "sk") return WriteCircuitSensitivities(*input, o.Json, io);
  const StageSensitivities s = CalcSensitivities(input->Kind, input->Form, input->Parts);
  if (!s.Valid) return ReportProblem(io, ProblemId::OutOfRange);
  const NeededGbw gbw = CalcNeededGbws(input->Kind, input->Form, input->Parts);
  if (o.Json) {
    Json json = StageJson(*input);
    Json sensitivity = Json::object();
    sensitivity["fo"] = PartValuesJson(s.Fo);
    sensitivity["q"] = PartValuesJson(s.Q);
    sensitivity["h"] = PartValuesJson(s.H);
    json["sensitivity"] = sensitivity;
    json["needed_gbw"] = NeededGbwJson(gbw);
    json["warnings"] = Json::array();
    io.Out << JsonLine(json);
    return kExitResult;
  }
  io.Out << StageTitle(input->Kind, input->Form) << "\n\n";
  // A member-pointer table lets one loop read the same part out of the fo, Q and H sensitivity
  // sets.
  struct Part {
    const char* name;
    double PartSensitivities::*value;
  };
  const std::array<Part, 6> parts = {{{"R1", &PartSensitivities::R1},
                                      {"R2", &PartSensitivities::R2},
                                      {"R3", &PartSensitivities::R3},
                                      {"R4", &PartSensitivities::R4},
                                      {"C1", &PartSensitivities::C1},
                                      {"C2", &PartSensitivities::C2}}};
  io.Out << SensitivityHeader();
  for (const Part& p : parts) {
    // A part whose fo sensitivity is NaN is left out of the text table.
    if (std::isnan(s.Fo.*p.value)) continue;
    io.Out << SensitivityRow(p.name, s.Fo.*p.value, s.Q.*p.value, s.H.*p.value);
  }
  // There is no band-pass flag, because this path serves only Sallen-Key stages.
  io.Out << NeededGbwLines(gbw);
  return kExitResult;
}
