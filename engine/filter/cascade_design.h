#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/calculator/command_rules.h"
#include "engine/circuits/stage_circuit.h"
#include "engine/filter/cascade_types.h"
#include "engine/filter/prototype.h"
#include "engine/stage/filter_types.h"

// The design of a whole cascade: the stages of the prototype (CascadeSections), each designed
// with parts.
//
// Gain: the overall pass-band gain H ≥ 1 (at DC for a low-pass, at high frequency for a
// high-pass) is split equally over the m second-order stages, H^(1/m) each; the first-order stage
// is a follower unless it is the only stage, which then takes H with R3 and R4. An even-order
// Chebyshev filter sits at H at DC, with its ripple above it. In the equal-component form every
// second-order stage takes that form, its gain follows from its Q (3 − 1/Q), and the overall gain
// is their product, which stands in Gain instead of the request.
//
// The second-order stages take the request's topology ("sk": Sallen-Key, "mfb": multiple
// feedback, engine/circuits); the first-order stage is the RC stage whatever the topology, and
// the equal-component form is Sallen-Key's alone. A stage that inverts takes its gain as −|H|
// in its target, so the product of the targets carries the filter's sign.
//
// Each Sallen-Key second-order stage is designed as DesignStage designs one stage (reference
// impedance, E-series for R and C) and its result is AnalyseStage's. With BestPartSet each
// second-order stage takes the first set of its circuit's part search (SearchPartSets for
// Sallen-Key, SearchMfbPartSets for multiple feedback; default ranges) for its own fo, Q and |H|
// instead, unless that set rates worse than the rounded one; a search that cannot run (no series
// to search, series 0) leaves the rounded set.

struct CascadeRequest {
  FilterKind Kind = FilterKind::LowPass;
  PrototypeRequest Prototype;
  double FcHz = 1e3;
  double H = 1.0;
  double ReferenceZ = 10e3;
  std::string Topology = "sk";  // of the second-order stages
  std::int32_t ESeriesR = 24;   // 0: no rounding
  std::int32_t ESeriesC = 12;
  bool EqualComponents = false;
  bool BestPartSet = false;
};

struct CascadeStage {
  int Order = 2;                          // 1 or 2
  StageForm Form = StageForm::Follower;   // of a Sallen-Key or RC stage
  const StageCircuit* Circuit = nullptr;  // the stage's circuit (CircuitOf when not set)
  bool Inverting = false;                 // the stage turns its input over
  TransferParameters Target;              // Q is NaN for the first-order stage
  StageParts Parts;                       // what is built: rounded, or the search's set
  StageParts Unrounded;                   // the design's parts before rounding
  TransferParameters Result;              // what Parts give (Q NaN for the first-order stage)
  bool FromSearch = false;                // Parts are the part search's set
  std::vector<ProblemId> Warnings;        // the single-stage design's warnings
};

struct CascadeDesign {
  std::optional<CascadeProblem> Problem;
  int ProblemStage = -1;   // with StageNotRealisable: the stage's index, first stage 0
  Prototype LowPass;       // the prototype, with the convention and its level at fc
  double Gain = kNoValue;  // the overall target gain: the request, or the equal form's product
  std::vector<CascadeStage> Stages;  // first stage first
  bool Stopped = false;              // asked to stop before it ended: no stages
};

// The checks, in order: the stage targets' (fc, order, ripple), then fc within 1e-100 to
// 1e100 Hz, the gain (at most 1e100), the reference impedance (1e-100 to 1e100 Ω) and the series
// numbers. A design asked to stop through `stop` (looked at by the best part sets' searches) ends
// early with Stopped set and no stages.
CascadeDesign DesignCascade(const CascadeRequest& request, const std::atomic<bool>* stop = nullptr);

// The stage's circuit: the one it names, else the Sallen-Key or RC circuit of its order and form.
const StageCircuit& CircuitOf(const CascadeStage& stage, FilterKind kind);

// The product of the stages' signs: −1 when an odd number of them invert.
double CascadeSign(const std::vector<CascadeStage>& stages);
// Whether any stage inverts.
bool AnyInverting(const std::vector<CascadeStage>& stages);
