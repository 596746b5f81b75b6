#pragma once

#include <cstdint>

#include "engine/stage/filter_types.h"

struct TCalcState;

// Component design of the Sallen-Key stage: computes R1, R2, C1, C2 (and R3, R4 for a stage with
// gain resistors) for the request from the reference impedance, rounds them to their E-series and
// analyses the rounded parts. Reads EqualMode and ResultValid of the state and writes the parts,
// the working values and, through the analysis, the results. Every part is stored as soon as it
// is known, so a floating-point error (FloatingPointError, passed to the caller) leaves the steps
// before it done. When `unrounded` is given, each part's value before its last rounding is
// written there (R3 and R4 only by designs with gain resistors).
void CalcCircuitConstants(TCalcState& state, double fo, double Q, double H, std::int32_t ESeriesR,
                          std::int32_t ESeriesC, bool IsLPF, double referenceZ,
                          StageParts* unrounded = nullptr);

// The same on the run's CalcState.
void CalcCircuitConstants(double fo, double Q, double H, std::int32_t ESeriesR,
                          std::int32_t ESeriesC, bool IsLPF, double referenceZ);

struct QuadraticRoots {
  double First;   // real part, or the root of larger magnitude
  double Second;  // magnitude of the imaginary part, or the other root
  bool Complex;
};

// A design without gain resistors (a voltage follower): unity gain outside the equal-component
// form. Every other design has R3 and R4.
bool IsFollowerDesign(double H, bool equalMode);

// Whether the window shows the gain resistors R3 and R4 for the H entry's value: in the
// equal-component form, or for an H above 1 (NaN, an empty or unreadable entry, is no gain).
bool ShowsGainResistors(double h, bool equalMode);

// Roots of a*x^2 + b*x + c = 0, formed without cancellation.
QuadraticRoots SolveQuadratic(double a, double b, double c);
