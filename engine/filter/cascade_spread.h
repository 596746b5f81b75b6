#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/stage/stage_transfer.h"
#include "engine/tolerance/tolerance_spread.h"

// The Monte Carlo spread of a whole cascade, with every part of every stage anywhere within its
// tolerance, and its yield.
//
// The draws follow the single-stage spread's rules (engine/tolerance/tolerance_spread.h): one
// std::mt19937_64 seeded with Seed for the whole run, each deviation DrawDeviation, each part
// nominal · ToleranceFactor(tolerance, deviation). Sample i draws the stages in order, first
// stage first, and within a second-order stage its parts in the order R1, R2, R3, R4, C1, C2
// (a follower has no R3, R4); a first-order stage draws R1, R3, R4 (with gain), C1.
//
// Each sample gives its cutoff, the gain at fc and, with a stop frequency, its attenuation
// there. The cutoff is where the gain crosses the convention's level below the sample's reference
// level (CascadeReferenceDb: its pass-band gain plus the prototype's maximum above it, the ripple
// of an even-order Chebyshev filter); the crossing is the one next to the nominal cutoff, which
// is the nominal design's figure (CalcCascadeFigures). A sample
// passes when its cutoff lies within YieldTolerance of fc and, with a stop frequency, its
// attenuation at fs is at least As. A sample whose parts give no stable cascade fails.

struct CascadeSpreadRequest {
  CascadeDesign Design;  // the nominal cascade (stages, prototype, its convention)
  FilterKind Kind = FilterKind::LowPass;
  double FcHz = 1e3;
  double RTolerance = 0.01;
  double CTolerance = 0.05;
  std::int32_t Samples = kDefaultSpreadSamples;
  std::uint64_t Seed = kDefaultSpreadSeed;
  OpAmpModel OpAmp = OpAmpModel::Ideal();
  double YieldTolerance = 0.05;  // ±5 %
  double FsHz = kNoValue;        // NaN: no stop-band requirement
  double AttenuationDb = kNoValue;
};

enum class CascadeSpreadProblem {
  InvalidDesign,     // the design has a problem or its parts give no stable cascade
  InvalidTolerance,  // a part tolerance negative or not below 1, a yield tolerance not positive
  InvalidSamples,    // fewer than one sample
  InvalidStopBand,   // fs given but not a positive finite number, or As then not positive finite
};

struct CascadeSpread {
  std::optional<CascadeSpreadProblem> Problem;
  std::int32_t Samples = 0;
  std::int32_t InvalidSamples = 0;  // no stable cascade, or no cutoff found
  double NominalCutoffHz = kNoValue;
  SpreadFigures CutoffHz;    // over the samples with a cutoff
  SpreadFigures GainAtFcDb;  // over the stable samples
  std::int32_t Passing = 0;
  double Yield = kNoValue;        // Passing / Samples
  std::vector<double> Cutoffs;    // every sample's in order (NaN when it has none)
  std::vector<double> GainsAtFc;  // dB, NaN for an unstable sample
};

CascadeSpread CalcCascadeSpread(const CascadeSpreadRequest& request);
