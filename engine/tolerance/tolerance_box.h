#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "engine/circuits/stage_circuit.h"
#include "engine/stage/filter_types.h"
#include "engine/stage/stage_transfer.h"

// The tolerance box of a part set: each part anywhere from nominal (1 - tolerance) to nominal
// (1 + tolerance), resistors with one tolerance, capacitors with the other.

// The factor a part's nominal value is multiplied by for a deviation v in [-1, 1]:
// 1 + tolerance v. Rounding keeps it monotonic in v, so a part drawn with |v| <= 1 never leaves
// the box that the corners (v = -1 and v = 1) span.
inline double ToleranceFactor(double tolerance, double v) { return 1 + tolerance * v; }

// The parts of a form, in the order R1, R2, R3, R4, C1, C2; a follower has no R3, R4.
std::size_t CountTolerancedParts(StageForm form);
// The part with index i of the form's parts, and whether it is a resistor.
double StageParts::*TolerancedPart(StageForm form, std::size_t i);
bool IsResistorPart(StageForm form, std::size_t i);

struct ValueRange {
  double Min = kNoValue;
  double Max = kNoValue;
};

// The extremes of fo, Q and H over the whole box.
//
// fo falls as any of R1, R2, C1, C2 rises and H rises with R4 and falls with R3, in the rounded
// arithmetic of the analysis too, so their extremes lie at corners of the box and bound every
// point of it exactly. Q does not: with x = sqrt(R2/R1), y = sqrt(C2/C1) and K = R4/R3,
//   low-pass:  1/Q = y (x + 1/x) - K / (y x),
//   high-pass: 1/Q = (y + 1/y) / x - K x y,
// which is monotonic in K and in y (low-pass) or x (high-pass) but has an interior minimum in
// the remaining ratio (x = 1 in a low-pass follower, y = 1 in a high-pass follower). When that
// point lies inside the box but at no corner (R2 a little off R1, say), Q is larger there than at
// every corner. Q's maximum is therefore taken at that minimum (x^2 = 1 - K/y^2,
// y^2 = 1/(1 - K x^2), clamped to the box) with the other ratios at their ends; its minimum lies
// at a corner. Both are rounded outward by a bound on the rounding error of the analysis, so
// that they bound Q at every point of the box as the analysis computes it.
//
// With a finite-GBW op-amp fo and Q are those of the pole pair (PolePairParameters) and H the
// pass-band gain; the same corners and point are then evaluated with that model, but no proof
// says that nothing in the box lies beyond them (Proven is false), and the spread widens them to
// every sample it draws.
struct WorstCase {
  ValueRange Fo;
  ValueRange Q;
  ValueRange H;
  // 1/Q reaches zero within the box: the stage can oscillate, and Q.Max is infinite.
  bool Unstable = false;
  // The ranges bound fo, Q and H at every point of the box (so with the ideal op-amp).
  bool Proven = true;
};

// The corners and the point of Q's maximum, analysed. NaN figures when the nominal parts give no
// valid stage or a tolerance is negative or not below 1.
WorstCase CalcWorstCase(FilterKind kind, StageForm form, const StageParts& parts, double rTolerance,
                        double cTolerance, const OpAmpModel& opAmp = OpAmpModel::Ideal());

// fo, Q and H of a part set: with an ideal op-amp as AnalyseStage gives them, with a finite GBW
// those of the pole pair and the pass-band gain. Nothing when the parts give no valid, stable
// stage.
std::optional<TransferParameters> StageFigures(FilterKind kind, StageForm form,
                                               const StageParts& parts, const OpAmpModel& opAmp);

// The same for a stage of any circuit (engine/circuits): its analysis with an ideal op-amp, else
// its pole pair and the magnitude of its pass band's gain.
std::optional<TransferParameters> CircuitFigures(const StageCircuit& circuit,
                                                 StageResponse response, const StageParts& parts,
                                                 const OpAmpModel& opAmp);

// The corners of the tolerance box analysed through the circuit: a range from the corners, not a
// proof (Proven false), NaN when the nominal parts give no stage.
WorstCase CalcCircuitCorners(const StageCircuit& circuit, StageResponse response,
                             const StageParts& parts, double rTolerance, double cTolerance,
                             const OpAmpModel& opAmp);
