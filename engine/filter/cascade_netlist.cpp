/*
 * Writes a SPICE deck for the whole cascade and sizes its analyses. A deck is written only if the
 * stages' parts build a transfer. It gets comment lines for the cascade and for each stage, then
 * every stage's circuit lines chained node to node, and all of it goes to SpiceDeck with the
 * largest capacitor. SizeCascadeSpiceAnalyses derives the sweep and transient settings from fc and
 * the step duration. The fcHz overload runs it first.
 */
#include "engine/filter/cascade_netlist.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/circuits/stage_circuits.h"
#include "engine/filter/cascade_step.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/numeric/number_text.h"
#include "engine/response/stage_response.h"

namespace {

constexpr int kPrintSteps = 1000;

}  // namespace

std::optional<std::string> CascadeSpiceNetlist(FilterKind kind,
                                               const std::vector<CascadeStage>& stages,
                                               const OpAmpModel& opAmp,
                                               const SpiceAnalyses& analyses) {
  // Building the transfer checks every stage's parts before any text is written.
  if (!CascadeTransferFromParts(kind, stages, opAmp)) return std::nullopt;
  // The deck's name of the second-order stages' topology (Sallen-Key for a lone RC stage).
  std::string topology(FindTopology("sk")->DeckName);
  // The last stage whose circuit topology FindTopology knows decides the name. If no stage's
  // topology is found, the Sallen-Key name stays.
  for (const CascadeStage& st : stages) {
    if (const TopologyName* t = FindTopology(CircuitOf(st, kind).Topology())) {
      topology = std::string(t->DeckName);
    }
  }
  std::string s = "* " + topology + " " + (kind == FilterKind::LowPass ? "low-pass" : "high-pass") +
                  " cascade of " + std::to_string(stages.size()) + " stages, " +
                  (opAmp.IsIdeal() ? "ideal op-amps" : "single-pole op-amps") + "\n";
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const CascadeStage& st = stages[i];
    s += "* stage " + std::to_string(i + 1) + ": order " + std::to_string(st.Order) +
         ", fo = " + ShortestNumberText(st.Result.Fo) + " Hz";
    if (st.Order == 2) s += ", Q = " + ShortestNumberText(st.Result.Q);
    // An inverting stage's gain is printed with its sign, for example H = -2.
    s += ", H = " + ShortestNumberText(st.Inverting ? -st.Result.H : st.Result.H) + "\n";
  }
  std::string circuit;
  std::string in = "in";
  double largestCapacitance = 0;
  // Each stage reads the previous stage's output node. With three stages the chain is in→o1,
  // o1→o2, o2→out; a single stage goes straight from in to out.
  for (std::size_t i = 0; i < stages.size(); ++i) {
    // Built by appending: "_" + std::to_string(…) trips GCC 12's -Wrestrict.
    const std::string number = std::to_string(i + 1);
    std::string k("_");
    k += number;
    std::string out("o");
    out += number;
    if (i + 1 == stages.size()) out = "out";
    const CascadeStage& st = stages[i];
    const StageCircuit& c = CircuitOf(st, kind);
    circuit += c.SpiceLines(ResponseOf(kind), st.Parts, opAmp, k, in, out);
    largestCapacitance =
        std::fmax(largestCapacitance, LargestCapacitor(c, ResponseOf(kind), st.Parts));
    in = out;
  }
  return SpiceDeck(s, circuit, opAmp, analyses, largestCapacitance);
}

std::optional<SpiceAnalyses> SizeCascadeSpiceAnalyses(FilterKind kind,
                                                      const std::vector<CascadeStage>& stages,
                                                      const OpAmpModel& opAmp, double fcHz) {
  const auto t = CascadeTransferFromParts(kind, stages, opAmp);
  if (!t || !(fcHz > 0 && std::isfinite(fcHz))) return std::nullopt;
  SpiceAnalyses a;
  // If the defaults are 2 decades each side and 201 points, fc = 1 kHz sweeps from 10 Hz to 100
  // kHz at (201−1)/4 = 50 points a decade.
  const double span = std::pow(10.0, kDefaultSweepDecadesEachSide);
  a.AcFromHz = fcHz / span;
  a.AcToHz = fcHz * span;
  a.AcPointsPerDecade =
      (kDefaultSweepPoints - 1) / static_cast<int>(2 * kDefaultSweepDecadesEachSide);
  double stop = CascadeStepDurationS(*t);
  // An unstable cascade, or one whose step cannot be computed, has no duration; 20 periods of fc
  // are used instead, which is 20 ms at 1 kHz.
  if (!std::isfinite(stop)) stop = 20 / fcHz;
  a.TranStopS = stop;
  a.TranStepS = stop / kPrintSteps;
  double fastest = fcHz;
  // At least 100 steps a period of the fastest ringing (each pole pair's fo at the most).
  for (const StageTransfer& f : t->Factors) {
    if (f.Order == 1) continue;
    const double pair = PolePairParameters(f).Fo;
    if (std::isfinite(pair)) fastest = std::max(fastest, pair);
  }
  // The maximum step is the smaller of a quarter of the print step and a hundredth of the fastest
  // period. A 5 ms stop at fc = 1 kHz gives min(1.25 µs, 10 µs) = 1.25 µs.
  a.TranMaxStepS = std::min(a.TranStepS / 4, 1 / (100 * fastest));
  a.StepRiseS = a.TranMaxStepS * 1e-6;
  return a;
}

std::optional<std::string> CascadeSpiceNetlist(FilterKind kind,
                                               const std::vector<CascadeStage>& stages,
                                               const OpAmpModel& opAmp, double fcHz) {
  const std::optional<SpiceAnalyses> a = SizeCascadeSpiceAnalyses(kind, stages, opAmp, fcHz);
  if (!a) return std::nullopt;
  return CascadeSpiceNetlist(kind, stages, opAmp, *a);
}
