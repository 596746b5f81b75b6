#pragma once

#include <span>
#include <vector>

#include "engine/stage/stage_transfer.h"

// The response to a unit step at t = 0 from rest, computed exactly, of one stage or of a chain of
// stages (a cascade): a lone second-order stage whose real poles lie apart as the sum of its two
// exponentials, otherwise by advancing the state by the matrix exponential of the state
// equations, so the samples carry no discretisation error. Each stage's equations are written as
// a cascade of sections that keeps every entry of the order of its poles (a first-order section
// for the op-amp's pole, then the pole pair in controllable form), in a time unit common to the
// chain. The step cannot be computed, and the curves are empty, the outputs and figures NaN, when
// a pole pair that the state equations carry is real and more than 10⁶ apart, when a stage's
// op-amp pole lies more than 10¹² times faster than its pair decays, or when one stage of a chain
// decays more than 10¹² times faster than the slowest. A step that rings more than 10⁴ times
// faster than it decays (Q above about 5000) has no settling time, overshoot or default step
// duration: its scan would take too long. The value at t = 0 is the one just after the step: 0
// for a low-pass, the high-frequency gain for an ideal high-pass. A stable step at a time so late
// that the state equations times it overflow has settled: its output there is the final value.

struct StepPoint {
  double TimeS = 0;
  double Output = 0;
};

inline constexpr int kDefaultStepPoints = 1001;

// Stages in signal order, with what the whole passes: a stage alone is a chain of one.
struct StepChain {
  std::span<const StageTransfer> Factors;
  double PassBandGain = 0;  // the product of the factors' pass-band gains
  bool Stable = false;      // every factor stable
};

// A stage as a chain of one.
StepChain StageStepChain(const StageTransfer& transfer);

// What one scan of the output finds.
struct StepFigures {
  // How far the output swings past its final value, in percent of the pass-band gain: above the
  // DC gain for a low-pass, below zero (against the initial jump) for a high-pass. 0 when it
  // never does.
  double OvershootPercent = kNoValue;
  // The last time the output is farther than the band (times the pass-band gain) from its final
  // value; 0 when it never is.
  double SettlingTimeS = kNoValue;
};

// As the stage's functions below, for a chain.
std::vector<StepPoint> ChainStepResponse(const StepChain& chain, double untilS, int points);
std::vector<double> ChainStepResponseAt(const StepChain& chain, std::span<const double> timesS);
double ChainStepFinalValue(const StepChain& chain);
// NaN figures when the chain is unstable or its step cannot be computed.
StepFigures ChainStepFigures(const StepChain& chain, double band);
double ChainStepDurationS(const StepChain& chain);

// points samples from 0 to untilS (both included), evenly spaced; one point is t = 0 alone.
// Empty when untilS is negative or no number, or the step cannot be computed.
std::vector<StepPoint> StepResponse(const StageTransfer& transfer, double untilS, int points);

// The output at each of the given times (ascending, not negative); NaN for a time that is not,
// and for every time when the step cannot be computed.
std::vector<double> StepResponseAt(const StageTransfer& transfer, std::span<const double> timesS);

// Where the output settles: the DC gain for a low-pass, 0 for a high-pass. NaN when unstable.
double StepFinalValue(const StageTransfer& transfer);

// The last time the output is farther than band·|pass-band gain| from its final value (0 if it
// never is). NaN when the stage is unstable or its step cannot be computed.
double StepSettlingTimeS(const StageTransfer& transfer, double band);

// How far the output swings past its final value, in percent of the pass-band gain: above the
// DC gain for a low-pass; below zero (against the initial jump) for a high-pass. 0 when it never
// does; NaN when the stage is unstable or its step cannot be computed.
double StepOvershootPercent(const StageTransfer& transfer);

// A time span long enough to show the output settled within 0.1 % of the pass-band gain: the
// settling time for that band and a quarter more. NaN when the stage is unstable or its step
// cannot be computed.
double DefaultStepDurationS(const StageTransfer& transfer);
