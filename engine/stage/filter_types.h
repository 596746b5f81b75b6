#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Value types of the filter engine: what a stage is, what it is made of, and what it gives.

// Low-pass or high-pass Sallen-Key stage.
enum class FilterKind { LowPass, HighPass };

// The amplifier around the stage: a unity-gain follower (no R3, R4), a non-inverting gain stage
// (H = 1 + R4/R3), or the equal-component form (R1 = R2, C1 = C2, with R3 and R4).
enum class StageForm { Follower, Gain, EqualComponents };

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// A stage's parts in ohms and farads, by name; NaN for a part the circuit lacks. A Sallen-Key
// stage has the roles of the main window's diagram (R3 from the inverting input to ground, R4
// from the output to the inverting input; a follower's R3 and R4 are NaN) and no C3. Other
// circuits give the names their own roles (engine/circuits).
struct StageParts {
  double R1 = kNoValue;
  double R2 = kNoValue;
  double R3 = kNoValue;
  double R4 = kNoValue;
  double C1 = kNoValue;
  double C2 = kNoValue;
  double C3 = kNoValue;
};

// fo in hertz, Q and the pass-band gain H as ratios.
struct TransferParameters {
  double Fo = kNoValue;
  double Q = kNoValue;
  double H = kNoValue;
};

// Whether a form has the gain resistors R3 and R4.
constexpr bool HasGainResistors(StageForm form) { return form != StageForm::Follower; }
