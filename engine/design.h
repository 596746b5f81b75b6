#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Component design of the Sallen-Key stage: computes R1, R2, C1, C2 (and R3, R4 for a stage with
// gain resistors) for the request, rounds them to their E-series and analyses the rounded parts.
// Floating-point errors (FloatingPointError) pass to the caller.
void CalcCircuitConstants(double fo, double Q, double H, std::int32_t ESeriesR,
                          std::int32_t ESeriesC, bool IsLPF);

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

// Where the design reads the reference-impedance text: the main window installs a reader of its
// EditStdR field; tests install their own. The design calls it at its start and once more at
// the start of a design with gain resistors. Without a reader the entry reads as empty.
void SetReferenceImpedanceReader(std::function<std::u16string()> reader);
