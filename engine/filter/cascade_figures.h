#pragma once

#include "engine/filter/cascade_transfer.h"

// The figures of a cascade's curves, against its request.
//
// The pass band is DC to fc for a low-pass and fc to 100·fc for a high-pass, sampled at 2001
// points evenly spaced in f/fc (low-pass) or fc/f (high-pass), so that the ripple near the band
// edge is sampled as finely as at its other end. Its maximum, or the pass-band gain where that
// is larger (a high-pass approaches it only far above 100·fc), is the reference of the cutoff,
// the ripple and the attenuation.

struct CascadeFigures {
  bool Stable = false;
  double PassBandMaxDb = kNoValue;  // the reference: the largest gain in the pass band
  // Where the gain crosses the convention's level below the pass band's maximum, the crossing
  // nearest the stop band (searched from fc·100 down for a low-pass, from fc/100 up for a
  // high-pass). NaN when the gain is at or above the level at fc·100 (fc/100 for a high-pass)
  // or below it at fc/100 (fc·100).
  double CutoffHz = kNoValue;
  double RippleDb = kNoValue;  // the pass band's maximum minus its minimum
  // The pass band's maximum minus the gain at fs; NaN without fs.
  double AttenuationAtFsDb = kNoValue;
  // The largest |gain − requested gain| in the pass band, in dB.
  double LargestDeviationDb = kNoValue;
  double OvershootPercent = kNoValue;  // see CascadeStepFigures
  double SettlingTimeS = kNoValue;     // to within 1 % of the pass-band gain
  double GroupDelayAtDcS = kNoValue;   // low-pass only
  double GroupDelayPeakS = kNoValue;   // the largest group delay from fc/100 to 100·fc
  double GroupDelayPeakHz = kNoValue;
};

inline constexpr double kCascadeSettlingBand = 0.01;

// fsHz may be NaN (no stop frequency). levelDb is the convention's level (negative).
CascadeFigures CalcCascadeFigures(const CascadeTransfer& real, const CascadeTransfer& requested,
                                  double fcHz, double levelDb, double fsHz);

// The frequency-domain figures that need no pass-band scan: the cutoff at levelDb below a given
// reference gain, searched as above. For the spread of many samples.
double CascadeCutoffHz(const CascadeTransfer& transfer, double fcHz, double referenceDb,
                       double levelDb);

// The crossing of referenceDb + levelDb next to startHz: from there the gain is followed in
// steps of 2 % towards the stop band (while above the level) or the pass band (while below), at
// most two decades, and the last step bisected. NaN when no crossing lies within that span.
double CascadeCutoffNearHz(const CascadeTransfer& transfer, double startHz, double referenceDb,
                           double levelDb);
