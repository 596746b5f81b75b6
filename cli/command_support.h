#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calculator/command_rules.h"
#include "engine/circuits/stage_circuit.h"
#include "engine/stage/filter_types.h"
#include "engine/stage/stage_transfer.h"

// What every subcommand shares: where it writes, how it reports problems, and the options that
// describe a stage.

struct CommandStreams {
  std::ostream& Out;
  std::ostream& Err;
};

// A problem message for the terminal: the window's text with its line break as a line end.
std::string ProblemText(ProblemId id);

// Exit status for a problem of the engine: an input problem is a usage error (2), a stage that
// cannot be realised has no result (3).
int ExitStatusFor(ProblemId id);

// Runs a subcommand and stands between it and the shell: whatever it throws is written as
// "corvane-cli: <reason>" and gives the no-result exit status, so the program never aborts.
int RunGuarded(const std::function<int()>& run, const CommandStreams& io);

// Writes "corvane-cli: <message>" on the error stream and gives the usage exit status.
int InputError(const CommandStreams& io, std::string_view message);

// Writes the problem's message as InputError does (also for a warning).
void WriteProblem(const CommandStreams& io, ProblemId id);
// The warnings of parts outside the values one can buy (PartsOutOfRange), written on the error
// stream as WriteProblem does, each after `prefix` ("段 2: "); returns their texts for a JSON
// answer's "warnings".
std::vector<std::string> WritePartRangeWarnings(const CommandStreams& io, const StageParts& parts,
                                                std::string_view prefix = {});
// Writes the problem's message and gives its exit status (ExitStatusFor).
int ReportProblem(const CommandStreams& io, ProblemId id);

// An option's engineering value that must be a positive finite number; nullopt when it is not
// (reported as an input error naming the option).
std::optional<double> ReadPositiveOption(const std::string& text, std::string_view option,
                                         const CommandStreams& io);

// --h: empty text or a number (below 1 the follower, as the window reads it); nullopt
// (reported) for text that holds no number.
std::optional<double> ReadGainOption(const std::string& text, const CommandStreams& io);

// --gbw: empty for an ideal op-amp, else a single-pole one of that gain-bandwidth product;
// nullopt (reported) for a value that is no positive number.
std::optional<OpAmpModel> ReadOpAmpOption(const std::string& gbw, const CommandStreams& io);

// The filter that --type names ("lpf" or "hpf").
FilterKind KindFromName(const std::string& type);

// The parts of an analysed stage as typed (--r1 … --c2; for a Sallen-Key stage --r3 and --r4
// together or not at all; a multiple-feedback stage takes --r3 or --c3 as its response needs).
struct PartTexts {
  std::string R1, R2, C1, C2;
  std::optional<std::string> R3, R4, C3;
};

// The parts read as the window reads its fields, the circuit they make (a Sallen-Key follower
// without R3 and R4, a gain stage with both; the multiple-feedback stage of the response) and
// its analysis.
struct StageInput {
  FilterKind Kind = FilterKind::LowPass;  // a band-pass reads as LowPass here; Response tells
  StageResponse Response = StageResponse::LowPass;
  StageForm Form = StageForm::Follower;
  const StageCircuit* Circuit = nullptr;
  StageParts Parts;
  TransferParameters Analysis;  // fo, Q and H as the analysis gives them
  bool Inverting = false;
};

// The parts read and put through the analysis's checks, so that missing parts and stages without
// a result are told as the window tells them. Parts that the topology's circuit does not take,
// or lacks, are an input error that names the parts it takes. Anything wrong is reported; status
// is then the exit status to give.
std::optional<StageInput> ReadAnalysedStage(const std::string& type, const std::string& topology,
                                            const PartTexts& texts, const CommandStreams& io,
                                            int& status);

// The response --type names ("lpf", "hpf", "bpf").
StageResponse ResponseFromName(const std::string& type);

// A stage's problem for the terminal, as ProblemText, and its exit status: no result (3) or a
// usage error (2). ReportStageProblem writes it and gives the status.
std::string StageProblemText(const StageProblem& problem);
int ReportStageProblem(const CommandStreams& io, const StageProblem& problem);

// The circuit of a topology for a second-order stage of the response: nullptr, reported as an
// input error, when the topology has none (a Sallen-Key band-pass, --equal with a
// multiple-feedback stage).
const StageCircuit* ChooseStageCircuit(const std::string& topology, StageResponse response,
                                       bool gain, bool equal, const CommandStreams& io);
