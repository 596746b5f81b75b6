#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/aids/needed_gbw.h"
#include "engine/aids/part_search.h"
#include "engine/calculator/command_rules.h"
#include "engine/stage/filter_types.h"
#include "engine/stage/stage_transfer.h"

// One stage of a filter as a circuit: the topology that realises a first- or second-order
// section. Every circuit gives its design from a target, the analysis of its parts, its transfer
// (ideal and with the single-pole op-amp, for its own feedback network), its parts' names and
// roles, and its lines in a SPICE deck. Everything that takes a section (the command line, the
// cascade, the spread, the sensitivities, the part search, the needed bandwidth, the netlists)
// takes it through this interface; the list of circuits is in stage_circuits.h.

// The response a stage realises.
enum class StageResponse { LowPass, HighPass, BandPass };

// A part of a circuit: its name ("R1" … "C3"), where its value sits in StageParts, whether it is
// a capacitor, and its place in the circuit in the words the user reads ("入力→X").
struct CircuitPart {
  std::string_view Name;
  double StageParts::*Value = nullptr;
  bool Capacitor = false;
  std::string_view Place;  // UTF-8
};

// Why a circuit has no design or no analysis: the message as the user reads it (\r\n breaks the
// line), and whether the stage cannot be realised (no result) rather than the input being wrong.
struct StageProblem {
  std::u16string_view Message;
  bool NoResult = false;
};

// A problem of the main window's commands as a stage's problem: the equal form's Q below 0.5 and
// parts that give no valid stage are no result, the rest wrong input.
StageProblem StageProblemOf(ProblemId id);

// What a design starts from: the reference impedance and the E-series of the resistors and the
// capacitors (0: no rounding).
struct DesignBasis {
  double ReferenceZ = 10e3;
  std::int32_t ESeriesR = 24;
  std::int32_t ESeriesC = 12;
};

struct CircuitAnalysis {
  std::optional<StageProblem> Problem;
  TransferParameters Result;  // fo, Q (NaN for a first-order stage) and the pass band's |H|
  bool Inverting = false;     // the output is the input turned over in the pass band
};

struct CircuitDesign {
  std::optional<StageProblem> Problem;
  std::vector<std::u16string_view> Warnings;  // that leave the result standing
  TransferParameters Target;                  // what was designed for (H after its default)
  StageParts Parts;                           // rounded
  StageParts Unrounded;                       // each part just before its rounding
  TransferParameters Result;                  // the analysis of the rounded parts
  bool Inverting = false;
};

// A search for the sets of series values that come closest to a target (engine/aids): the
// target, the series, the reference impedance and the ranges (NaN resistor bounds: a decade
// either side of the reference impedance).
struct CircuitSearchRequest {
  TransferParameters Target;
  std::int32_t ESeriesR = 24;
  std::int32_t ESeriesC = 12;
  double ReferenceZ = 10e3;
  double RMin = kNoValue;
  double RMax = kNoValue;
  double CMin = 1e-12;
  double CMax = 10e-6;
  std::int32_t Top = 10;
};

// One set and how it meets the target: signed relative errors, the largest that counts and
// their sum (a circuit whose gain follows from its Q counts none for H).
struct CircuitPartSet {
  StageParts Parts;
  TransferParameters Result;
  double FoError = kNoValue;
  double QError = kNoValue;
  double HError = kNoValue;
  double Error = kNoValue;
  double ErrorSum = kNoValue;
};

struct CircuitSearch {
  std::optional<PartSearchProblem> Problem;
  std::u16string_view Message;       // the problem's, as the user reads it
  std::vector<CircuitPartSet> Sets;  // best first
  bool Stopped = false;
};

class StageCircuit {
 public:
  virtual ~StageCircuit() = default;

