/*
 * Provides the handling of errors and stage input that all subcommands share. Each message goes to
 * the error stream behind "corvane-cli: ", and each path returns an exit status; option text is
 * read with ReadEngValue and then checked. ReadAnalysedStage is the entry point for a stage's
 * parts. By topology it takes either the Sallen-Key path (ReadStageInput, then AnalyseStage) or
 * the circuit path (ReadCircuitInput, then the circuit's own Analyse), and it sets the caller's
 * status for every outcome. RunGuarded wraps a whole subcommand so that any exception becomes a
 * message and the no-result status.
 */
#include "cli/command_support.h"

#include <cmath>
#include <exception>
#include <new>
#include <span>

#include "cli/exit_codes.h"
#include "cli/value_options.h"
#include "engine/calculator/stage_analysis.h"
#include "engine/circuits/stage_circuits.h"
#include "engine/stage/part_range.h"

std::string ProblemText(ProblemId id) { return StageProblemText(StageProblemOf(id)); }

int ExitStatusFor(ProblemId id) { return StageProblemOf(id).NoResult ? kExitNoResult : kExitUsage; }

int RunGuarded(const std::function<int()>& run, const CommandStreams& io) {
  // std::bad_alloc derives from std::exception, so its handler must come first or the generic
  // handler would catch it.
  try {
    return run();
  } catch (const std::bad_alloc&) {
    io.Err << "corvane-cli: メモリが足りません\n";
  } catch (const std::exception& error) {
    io.Err << "corvane-cli: " << error.what() << '\n';
  } catch (...) {
    io.Err << "corvane-cli: 予期しないエラーが発生しました\n";
  }
  return kExitNoResult;
}

int InputError(const CommandStreams& io, std::string_view message) {
  io.Err << "corvane-cli: " << message << '\n';
  return kExitUsage;
}

void WriteProblem(const CommandStreams& io, ProblemId id) {
  io.Err << "corvane-cli: " << ProblemText(id) << '\n';
}

std::vector<std::string> WritePartRangeWarnings(const CommandStreams& io, const StageParts& parts,
                                                std::string_view prefix) {
  std::vector<std::string> texts;
  // Each out-of-range part is written at once and also kept, so the caller gets the same texts in
  // the same order as were printed.
  for (const PartOutOfRange& part : PartsOutOfRange(parts)) {
    texts.push_back(PartOutOfRangeText(part));
    io.Err << "corvane-cli: " << prefix << texts.back() << '\n';
  }
  return texts;
}

int ReportProblem(const CommandStreams& io, ProblemId id) {
  WriteProblem(io, id);
  return ExitStatusFor(id);
}

std::optional<double> ReadPositiveOption(const std::string& text, std::string_view option,
                                         const CommandStreams& io) {
  const double value = ReadEngValue(text);
  // The negated comparison also rejects NaN, which is what unreadable text gives; negatives, zero
  // and infinity fail as well.
  if (!(value > 0) || std::isinf(value)) {
    InputError(io, std::string(option) + ": 正の値を入力してください");
    return std::nullopt;
  }
  return value;
}

std::optional<double> ReadGainOption(const std::string& text, const CommandStreams& io) {
  const double value = ReadEngValue(text);
  // Empty text is allowed and passes through whatever ReadEngValue returns for it; only non-empty
  // text that gives no finite number is rejected.
  if (!text.empty() && !std::isfinite(value)) {
    InputError(io, "--h: 数値を入力してください");
    return std::nullopt;
  }
  return value;
}

std::optional<OpAmpModel> ReadOpAmpOption(const std::string& gbw, const CommandStreams& io) {
  if (gbw.empty()) return OpAmpModel::Ideal();
  const auto value = ReadPositiveOption(gbw, "--gbw", io);
  if (!value) return std::nullopt;
  return OpAmpModel::SinglePole(*value);
}

FilterKind KindFromName(const std::string& type) {
  return type == "hpf" ? FilterKind::HighPass : FilterKind::LowPass;
}

StageResponse ResponseFromName(const std::string& type) {
  if (type == "bpf") return StageResponse::BandPass;
  return type == "hpf" ? StageResponse::HighPass : StageResponse::LowPass;
}

