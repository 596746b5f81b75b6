#pragma once

#include "engine/stage/stage_transfer.h"

// The figures an engineer reads off a stage's curves.
struct ResponseFigures {
  bool Stable = false;
  double FoHz = kNoValue;        // the stage's fo (ωo / 2π), where the phase is read
  double PassBandDb = kNoValue;  // the pass-band gain in dB
  // The half-power (−3 dB) frequency: where the gain has fallen (low-pass) or risen (high-pass)
  // to 3.01 dB below the pass-band gain, the crossing nearest the stop band (CrossingNu over
  // 10⁻⁴·fo to 10⁴·fo, as a cascade's cutoff). NaN when it lies outside that span.
  double CutoffHz = kNoValue;
  // A band-pass (one zero at DC) has two half-power frequencies around its centre instead, 3.01
  // dB below its centre gain; NaN for the others (and CutoffHz NaN for it).
  double LowerCutoffHz = kNoValue;
  double UpperCutoffHz = kNoValue;
  // The peak above the pass-band gain, where it rises at least kLeastPeakDb above it: its
  // frequency, its gain in dB and how far that lies above the pass band (dB). NaN without a
  // peak; a rise smaller than that is no peak but the rounding of a nearly flat curve.
  bool HasPeak = false;
  double PeakHz = kNoValue;
  double PeakDb = kNoValue;
  double PeakHeightDb = kNoValue;
  double PhaseAtFoDeg = kNoValue;  // on the branch continuous from DC
  // fo and Q of the pole pair: with a finite GBW, what the op-amp makes of fo and Q.
  double PoleFoHz = kNoValue;
  double PoleQ = kNoValue;
  // The step: the swing past the final value in percent of the pass-band gain, and the time
  // after which the output stays within 1 % of the pass-band gain around its final value.
  // NaN when the stage is unstable.
  double OvershootPercent = kNoValue;
  double SettlingTimeS = kNoValue;
};

inline constexpr double kSettlingBand = 0.01;
// The least rise above the pass band that counts as a peak (dB).
inline constexpr double kLeastPeakDb = 0.01;

ResponseFigures CalcResponseFigures(const StageTransfer& transfer);

// The frequency-domain figures alone (no step figures): cheaper, for redrawing a sweep.
ResponseFigures CalcFrequencyFigures(const StageTransfer& transfer);
