/*
 * Runs the command-line program through a shell and checks it three ways: against the table rows
 * (exit status, error stream and output), against fixed texts, and against the engine's own
 * functions called in this process with the same inputs. RunProgram builds one shell command per
 * run, and RunOnce sends the two streams to temporary files and reads them back. ExpectSameText
 * compares texts either exactly or number by number within NumberTolerance. A JSON answer is
 * parsed and routed by its top-level keys to an Expect routine, which rebuilds the engine request
 * from the answer's own request and parts fields, so each row checks itself whatever it asked for.
 * RunGuarded is tested in-process with string streams.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "cli/exit_codes.h"
#include "engine/aids/needed_gbw.h"
#include "engine/aids/part_search.h"
#include "engine/aids/sensitivity.h"
#include "engine/calculator/stage_analysis.h"
#include "engine/calculator/stage_design.h"
#include "engine/circuits/circuit_sensitivity.h"
#include "engine/circuits/stage_circuits.h"
#include "engine/files/cascade_json.h"
#include "engine/filter/cascade_netlist.h"
#include "engine/filter/cascade_spread.h"
#include "engine/filter/cascade_step.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/numeric/fp_exceptions.h"
#include "engine/response/response_csv.h"
#include "engine/response/response_figures.h"
#include "engine/response/spice_netlist.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "engine/stage/part_range.h"
#include "engine/tolerance/tolerance_spread.h"

#if defined(_WIN32)
#error "the command-line tests run the program from a POSIX shell"
#endif
#include <sys/wait.h>

// Runs corvane-cli with the argument lines of tests/cli_cases.txt and compares its exit status
// and standard output with the table; results are also checked against the engine called
// directly. CORVANE_CLI names the program and CORVANE_CLI_RUNNER a command to run it under (for
// example wine for the Windows build).

namespace {

// One table row: its four fields are the text around the row's first three bars.
struct CliCase {
  int exitStatus;
  // Pasted unquoted into the shell command, so the shell expands the row's own quoting and
  // $designs.
  std::string args;
  std::string errors;  // the error stream, "\n" between lines, without the last line end
  std::string output;  // without the last line end ("\n" between CSV lines); empty: no output
};

// The table's "\n" as a line end.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by n becomes a line end; any other backslash is copied as it
    // stands, and so is one at the very end. For example, x\n\t becomes x, a line end, then a
    // backslash and t.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A table's standard output: JSON as written (its own escapes stay), CSV lines with "\n".
std::string OutputField(const std::string& text) {
  // A field starting with a brace is JSON, whose \n inside strings are escapes the JSON parser
  // must see, so it is left alone; an empty field stays empty.
  return !text.empty() && text[0] == '{' ? text : Unescaped(text);
}

std::vector<CliCase> ReadCases() {
  // CORVANE_CLI_CASES is a path the build defines; a file that does not open gives no rows at all.
  std::ifstream in(CORVANE_CLI_CASES);
  std::vector<CliCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with # are the table's comments.
    if (line.empty() || line[0] == '#') continue;
    // Only the first three bars split a row, so the output field, which runs to the end of the
    // line, may contain bars of its own.
    const auto first = line.find('|');
    const auto second = line.find('|', first + 1);
    const auto third = line.find('|', second + 1);
    // std::stoi takes the leading integer of the status field and throws when the field starts
    // with none.
    cases.push_back({std::stoi(line.substr(0, first)), line.substr(first + 1, second - first - 1),
                     Unescaped(line.substr(second + 1, third - second - 1)),
                     OutputField(line.substr(third + 1))});
  }
  return cases;
}

// Reads the file as raw bytes; a missing file gives an empty text.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The exit status, or -1 when the process did not exit normally, and the two streams exactly as
// their files held them.
struct ProgramRun {
  int status;
  std::string out, err;
};

ProgramRun RunOnce(const std::string& command, const std::filesystem::path& out,
                   const std::filesystem::path& err) {
  // std::system runs the command through /bin/sh and returns a wait status, which the POSIX macros
  // below take apart.
  const int raw = std::system(command.c_str());
  // A process ended by a signal has no exit code; -1 is reported for it, which no table status
  // equals.
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
  // Both files are deleted after every run, so no output files are left in the temporary folder
  // between runs.
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

ProgramRun RunProgram(const std::string& args) {
  // When CORVANE_CLI is unset, the program path defined by the build is used; when
  // CORVANE_CLI_RUNNER is unset, the program runs directly.
  const char* program = std::getenv("CORVANE_CLI");
  const char* runner = std::getenv("CORVANE_CLI_RUNNER");
  const auto dir = std::filesystem::temp_directory_path();
  // Naming the files after the process id keeps test processes that run at the same time in one
  // folder from writing to each other's files.
  const auto out = dir / ("corvane_cli_out_" + std::to_string(::getpid()));
  const auto err = dir / ("corvane_cli_err_" + std::to_string(::getpid()));
  // $designs in the arguments names the folder of the stored design files.
  const std::string command = "designs='" CORVANE_CLI_DESIGNS "'; " +
                              std::string(runner != nullptr ? runner : "") + " '" +
                              (program != nullptr ? program : CORVANE_CLI_PROGRAM) + "' " + args +
                              " >'" + out.string() + "' 2>'" + err.string() + "'";
  // The command line reads, for example: designs='…'; wine 'program' design --fo 1k
  // >'…/corvane_cli_out_N' 2>'…/corvane_cli_err_N'. The assignment and the program run in one
  // shell, so $designs in the arguments sees the folder. Without a runner, a leading space is
  // left, which the shell ignores.
  ProgramRun run = RunOnce(command, out, err);
  // The program never fails without saying why. Under a runner (Wine), a run that fails having
  // written nothing at all is the runner failing to start it, now and then: it is run again, at
  // most twice, and said so.
  for (int again = 0;
       again < 2 && runner != nullptr && run.status != 0 && run.out.empty() && run.err.empty();
       ++again) {
    std::fprintf(stderr, "runner exited %d having run nothing; running again: %s\n", run.status,
                 args.c_str());
    // Each retry replaces run, so only the last attempt's status and streams are judged.
    run = RunOnce(command, out, err);
  }
  return run;
}

// The relative difference allowed between a number the program wrote and the one expected.
// Built for this machine, the program prints the engine's numbers to the last bit. A program run
// under another system (the Windows build under Wine, CORVANE_CLI_RUNNER set) computes with that
// system's maths library, whose logarithms, powers and arc tangents may round their last bit
// differently from glibc's, on which the table and the engine here were computed; there the
// numbers must agree to 1e-12 relative, and the text around them exactly.
double NumberTolerance() { return std::getenv("CORVANE_CLI_RUNNER") != nullptr ? 1e-12 : 0.0; }

// Equal values pass first, so with a zero tolerance only exact equality passes, and equal
// infinities pass even though their difference is NaN; a NaN never passes. Otherwise the gap is
// measured against the larger magnitude. With 1e-12, 1000.0 against 1000.0000000005 differs by
// 5e-10, which is within 1e-9, and passes.
bool CloseEnough(double written, double expected) {
  if (written == expected) return true;
  const double tolerance = NumberTolerance();
  return tolerance > 0.0 && std::abs(written - expected) <=
                                tolerance * std::max(std::abs(written), std::abs(expected));
}

// The text split into its numbers and the text between them, a number being a run that strtod
// reads and that starts with a digit, or with a sign or point before a digit, after a character
// that cannot belong to a word or a number.
struct NumberedText {
  // Text runs around the numbers: between always holds one more entry than numbers, and its first
  // entry is the text before the first number.
  std::vector<std::string> between;
  std::vector<double> numbers;
};

NumberedText SplitNumbers(const std::string& text) {
  NumberedText split{{std::string()}, {}};
  std::size_t i = 0;
  while (i < text.size()) {
    // Reading past the end gives a NUL, so the look-ahead to i+1, i+2 and the character after a
    // number never indexes outside the text.
    const auto at = [&](std::size_t k) {
      return k < text.size() ? static_cast<unsigned char>(text[k]) : '\0';
    };
    // A digit right after a letter, a digit, an underscore or a point belongs to a word, so the 2
    // of R2 stays text and part names are compared exactly.
    const bool wordBefore =
        i > 0 && (std::isalnum(at(i - 1)) != 0 || at(i - 1) == '_' || at(i - 1) == '.');
    // A plus sign never starts a number. So +2.309 keeps its + in the text: at the 2 the previous
    // character is +, which is not part of a word, and the number read is 2.309.
    const bool starts = std::isdigit(at(i)) != 0 ||
                        ((at(i) == '-' || at(i) == '.') && std::isdigit(at(i + 1)) != 0) ||
                        (at(i) == '-' && at(i + 1) == '.' && std::isdigit(at(i + 2)) != 0);
    if (!wordBefore && starts) {
      char* end = nullptr;
      // strtod may read further than the start suggests, for example an exponent as in 1e-12;
      // whatever it reads is taken as one number.
      const double value = std::strtod(text.c_str() + i, &end);
      const auto length = static_cast<std::size_t>(end - (text.c_str() + i));
      // A number running straight into a letter or an underscore is rejected. Take 1.000kHz:
      // strtod reads 1.000, but k follows, so the 1 goes into the text. Each later digit and point
      // then has a digit or a point before it, so all of 1.000kHz is compared as text, exactly.
      if (length > 0 && std::isalpha(at(i + length)) == 0 && at(i + length) != '_') {
        split.numbers.push_back(value);
        split.between.emplace_back();
        i += length;
        continue;
      }
    }
    // A rejected start, like any other character, is appended to the current text run one
    // character at a time.
    split.between.back() += text[i];
    ++i;
  }
  return split;
}

// The program's text against the expected: the same text, and the same numbers within the
// tolerance above.
void ExpectSameText(const std::string& written, const std::string& expected) {
  // With no tolerance, or when the texts already match, the plain comparison is used, and it
  // prints a readable difference when it fails.
  if (written == expected || NumberTolerance() <= 0.0) {
    EXPECT_EQ(written, expected);
    return;
  }
  const NumberedText a = SplitNumbers(written);
  const NumberedText b = SplitNumbers(expected);
  // The texts between the numbers must agree exactly and the counts must match, since numbers are
  // paired by position.
  bool same = a.between == b.between && a.numbers.size() == b.numbers.size();
  for (std::size_t i = 0; same && i < a.numbers.size(); ++i) {
    same = CloseEnough(a.numbers[i], b.numbers[i]);
  }
  EXPECT_TRUE(same) << "written:\n" << written << "\nexpected:\n" << expected;
}

// Every number of the answer must be the engine's double, bit for bit (the JSON text reads back
// exactly), or within the tolerance above.
void ExpectNumber(const nlohmann::json& json, double expected, const char* what) {
  // Labels any failure below with the field's name.
  SCOPED_TRACE(what);
  // JSON has no NaN; an engine NaN must appear as null in the answer, and any other value must be
  // a JSON number.
  if (std::isnan(expected)) {
    EXPECT_TRUE(json.is_null()) << json;
  } else {
    // An ASSERT leaves only this function, so the caller still checks the fields that follow.
    ASSERT_TRUE(json.is_number()) << json;
    const double written = json.get<double>();
    EXPECT_TRUE(CloseEnough(written, expected)) << written << " against " << expected;
  }
}

// Compares all six parts under their lowercase JSON names; a part the engine holds as NaN must be
// null.
void ExpectParts(const nlohmann::json& json, const StageParts& p) {
  ExpectNumber(json["r1"], p.R1, "R1");
  ExpectNumber(json["r2"], p.R2, "R2");
  ExpectNumber(json["r3"], p.R3, "R3");
  ExpectNumber(json["r4"], p.R4, "R4");
  ExpectNumber(json["c1"], p.C1, "C1");
  ExpectNumber(json["c2"], p.C2, "C2");
}

void ExpectResult(const nlohmann::json& json, const TransferParameters& t) {
  ExpectNumber(json["fo"], t.Fo, "fo");
  ExpectNumber(json["q"], t.Q, "q");
  ExpectNumber(json["h"], t.H, "h");
}

// Anything other than hpf, a band-pass type included, is taken as low-pass.
FilterKind Kind(const nlohmann::json& json) {
  return json["type"] == "hpf" ? FilterKind::HighPass : FilterKind::LowPass;
}

// A stage of a topology other than Sallen-Key: its circuit, response and parts as the answer
// names them.
StageResponse ResponseOfJson(const nlohmann::json& json) {
  // Only bpf and hpf are told apart; lpf, a missing type or any other type is low-pass.
  if (json["type"] == "bpf") return StageResponse::BandPass;
  return json["type"] == "hpf" ? StageResponse::HighPass : StageResponse::LowPass;
}

const StageCircuit& CircuitOfJson(const nlohmann::json& json) {
  // Looks up the circuit named by the answer's topology for its response, with the further fields
  // passed exactly as written.
  const StageCircuit* circuit =
      ChooseCircuit({json["topology"].get<std::string>(), ResponseOfJson(json), 2, true, false});
  // ASSERT_* can only be used in a function returning void, so a missing circuit is reported with
  // EXPECT_NE.
  EXPECT_NE(circuit, nullptr);
  return *circuit;
}

// Exactly the circuit's parts, each the engine's number.
void ExpectCircuitParts(const nlohmann::json& json, const StageCircuit& circuit,
                        StageResponse response, const StageParts& p) {
  // The answer must hold exactly the circuit's parts for this response, so an extra or missing
  // field fails before any value is compared.
  ASSERT_EQ(json.size(), circuit.Parts(response).size()) << json;
  for (const CircuitPart& part : circuit.Parts(response)) {
    // Part names are lowercased to match the answer's keys, for example R1 becomes r1.
    std::string name(part.Name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // part.Value is a pointer to a StageParts member, so p.*part.Value is the engine's value of
    // that part.
    ExpectNumber(json[name], p.*part.Value, name.c_str());
  }
}

// Fills only the circuit's parts from the answer and leaves the other members at their StageParts
// defaults; a null field makes get<double> throw.
StageParts CircuitPartsOf(const nlohmann::json& json, const StageCircuit& circuit,
                          StageResponse response) {
  StageParts p;
  for (const CircuitPart& part : circuit.Parts(response)) {
    std::string name(part.Name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    p.*part.Value = json[name].get<double>();
  }
  return p;
}

// Designs again from the answer's own request fields, so the check holds whatever request the row
// made.
void ExpectCircuitDesign(const nlohmann::json& json) {
  const nlohmann::json& r = json["request"];
  const StageResponse response = ResponseOfJson(json);
  const StageCircuit& circuit = CircuitOfJson(json);
  const CircuitDesign engine =
      circuit.Design(response, {r["fo"].get<double>(), r["q"].get<double>(), r["h"].get<double>()},
                     {r["z"].get<double>(), r["eseries_r"].get<std::int32_t>(),
                      r["eseries_c"].get<std::int32_t>()});
  // If the engine reports a problem, there are no parts to compare, so the test stops here.
  ASSERT_FALSE(engine.Problem.has_value());
  ExpectCircuitParts(json["parts"], circuit, response, engine.Parts);
  ExpectCircuitParts(json["parts_unrounded"], circuit, response, engine.Unrounded);
  ExpectResult(json["result"], engine.Result);
  EXPECT_EQ(json["inverting"], engine.Inverting);
}

// The design that the engine gives for the request the program reports.
void ExpectEngineDesign(const nlohmann::json& json) {
  // An answer with a topology key goes through its circuit; a Sallen-Key answer has no such key.
  if (json.contains("topology")) {
    ExpectCircuitDesign(json);
    return;
  }
  const nlohmann::json& r = json["request"];
  DesignRequest request;
  request.Kind = Kind(json);
  request.Fo = r["fo"].get<double>();
  request.Q = r["q"].get<double>();
  request.H = r["h"].get<double>();
  request.ReferenceZ = r["z"].get<double>();
  request.ESeriesR = r["eseries_r"].get<std::int32_t>();
  request.ESeriesC = r["eseries_c"].get<std::int32_t>();
  // Only form equal asks for equal components; every other form designs without them.
  request.EqualComponents = json["form"] == "equal";
  const DesignOutcome engine = DesignStage(request);
  ASSERT_TRUE(engine.Valid);
  ExpectParts(json["parts"], engine.Parts);
  ExpectParts(json["parts_unrounded"], engine.Unrounded);
  ExpectResult(json["result"], engine.Result);
  // Each engine warning and each out-of-range part is one entry of the answer's warnings, so only
  // the count is compared.
  EXPECT_EQ(json["warnings"].size(), engine.Warnings.size() + PartsOutOfRange(engine.Parts).size());
}

// A null JSON part becomes kNoValue; any other part must be a number.
double ValueOrNone(const nlohmann::json& v) { return v.is_null() ? kNoValue : v.get<double>(); }

// The braces fill StageParts in member order R1, R2, R3, R4, C1, C2, the same order as the stage
// at the curves test below.
StageParts PartsOf(const nlohmann::json& p) {
  return {ValueOrNone(p["r1"]), ValueOrNone(p["r2"]), ValueOrNone(p["r3"]),
          ValueOrNone(p["r4"]), ValueOrNone(p["c1"]), ValueOrNone(p["c2"])};
}

// Only gain and equal are named; any other form, follower included, is Follower.
StageForm FormOf(const nlohmann::json& json) {
  if (json["form"] == "gain") return StageForm::Gain;
  return json["form"] == "equal" ? StageForm::EqualComponents : StageForm::Follower;
}

// A null gbw means an ideal op-amp; any other value gives a single-pole model with that
// gain-bandwidth.
OpAmpModel OpAmpOf(const nlohmann::json& json) {
  return json["gbw"].is_null() ? OpAmpModel::Ideal() : OpAmpModel::SinglePole(json["gbw"]);
}

// Both paths send the same request fields to the engine and compare the sets index by index, so
// the answer must keep the engine's order and count.
void ExpectEngineSearch(const nlohmann::json& json) {
  const nlohmann::json& r = json["request"];
  if (json.contains("topology")) {
    const StageCircuit& circuit = CircuitOfJson(json);
    const StageResponse response = ResponseOfJson(json);
    CircuitSearchRequest request;
    request.Target = {r["fo"].get<double>(), r["q"].get<double>(), r["h"].get<double>()};
    // Plain assignment converts each JSON value to the field's type through nlohmann's implicit
    // conversion.
    request.ReferenceZ = r["z"];
    request.ESeriesR = r["eseries_r"];
    request.ESeriesC = r["eseries_c"];
    request.RMin = r["rmin"];
    request.RMax = r["rmax"];
    request.CMin = r["cmin"];
    request.CMax = r["cmax"];
    request.Top = r["top"];
    const CircuitSearch engine = circuit.SearchParts(response, request, nullptr);
    ASSERT_EQ(json["sets"].size(), engine.Sets.size());
    for (std::size_t i = 0; i < engine.Sets.size(); ++i) {
      SCOPED_TRACE(i);
      const nlohmann::json& set = json["sets"][i];
      ExpectCircuitParts(set["parts"], circuit, response, engine.Sets[i].Parts);
      ExpectResult(set["result"], engine.Sets[i].Result);
      ExpectNumber(set["errors"]["max"], engine.Sets[i].Error, "error");
    }
    return;
  }
  PartSearchRequest request;
  request.Kind = Kind(json);
  request.Form = FormOf(json);
  request.Fo = r["fo"];
  request.Q = r["q"];
  request.H = r["h"];
  request.ReferenceZ = r["z"];
  request.ESeriesR = r["eseries_r"];
  request.ESeriesC = r["eseries_c"];
  request.RMin = r["rmin"];
  request.RMax = r["rmax"];
  request.CMin = r["cmin"];
  request.CMax = r["cmax"];
  request.Top = r["top"];
  const PartSearchResult engine = SearchPartSets(request);
  ASSERT_EQ(json["sets"].size(), engine.Sets.size());
  for (std::size_t i = 0; i < engine.Sets.size(); ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json& set = json["sets"][i];
    ExpectParts(set["parts"], engine.Sets[i].Parts);
    ExpectResult(set["result"], engine.Sets[i].Result);
    ExpectNumber(set["errors"]["max"], engine.Sets[i].Error, "error");
  }
}

// Samples and seed come from the answer, so the engine here repeats the program's run, and its
// statistics must match exactly or within the tolerance.
void ExpectEngineSpread(const nlohmann::json& json) {
  ToleranceRequest request;
  request.Kind = Kind(json);
  request.Form = FormOf(json);
  if (json.contains("topology")) {
    request.Circuit = &CircuitOfJson(json);
    request.Response = ResponseOfJson(json);
    request.Parts = CircuitPartsOf(json["parts"], *request.Circuit, request.Response);
  } else {
    request.Parts = PartsOf(json["parts"]);
  }
  request.RTolerance = json["rtol"];
  request.CTolerance = json["ctol"];
  request.Samples = json["samples"];
  request.Seed = json["seed"];
  request.OpAmp = OpAmpOf(json);
  const ToleranceSpread engine = CalcToleranceSpread(request);
  ASSERT_FALSE(engine.Problem.has_value());
  // Each of fo, Q and H is checked alike: mean, standard deviation, and the 0.5 % and 99.5 %
  // points, which the engine calls Low and High.
  for (const auto& [key, figures] :
       {std::pair{"fo", engine.Fo}, std::pair{"q", engine.Q}, std::pair{"h", engine.H}}) {
    SCOPED_TRACE(key);
    const nlohmann::json& j = json["spread"][key];
    ExpectNumber(j["mean"], figures.Mean, "mean");
    ExpectNumber(j["stddev"], figures.StdDev, "stddev");
    ExpectNumber(j["p0_5"], figures.Low, "0.5 %");
    ExpectNumber(j["p99_5"], figures.High, "99.5 %");
  }
  // Of the worst case, only the maximum Q is compared.
  ExpectNumber(json["worst_case"]["q"]["max"], engine.Worst.Q.Max, "worst Q");
}

void ExpectEngineSensitivity(const nlohmann::json& json) {
  if (json.contains("topology")) {
    const StageCircuit& circuit = CircuitOfJson(json);
    const StageResponse response = ResponseOfJson(json);
    const StageParts parts = CircuitPartsOf(json["parts"], circuit, response);
    const CircuitSensitivities s = CalcCircuitSensitivities(circuit, response, parts);
    ASSERT_TRUE(s.Valid);
    ExpectCircuitParts(json["sensitivity"]["fo"], circuit, response, s.Fo);
    ExpectCircuitParts(json["sensitivity"]["q"], circuit, response, s.Q);
    // For other topologies only the 1 % GBW figure is compared; the Sallen-Key path below compares
    // the 5 % one as well.
    const NeededGbw gbw = CircuitNeededGbws(circuit, response, parts);
    ExpectNumber(json["needed_gbw"]["gbw_1_percent"], gbw.Gbw1Percent, "GBW 1 %");
    return;
  }
  const StageParts parts = PartsOf(json["parts"]);
  const StageSensitivities s = CalcSensitivities(Kind(json), FormOf(json), parts);
  ASSERT_TRUE(s.Valid);
  // Each part's sensitivity is repacked into a StageParts so that ExpectParts can compare it under
  // the part names.
  ExpectParts(json["sensitivity"]["fo"], {s.Fo.R1, s.Fo.R2, s.Fo.R3, s.Fo.R4, s.Fo.C1, s.Fo.C2});
  ExpectParts(json["sensitivity"]["q"], {s.Q.R1, s.Q.R2, s.Q.R3, s.Q.R4, s.Q.C1, s.Q.C2});
  const NeededGbw gbw = CalcNeededGbws(Kind(json), FormOf(json), parts);
  ExpectNumber(json["needed_gbw"]["gbw_1_percent"], gbw.Gbw1Percent, "GBW 1 %");
  ExpectNumber(json["needed_gbw"]["gbw_5_percent"], gbw.Gbw5Percent, "GBW 5 %");
}

void ExpectEngineAnalysis(const nlohmann::json& json) {
  if (json.contains("topology")) {
    const StageCircuit& circuit = CircuitOfJson(json);
    const StageResponse response = ResponseOfJson(json);
    const StageParts parts = CircuitPartsOf(json["parts"], circuit, response);
    // Reading the parts back through the circuit must give the same numbers, which also checks
    // that the answer holds exactly the circuit's parts.
    ExpectCircuitParts(json["parts"], circuit, response, parts);
    const CircuitAnalysis engine = circuit.Analyse(response, parts);
    ASSERT_FALSE(engine.Problem.has_value());
    ExpectResult(json["result"], engine.Result);
    EXPECT_EQ(json["inverting"], engine.Inverting);
    return;
  }
  const AnalysisOutcome engine = AnalyseStage(Kind(json), FormOf(json), PartsOf(json["parts"]));
  ASSERT_TRUE(engine.Valid);
  ExpectResult(json["result"], engine.Result);
}

void ExpectEngineFigures(const nlohmann::json& json) {
  const OpAmpModel opAmp = OpAmpOf(json);
  std::optional<StageTransfer> transfer;
  if (json.contains("topology")) {
    const StageCircuit& circuit = CircuitOfJson(json);
    const StageResponse response = ResponseOfJson(json);
    const auto factors =
        StageFactors(circuit, response, CircuitPartsOf(json["parts"], circuit, response), opAmp);
    ASSERT_TRUE(factors.has_value());
    // A single stage must give exactly one transfer factor.
    ASSERT_EQ(factors->size(), 1u);
    transfer = factors->front();
  } else {
    transfer = StageTransferFromParts(Kind(json), FormOf(json), PartsOf(json["parts"]), opAmp);
  }
  ASSERT_TRUE(transfer.has_value());
  const ResponseFigures f = CalcResponseFigures(*transfer);
  const nlohmann::json& j = json["figures"];
  // Only a transfer with exactly one zero has lower and upper cutoffs in its figures.
  if (transfer->Zeros == 1) {
    ExpectNumber(j["lower_cutoff_hz"], f.LowerCutoffHz, "lower cutoff");
    ExpectNumber(j["upper_cutoff_hz"], f.UpperCutoffHz, "upper cutoff");
  }
  EXPECT_EQ(j["stable"], f.Stable);
  ExpectNumber(j["cutoff_hz"], f.CutoffHz, "cutoff");
  ExpectNumber(j["peak_db"], f.PeakDb, "peak");
  ExpectNumber(j["phase_at_fo_deg"], f.PhaseAtFoDeg, "phase at fo");
  ExpectNumber(j["pole_q"], f.PoleQ, "pole Q");
  ExpectNumber(j["overshoot_percent"], f.OvershootPercent, "overshoot");
  ExpectNumber(j["settling_time_s"], f.SettlingTimeS, "settling");
}

// A cascade's answer designs again, as the design file it would be, to the same stages.
void ExpectEngineCascade(const nlohmann::json& json) {
  // The answer lacks a design file's format and version fields; once they are added, the file
  // reader accepts it as a saved design.
  nlohmann::json file = json;
  file["format"] = "corvane-cascade";
  file["version"] = 1;
  const CascadeFileRead read = ReadCascadeDesignFile(file.dump());
  // When reading fails, the reader's problem is printed as text.
  ASSERT_FALSE(read.Problem.has_value()) << CascadeFileProblemText(read);
  ASSERT_EQ(json["stages"].size(), read.Design.Stages.size());
  for (std::size_t i = 0; i < read.Design.Stages.size(); ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json& p = json["stages"][i]["parts"];
    const StageParts& e = read.Design.Stages[i].Parts;
    ExpectNumber(p["r1"], e.R1, "R1");
    ExpectNumber(p["r2"], e.R2, "R2");
    ExpectNumber(p["r3"], e.R3, "R3");
    ExpectNumber(p["r4"], e.R4, "R4");
    ExpectNumber(p["c1"], e.C1, "C1");
    ExpectNumber(p["c2"], e.C2, "C2");
    ExpectResult(json["stages"][i]["result"], read.Design.Stages[i].Result);
  }
}

// Whether the text holds "nan" or "inf" (any case, any sign) as a word of its own: what a
// non-finite double prints as.
bool HasNonNumber(const std::string& text) {
  std::string word;
  // The loop runs one past the end with a space, so a word at the very end is checked too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    // Letters collect into a lowercased word, and any other character ends it. So nanoseconds and
    // information never match, while -inf and NaN, followed by a comma, do.
    if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (word == "nan" || word == "inf" || word == "infinity") return true;
    word.clear();
  }
  return false;
}

class CommandLine : public testing::TestWithParam<CliCase> {
 protected:
  // Every row sets the floating-point exception mask first, so the engine functions called in this
  // process run under it.
  void SetUp() override { SetFloatingPointExceptionMask(); }
};

TEST_P(CommandLine, GivesTheTablesStatusAndOutput) {
  const CliCase& c = GetParam();
  const ProgramRun run = RunProgram(c.args);
  EXPECT_EQ(run.status, c.exitStatus) << run.err;
  // The error stream is compared exactly; a final line end is added to the table's text unless it
  // expects none.
  EXPECT_EQ(run.err, c.errors.empty() ? std::string() : c.errors + "\n");
  ExpectSameText(run.out, c.output.empty() ? std::string() : c.output + "\n");
  // No output may print a non-finite number, whatever the row.
  EXPECT_FALSE(HasNonNumber(run.out)) << run.out;
  // A failing row must still say why; its output is not parsed further.
  if (c.exitStatus != 0) {
    EXPECT_FALSE(run.err.empty()) << "a failure must say why";
    return;
  }
  // Only JSON answers, those starting with a brace, are checked against the engine.
  if (c.output.empty() || c.output[0] != '{') return;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  if (json.contains("stages")) {
    ExpectEngineCascade(json);
    return;
  }
  // The cascade's spread is checked against the engine in CommandLineCascade.
  if (json.contains("yield")) return;
  // Warnings go to the error stream as well as into the answer.
  EXPECT_EQ(run.err.empty(), json["warnings"].empty()) << run.err;
  // The order of the tests matters because answers hold several keys: a search answer also holds
  // request, so sets is tried before request.
  if (json.contains("sets")) {
    ExpectEngineSearch(json);
  } else if (json.contains("spread")) {
    ExpectEngineSpread(json);
  } else if (json.contains("sensitivity")) {
    ExpectEngineSensitivity(json);
  } else if (json.contains("request")) {
    ExpectEngineDesign(json);
  } else if (json.contains("figures")) {
    ExpectEngineFigures(json);
  } else {
    ExpectEngineAnalysis(json);
  }
}

// Tests are named line_0, line_1 and so on by their index among the kept rows, not by their line
// in the file, since comments and blank lines are skipped.
INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<CliCase>& param) {
                           return "line_" + std::to_string(param.index);
                         });

// Values with a unit, such as 1.000kHz or 11.000kΩ, are text to SplitNumbers and must match
// exactly, even under a runner.
TEST(CommandLineText, DesignTableShowsRequestResultErrorAndParts) {
  const ProgramRun run = RunProgram("design --type hpf --fo 1k --q 0.707 --er 24 --ec 6");
  ASSERT_EQ(run.status, 0);
  ExpectSameText(run.out,
                 "HPF (ボルテージフォロワ)\n"
                 "\n"
                 "      指定値       結果         誤差\n"
                 "fo      1.000kHz     1.023kHz   +2.309 %\n"
                 "Q       0.707        0.707      +0.015 %\n"
                 "H       1.000        1.000      0.000 %\n"
                 "\n"
                 "部品  値           計算値\n"
                 "R1     11.000k\u03A9     11.256k\u03A9\n"
                 "R2     22.000k\u03A9     21.993k\u03A9\n"
                 "C1     10.000nF     11.256nF\n"
                 "C2     10.000nF     11.256nF\n");
}

// The curves and the netlist are the engine's.
TEST(CommandLineCurves, ResponseStepAndNetlistAreTheEngines) {
  SetFloatingPointExceptionMask();
  // R1, R2, R3, R4, C1, C2, the same values the options below give.
  const StageParts parts{10e3, 10e3, 10e3, 5e3, 22e-9, 10e-9};
  const auto transfer = StageTransferFromParts(FilterKind::LowPass, StageForm::Gain, parts,
                                               OpAmpModel::SinglePole(1e6));
  ASSERT_TRUE(transfer.has_value());
  const std::string stage =
      "--type lpf --r1 10k --r2 10k --c1 22n --c2 10n --r3 10k --r4 5k "
      "--gbw 1M";

  // Seven points from 10 Hz to 100 kHz; the engine's sweep must come out of the same call.
  const ProgramRun response = RunProgram("response " + stage + " --from 10 --to 100k --points 7");
  EXPECT_EQ(response.status, 0);
  ExpectSameText(response.out,
                 ResponseCsv(SweepResponse(*transfer, LogSpacedFrequencies(10, 1e5, 7))));

  const ProgramRun sweep = RunProgram("response " + stage);
  ExpectSameText(sweep.out,
                 ResponseCsv(SweepResponse(*transfer, DefaultSweepFrequencies(*transfer))));
  // The CSV has a header line and one line per point, so it has 1 + kDefaultSweepPoints lines.
  EXPECT_EQ(std::count(sweep.out.begin(), sweep.out.end(), '\n'), 1 + kDefaultSweepPoints);

  const ProgramRun step = RunProgram("step " + stage + " --until 2m --points 11");
  EXPECT_EQ(step.status, 0);
  // --until 2m is read as 2e-3 s, the duration the engine is given here.
  ExpectSameText(step.out, StepCsv(StepResponse(*transfer, 2e-3, 11)));
  // Without --until and --points, the program must use the engine's default duration for this
  // transfer and its default point count.
  const ProgramRun settled = RunProgram("step " + stage);
  ExpectSameText(settled.out, StepCsv(StepResponse(*transfer, DefaultStepDurationS(*transfer),
                                                   kDefaultStepPoints)));

  const ProgramRun netlist = RunProgram("netlist " + stage);
  EXPECT_EQ(netlist.status, 0);
  // When the engine gives no deck, the program's output must be empty.
  ExpectSameText(netlist.out, SpiceNetlist(FilterKind::LowPass, StageForm::Gain, parts,
                                           OpAmpModel::SinglePole(1e6))
                                  .value_or(std::string()));
}

// The cascade's curves, deck and spread are the engine's for the design the options ask for.
TEST(CommandLineCascade, CurvesNetlistAndSpreadAreTheEngines) {
  SetFloatingPointExceptionMask();
  CascadeSettings settings;
  settings.Design.Kind = FilterKind::HighPass;
  settings.Design.Prototype = {CascadeResponse::Chebyshev, 5, 1.0, ChebyshevCutoff::ThreeDb};
  settings.Design.FcHz = 2e3;
  settings.Design.H = 2;
  settings.Design.ESeriesR = 48;
  settings.GbwHz = 1e6;
  const CascadeDesign design = DesignFromSettings(settings);
  ASSERT_FALSE(design.Problem.has_value());
  const auto transfer =
      CascadeTransferFromParts(FilterKind::HighPass, design.Stages, CascadeOpAmp(settings));
  ASSERT_TRUE(transfer.has_value());
  const std::string request =
      "cascade --type hpf --response chebyshev --order 5 --ripple 1 --cutoff 3db --fc 2k --h 2 "
      "--er 48 --gbw 1M";

  const ProgramRun json = RunProgram(request + " --json");
  EXPECT_EQ(json.status, 0);
  // The JSON answer must equal the engine's text plus one final line end.
  ExpectSameText(json.out, CascadeJsonText(settings, design) + "\n");

  const ProgramRun sweep = RunProgram(request + " --csv");
  EXPECT_EQ(sweep.status, 0);
  // Plain --csv sweeps 201 points from 20 Hz to 200 kHz, a hundredth to a hundred times the 2 kHz
  // fc.
  ExpectSameText(sweep.out,
                 ResponseCsv(SweepCascade(*transfer, LogSpacedFrequencies(20, 2e5, 201))));
  // --from, --to and --points replace the default span.
  const ProgramRun span = RunProgram(request + " --csv --from 1k --to 4k --points 5");
  ExpectSameText(span.out, ResponseCsv(SweepCascade(*transfer, LogSpacedFrequencies(1e3, 4e3, 5))));

  // --step uses the engine's step duration for this cascade, with the 51 points asked for.
  const ProgramRun step = RunProgram(request + " --step --points 51");
  EXPECT_EQ(step.status, 0);
  ExpectSameText(step.out,
                 StepCsv(CascadeStepResponse(*transfer, CascadeStepDurationS(*transfer), 51)));

  const ProgramRun netlist = RunProgram(request + " --netlist");
  EXPECT_EQ(netlist.status, 0);
  const auto deck = CascadeSpiceNetlist(FilterKind::HighPass, design.Stages, CascadeOpAmp(settings),
                                        settings.Design.FcHz);
  ASSERT_TRUE(deck.has_value());
  ExpectSameText(netlist.out, *deck);

  // --rtol 0.5% and --ctol 0.02 both give a fraction, so the engine request below takes 0.005 and
  // 0.02; --margin 0.2 becomes MarginDb.
  const ProgramRun spread = RunProgram(
      "cascade-tolerance --type hpf --response chebyshev --order 5 --ripple 1 "
      "--cutoff 3db --fc 2k --h 2 --er 48 --gbw 1M --rtol 0.5% --ctol 0.02 "
      "--samples 300 --seed 11 --yield-tol 3% --margin 0.2 --json");
  ASSERT_EQ(spread.status, 0) << spread.err;
  CascadeSpreadRequest r;
  r.Design = design;
  r.Kind = FilterKind::HighPass;
  r.FcHz = 2e3;
  r.RTolerance = 0.005;
  r.CTolerance = 0.02;
  r.Samples = 300;
  r.Seed = 11;
  r.OpAmp = CascadeOpAmp(settings);
  r.MarginDb = 0.2;
  const CascadeSpread engine = CalcCascadeSpread(r);
  const nlohmann::json j = nlohmann::json::parse(spread.out);
  EXPECT_EQ(j["samples"], 300);
  EXPECT_EQ(j["passing"], engine.Passing);
  ExpectNumber(j["yield"], engine.Yield, "yield");
  ExpectNumber(j["nominal_cutoff_hz"], engine.NominalCutoffHz, "nominal cutoff");
  // Both cutoff keys of the answer hold the engine's single nominal cutoff.
  ExpectNumber(j["nominal_f3db_hz"], engine.NominalCutoffHz, "nominal -3 dB");
  ExpectNumber(j["spread"]["f3db_hz"]["mean"], engine.ThreeDbHz.Mean, "-3 dB mean");
  ExpectNumber(j["spread"]["f3db_hz"]["p99_5"], engine.ThreeDbHz.High, "-3 dB 99.5 %");
  ExpectNumber(j["spread"]["gain_at_fc_db"]["stddev"], engine.GainAtFcDb.StdDev, "gain spread");
}

// A design file saved by the window in version 1, with the second set of the part search put
// into its third stage: --open gives the request and the stages, that set included, in the
// table, the JSON, the curves and the netlist.
TEST(CommandLineCascade, OpensASavedDesignWithItsStages) {
  SetFloatingPointExceptionMask();
  const std::string name = CORVANE_CLI_DESIGNS "/butterworth_lpf5_searched_v1.json";
  const nlohmann::json saved = nlohmann::json::parse(ReadAll(name));
  ASSERT_EQ(saved["version"], 1);
  ASSERT_TRUE(saved["stages"][2]["from_search"].get<bool>());
  const StageParts applied = PartsOf(saved["stages"][2]["parts"]);
  // Not the parts the request designs: opening must not design them again.
  CascadeSettings settings;
  settings.Design.Prototype.Order = 5;
  const CascadeDesign designed = DesignFromSettings(settings);
  ASSERT_NE(designed.Stages[2].Parts.R1, applied.R1);
  // Its result as the nodal closed form of a follower gives it: fo = 1 / (2π √(R1 R2 C1 C2)).
  EXPECT_NEAR(
      saved["stages"][2]["result"]["fo"].get<double>(),
      1 / (2 * std::acos(-1.0) * std::sqrt(applied.R1 * applied.R2 * applied.C1 * applied.C2)),
      1e-9 * 1e3);

  // The path is quoted for the shell, since it is pasted into the command line.
  const std::string open = "cascade --open '" + name + "'";
  const ProgramRun json = RunProgram(open + " --json");
  ASSERT_EQ(json.status, 0) << json.err;
  // Opening the saved design must print no warning.
  EXPECT_EQ(json.err, "");
  const nlohmann::json answer = nlohmann::json::parse(json.out);
  EXPECT_EQ(answer["order"], 5);
  // An order of 5 gives three stages: one first-order stage and two second-order stages.
  ASSERT_EQ(answer["stages"].size(), 3u);
  ExpectParts(answer["stages"][2]["parts"], applied);
  EXPECT_TRUE(answer["stages"][2]["from_search"].get<bool>());
  // The two stages not taken from the search must match the designed ones.
  for (std::size_t i = 0; i < 2; ++i)
    ExpectParts(answer["stages"][i]["parts"], designed.Stages[i].Parts);

  // The curves and the deck must come from the stages as saved, so the engine gets the designed
  // stages with the third replaced by the saved parts and result.
  CascadeDesign restored = designed;
  restored.Stages[2].Parts = applied;
  const nlohmann::json& result = saved["stages"][2]["result"];
  restored.Stages[2].Result = {result["fo"], result["q"], result["h"]};
  const auto transfer =
      CascadeTransferFromParts(FilterKind::LowPass, restored.Stages, OpAmpModel::Ideal());
  ASSERT_TRUE(transfer.has_value());
  const ProgramRun sweep = RunProgram(open + " --csv --from 100 --to 10k --points 7");
  EXPECT_EQ(sweep.status, 0);
  ExpectSameText(sweep.out,
                 ResponseCsv(SweepCascade(*transfer, LogSpacedFrequencies(100, 1e4, 7))));
  const ProgramRun netlist = RunProgram(open + " --netlist");
  EXPECT_EQ(netlist.status, 0);
  const auto deck =
      CascadeSpiceNetlist(FilterKind::LowPass, restored.Stages, OpAmpModel::Ideal(), 1e3);
  ASSERT_TRUE(deck.has_value());
  ExpectSameText(netlist.out, *deck);

  const ProgramRun table = RunProgram(open);
  EXPECT_EQ(table.status, 0);
  // The third stage's row must show the saved parts, with dashes in the two columns it has no
  // value for.
  EXPECT_NE(table.out.find(
                "\n3     18.000k\u03A9     3.000k\u03A9   -           -           100.000nF     "
                "4.700nF\n"),
            std::string::npos)
      << table.out;
}

// The table states the stage order and lists every stage, first-order stage first, its
// Japanese captions over their columns by the terminal's display width (a kanji is two columns).
TEST(CommandLineCascade, TableStatesTheStageOrder) {
  const ProgramRun table = RunProgram("cascade --type lpf --response bessel --fc 1k --order 5");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("段の順: 奇数次の 1次の段が先頭、続いて 2次の段を Q の小さい順に"),
            std::string::npos)
      << table.out;
  // The first-order stage shows a dash for Q, in both the request and the result.
  EXPECT_NE(table.out.find(
                "\n段   形              指定 fo      指定 Q    指定 H    結果 fo      結果 Q    "
                "結果 H\n"
                "1    1次 フォロワ      1.502kHz   -           1.000     1.447kHz   -           "
                "1.000\n"
                "2    2次 フォロワ      1.556kHz     0.564     1.000     1.597kHz     0.548     "
                "1.000\n"
                "3    2次 フォロワ      1.755kHz     0.916     1.000     1.742kHz     0.896     "
                "1.000\n"),
            std::string::npos)
      << table.out;
}

TEST(CommandLineText, VersionAndHelp) {
  const ProgramRun version = RunProgram("--version");
  EXPECT_EQ(version.status, 0);
  // CORVANE_VERSION is the build's version string, so the program must report the version it was
  // built with.
  EXPECT_EQ(version.out, std::string("corvane-cli ") + CORVANE_VERSION + "\n");
  const ProgramRun help = RunProgram("design --help");
  EXPECT_EQ(help.status, 0);
  // Help for design must mention its --equal option.
  EXPECT_NE(help.out.find("--equal"), std::string::npos);
}

// Whatever a subcommand lets through becomes a message and the no-result status, never an abort.
TEST(CommandLineGuard, TurnsWhatARunThrowsIntoAMessageAndStatus3) {
  struct Case {
    const char* what;
    std::function<int()> run;
    std::string err;
  };
  // Each kind of throw gets its own message after the program name: the text of a floating-point
  // error, a fixed text for bad_alloc, what() for other standard exceptions, and a fixed text for
  // anything else.
  const Case cases[] = {
      {"floating-point error",
       []() -> int { throw FloatingPointError("浮動小数点演算エラー: オーバーフロー (overflow)"); },
       "corvane-cli: 浮動小数点演算エラー: オーバーフロー (overflow)\n"},
      {"out of memory", []() -> int { throw std::bad_alloc(); },
       "corvane-cli: メモリが足りません\n"},
      {"other exception", []() -> int { throw std::out_of_range("index 7"); },
       "corvane-cli: index 7\n"},
      {"no exception class", []() -> int { throw 42; },
       "corvane-cli: 予期しないエラーが発生しました\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    std::ostringstream err;
    // RunGuarded writes to the two streams it is given, so its messages can be compared here;
    // nothing may reach the output stream.
    EXPECT_EQ(RunGuarded(c.run, {out, err}), kExitNoResult);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out;
  std::ostringstream err;
  // A run that returns normally passes its status through, here the usage status, and writes
  // nothing.
  EXPECT_EQ(RunGuarded([] { return kExitUsage; }, {out, err}), kExitUsage);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