  // The topology's key as the command line and the files name it ("sk", "mfb"); the first-order
  // RC stage, which serves every topology, has "rc".
  virtual std::string_view Topology() const = 0;
  // The circuit's own key within its topology, as the JSON's "form" names it ("follower",
  // "gain", "equal", "rc", "lpf", …).
  virtual std::string_view Form() const = 0;
  // Its caption, UTF-8 ("LPF (ボルテージフォロワ)", "BPF (多重帰還)").
  virtual std::string Title(StageResponse response) const = 0;
  virtual int Order() const = 0;
  virtual bool Realises(StageResponse response) const = 0;
  // Whether it takes a gain of its own (H is part of the target, not a consequence).
  virtual bool HasGainTarget() const = 0;

  // The parts, in the order tables and decks list them.
  virtual std::span<const CircuitPart> Parts(StageResponse response) const = 0;

  virtual CircuitDesign Design(StageResponse response, const TransferParameters& target,
                               const DesignBasis& basis) const = 0;
  virtual CircuitAnalysis Analyse(StageResponse response, const StageParts& parts) const = 0;
  // The transfer with the op-amp, as factors appended to a product (one for a second-order
  // stage; the RC section and its amplifier for a first-order one with a single-pole op-amp).
  // False, with the factors as they were, when the parts give no stage.
  virtual bool AppendTransfer(StageResponse response, const StageParts& parts,
                              const OpAmpModel& opAmp,
                              std::vector<StageTransfer>& factors) const = 0;
  // Its lines between the nodes in and out, the parts, inner nodes and op-amp named with the
  // suffix ("" for a lone stage, "_2" for the second of a cascade), and its largest capacitor.
  virtual std::string SpiceLines(StageResponse response, const StageParts& parts,
                                 const OpAmpModel& opAmp, const std::string& suffix,
                                 const std::string& in, const std::string& out) const = 0;
  // The exact search for the best sets (none for a circuit without one: InvalidTarget), and a
  // set rated as the search rates it (Error NaN when the parts give no stage). A search asked to
  // stop through `stop` ends with Stopped and no sets.
  virtual CircuitSearch SearchParts(StageResponse response, const CircuitSearchRequest& request,
                                    const std::atomic<bool>* stop) const = 0;
  virtual CircuitPartSet RateParts(StageResponse response, const CircuitSearchRequest& request,
                                   const StageParts& parts) const = 0;
  // The search's order: whether a ranks before b.
  static bool RanksBefore(const CircuitPartSet& a, const CircuitPartSet& b);

  // The whole deck of the stage alone, with analyses sized for it; nothing when the parts give
  // no stage.
  virtual std::optional<std::string> SpiceDeck(StageResponse response, const StageParts& parts,
                                               const OpAmpModel& opAmp) const = 0;
};

// The largest capacitor among the circuit's parts (0 when it has none).
double LargestCapacitor(const StageCircuit& circuit, StageResponse response,
                        const StageParts& parts);

// Whether a factor can stand in a product of many: its time constant 1/ωo at most 1e300 s, so
// that the group delays of all a filter's factors (up to twenty, each at most a few time
// constants) still add up to a double, and its gain a number.
bool UsableFactor(const StageTransfer& factor);

// The transfer of a stage alone: its factors; nothing when the parts give no stage.
std::optional<std::vector<StageTransfer>> StageFactors(const StageCircuit& circuit,
                                                       StageResponse response,
                                                       const StageParts& parts,
                                                       const OpAmpModel& opAmp);

// The needed GBW of a second-order circuit's stage for 1 % and 5 % (engine/aids/needed_gbw.h),
// from its own transfer with the op-amp.
NeededGbw CircuitNeededGbws(const StageCircuit& circuit, StageResponse response,
                            const StageParts& parts, double openLoopGain = kDefaultOpenLoopGain);

// The responses of the Sallen-Key and first-order circuits, which know low-pass and high-pass.
FilterKind KindOf(StageResponse response);
StageResponse ResponseOf(FilterKind kind);
// "lpf", "hpf", "bpf".
std::string_view ResponseName(StageResponse response);
