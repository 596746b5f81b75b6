#pragma once

#include <cmath>

#include "engine/filter/cascade_transfer.h"
#include "engine/filter/prototype.h"

// The figures of a cascade's curves, against its request.
//
// The reference level: the pass-band gain (at DC for a low-pass, at high frequency for a
// high-pass, the op-amps' bandwidth aside), raised by the prototype's own maximum above it (the
// ripple of an even-order Chebyshev filter). The cutoff lies 3.01 dB below it, and
// the attenuation at fs is measured from it. A peak that a slow op-amp adds moves neither: the
// cutoff stays where the circuit's gain is 3.01 dB below what it passes at DC.
//
// The pass band is DC to fc for a low-pass and fc to 100·fc for a high-pass, sampled at 2001
// points evenly spaced in f/fc (low-pass) or fc/f (high-pass), so that the ripple near the band
// edge is sampled as finely as at its other end. The ripple is a figure of a response that has
// one (Chebyshev): the largest minus the smallest gain over its ripple band, which ends at the
// ripple edge, below fc (above it for a high-pass) with the 3 dB convention; sampled the same
// way, each extreme refined by golden-section search.
//
// The cutoff is one figure for every response and convention: where the gain is 3.01 dB below
// the reference, as a single stage's. A convention's own level (a Chebyshev filter's ripple edge,
// a Linkwitz–Riley filter's −6.02 dB) places fc in the design, but a crossing at a fraction of a
// decibel is no figure to read: with rounded parts the ripple moves it by tens of percent.

struct CascadeFigures {
  bool Stable = false;
  double ReferenceDb = kNoValue;    // the reference level above
  double PassBandMaxDb = kNoValue;  // the largest gain in the pass band
  // Where the gain crosses kCutoffLevelDb below the reference, the crossing nearest the
  // stop band (searched from fc·100 down for a low-pass, from fc/100 up for a high-pass). NaN
  // when the gain is at or above the level at fc·100 (fc/100 for a high-pass) or below it at
  // fc/100 (fc·100).
  double CutoffHz = kNoValue;
  double RippleDb = kNoValue;  // over the ripple band; NaN for a response without ripple
  // The reference minus the gain at fs; NaN without fs.
  double AttenuationAtFsDb = kNoValue;
  // The largest |gain − requested gain| in the pass band, in dB.
  double LargestDeviationDb = kNoValue;
  double OvershootPercent = kNoValue;  // see CascadeStepFigures
  double SettlingTimeS = kNoValue;     // to within 1 % of the pass-band gain
  double GroupDelayAtDcS = kNoValue;   // low-pass only
  // The largest group delay from fc/100 to 100·fc, and for a low-pass from DC: 0 Hz when the
  // delay is largest at DC, so never below GroupDelayAtDcS.
  double GroupDelayPeakS = kNoValue;
  double GroupDelayPeakHz = kNoValue;
};

inline constexpr double kCascadeSettlingBand = 0.01;

// The cutoff's level below the reference: half the power, −3.0103 dB.
inline const double kCutoffLevelDb = 10 * std::log10(0.5);

// fsHz may be NaN (no stop frequency). lowPass is the design's prototype: its convention's level,
// its maximum above the pass-band gain and its ripple band.
CascadeFigures CalcCascadeFigures(const CascadeTransfer& real, const CascadeTransfer& requested,
                                  double fcHz, const Prototype& lowPass, double fsHz);

// The reference level above, in dB.
double CascadeReferenceDb(const CascadeTransfer& transfer, const Prototype& lowPass);

// The smallest and largest gain in dB over the pass band from its far end (DC, or 100 times the
// edge for a high-pass) to edgeHz, sampled at `points` points as the pass band above. NaN for
// fewer than two points or an edge that is no positive finite number.
struct GainRangeDb {
  double Min = kNoValue;
  double Max = kNoValue;
};
GainRangeDb CascadeGainRangeDb(const CascadeTransfer& transfer, double edgeHz, int points);

// The crossing of referenceDb + levelDb nearest the stop band, searched as CutoffHz above by
// the one crossing search of a stage and a filter (CrossingNu, ±2 decades around fc).
double CascadeCutoffHz(const CascadeTransfer& transfer, double fcHz, double referenceDb,
                       double levelDb);

// The crossing of referenceDb + levelDb next to startHz: from there the gain is followed in
// steps of 2 % towards the stop band (while above the level) or the pass band (while below), at
// most two decades, and the last step bisected. NaN when no crossing lies within that span.
double CascadeCutoffNearHz(const CascadeTransfer& transfer, double startHz, double referenceDb,
                           double levelDb);