std::string StageProblemText(const StageProblem& problem) {
  std::string text = Utf16ToUtf8(problem.Message);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // This drops the carriage return of each CRLF pair and keeps the line feed, so "a\r\nb"
    // becomes "a\nb". A lone '\r' is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

int ReportStageProblem(const CommandStreams& io, const StageProblem& problem) {
  io.Err << "corvane-cli: " << StageProblemText(problem) << '\n';
  return problem.NoResult ? kExitNoResult : kExitUsage;
}

const StageCircuit* ChooseStageCircuit(const std::string& topology, StageResponse response,
                                       bool gain, bool equal, const CommandStreams& io) {
  // The arguments are topology, response, order 2, gain and equal. A null result means no circuit
  // fits, and the branches below work out which message explains why.
  const StageCircuit* circuit = ChooseCircuit({topology, response, 2, gain, equal});
  if (circuit != nullptr) return circuit;
  if (equal) {
    InputError(io, "--equal はサレン・キー (--topology sk) の形です");
    return nullptr;
  }
  std::string name(topology);
  for (const TopologyName& t : Topologies()) {
    if (t.Key == topology) name = t.Name;
  }
  std::string kind(ResponseName(response));
  // This shifts each character by the lower-to-upper case offset, which is correct only for a name
  // made entirely of lower-case letters.
  for (char& c : kind) c = static_cast<char>(c - 'a' + 'A');
  const TopologyName* other = TopologyRealising(response);
  InputError(
      io, kind + " は" + name + "では作れません" +
              (other != nullptr ? " (--topology " + std::string(other->Key) + " を指定してください)"
                                : std::string()));
  return nullptr;
}

namespace {

// "--r1 --r2 --r3 --c1 --c2": the options of the circuit's parts.
std::string PartOptionList(const StageCircuit& circuit, StageResponse response) {
  std::string list;
  for (const CircuitPart& part : circuit.Parts(response)) {
    if (!list.empty()) list += ' ';
    list += "--";
    // Only the letters R and C are lowered, so a part named "R1" becomes "--r1".
    for (const char c : part.Name) list += static_cast<char>(c == 'R' ? 'r' : c == 'C' ? 'c' : c);
  }
  return list;
}

// A multiple-feedback stage's parts: exactly those of its circuit, each a positive number.
std::optional<StageInput> ReadCircuitInput(const std::string& type, const std::string& topology,
                                           const PartTexts& texts, const CommandStreams& io) {
  StageInput input;
  input.Response = ResponseFromName(type);
  input.Kind = KindOf(input.Response);
  // A circuit stage is always asked for with gain set and equal cleared.
  input.Circuit = ChooseStageCircuit(topology, input.Response, true, false, io);
  if (input.Circuit == nullptr) return std::nullopt;
  const StageCircuit& circuit = *input.Circuit;
  struct Text {
    const std::string* text;
    double StageParts::*part;
    const char* option;
  };
  const Text given[] = {{&texts.R1, &StageParts::R1, "--r1"},
                        {&texts.R2, &StageParts::R2, "--r2"},
                        {texts.R3 ? &*texts.R3 : nullptr, &StageParts::R3, "--r3"},
                        {texts.R4 ? &*texts.R4 : nullptr, &StageParts::R4, "--r4"},
                        {&texts.C1, &StageParts::C1, "--c1"},
                        {&texts.C2, &StageParts::C2, "--c2"},
                        {texts.C3 ? &*texts.C3 : nullptr, &StageParts::C3, "--c3"}};
  const std::span<const CircuitPart> parts = circuit.Parts(input.Response);
  for (const Text& t : given) {
    bool taken = false;
    // A part is taken when any of the circuit's parts points to the same StageParts member.
    for (const CircuitPart& part : parts) taken = taken || part.Value == t.part;
    // Both a part the circuit needs but was not given and a part given that the circuit does not
    // take lead to the same message, which lists the circuit's part options.
    if (taken != (t.text != nullptr)) {
      InputError(io, circuit.Title(input.Response) + " の部品は " +
                         PartOptionList(circuit, input.Response) + " です");
      return std::nullopt;
    }
    if (t.text == nullptr) continue;
    const double value = ReadEngValue(*t.text);
    // A NaN (no number) is let through and stored, so the analysis reports the missing part the
    // same way the window does; any other value must be positive and finite.
    if (!std::isnan(value) && !(value > 0 && std::isfinite(value))) {
      InputError(io, std::string(t.option) + ": 正の値を入力してください");
      return std::nullopt;
    }
    input.Parts.*t.part = value;
  }
  return input;
}

std::optional<StageInput> ReadStageInput(const std::string& type, const PartTexts& texts,
                                         const CommandStreams& io) {
  // C3 belongs only to a multiple-feedback stage, so on the Sallen-Key path it is rejected before
  // anything else is read.
  if (texts.C3) {
    InputError(io, "--c3 は多重帰還 (--topology mfb) の部品です");
    return std::nullopt;
  }
  if (texts.R3.has_value() != texts.R4.has_value()) {
    InputError(io, "--r3 と --r4 は両方指定してください");
    return std::nullopt;
  }
  StageInput input;
  input.Kind = KindFromName(type);
  input.Response = ResponseFromName(type);
  // The form follows from R3 being present; the check above has already ensured that R4 is present
  // in exactly the same cases.
  input.Form = texts.R3.has_value() ? StageForm::Gain : StageForm::Follower;
  struct Part {
    const std::string* text;
    double StageParts::*part;
    const char* option;
  };
  const Part parts[] = {{&texts.R1, &StageParts::R1, "--r1"},
                        {&texts.R2, &StageParts::R2, "--r2"},
                        {texts.R3 ? &*texts.R3 : nullptr, &StageParts::R3, "--r3"},
                        {texts.R4 ? &*texts.R4 : nullptr, &StageParts::R4, "--r4"},
                        {&texts.C1, &StageParts::C1, "--c1"},
                        {&texts.C2, &StageParts::C2, "--c2"}};
  for (const Part& p : parts) {
    if (p.text == nullptr) continue;
    const double value = ReadEngValue(*p.text);
    // No number at all is a missing part, told as the analysis tells it. A number that no part
    // can have is an input error; R4 alone may be 0 (a wire: unity gain).
    const bool wire = p.part == &StageParts::R4 && value == 0;
    if (!std::isnan(value) && !wire && !(value > 0 && std::isfinite(value))) {
      InputError(
          io, std::string(p.option) + (p.part == &StageParts::R4 ? ": 0 以上の値を入力してください"
                                                                 : ": 正の値を入力してください"));
      return std::nullopt;
    }
    input.Parts.*p.part = value;
  }
  return input;
}

}  // namespace

std::optional<StageInput> ReadAnalysedStage(const std::string& type, const std::string& topology,
                                            const PartTexts& texts, const CommandStreams& io,
                                            int& status) {
  // Every early return before analysis leaves this usage status in place; only an analysis problem
  // sets a different one.
  status = kExitUsage;
  if (topology != "sk") {
    const auto input = ReadCircuitInput(type, topology, texts, io);
    if (!input) return std::nullopt;
    const CircuitAnalysis analysis = input->Circuit->Analyse(input->Response, input->Parts);
    if (analysis.Problem) {
      status = ReportStageProblem(io, *analysis.Problem);
      return std::nullopt;
    }
    status = kExitResult;
    StageInput analysed = *input;
    analysed.Analysis = analysis.Result;
    analysed.Inverting = analysis.Inverting;
    return analysed;
  }
  if (ResponseFromName(type) == StageResponse::BandPass) {
    // A Sallen-Key band-pass has no circuit, so the call is made only for the input error it
    // reports, and status stays at usage.
    ChooseStageCircuit(topology, StageResponse::BandPass, true, false, io);
    return std::nullopt;
  }
  const auto input = ReadStageInput(type, texts, io);
  if (!input) return std::nullopt;
  const AnalysisOutcome analysis = AnalyseStage(input->Kind, input->Form, input->Parts);
  if (analysis.Problem) {
    status = ReportProblem(io, *analysis.Problem);
    return std::nullopt;
  }
  status = kExitResult;
  StageInput analysed = *input;
  analysed.Circuit =
      ChooseCircuit({"sk", input->Response, 2, input->Form == StageForm::Gain, false});
  analysed.Analysis = analysis.Result;
  return analysed;
}
