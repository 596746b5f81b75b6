#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/filter/cascade_design.h"
#include "engine/stage/stage_transfer.h"
#include "engine/tolerance/tolerance_spread.h"

// The yield mask's margin in dB beyond the pass band's ripple, unless one is asked for.
inline constexpr double kDefaultMaskMarginDb = 0.5;

// The Monte Carlo spread of a whole cascade, with every part of every stage anywhere within its
// tolerance, and its yield.
//
// The samples are SpreadDraws' of the design's stages, seeded with Seed, as the single stage's
// spread draws its one stage (engine/tolerance/spread_draws.h): one generator for the whole run,
// the stages in order, first stage first, within a second-order stage its parts in the order R1,
// R2, R3, R4, C1, C2 (a follower has no R3, R4); a first-order stage draws R1, R3, R4 (with
// gain), C1.
//
// Each sample gives its −3 dB frequency (where the gain is 3.01 dB below its reference level,
// CascadeReferenceDb: the sample's own pass-band gain, raised by an even-order Chebyshev
// filter's ripple), the crossing next to the nominal one, which every response has and which
// moves smoothly with the parts, unlike a cutoff at a ripple edge of 0.01 dB; its gain at fc; and
// its yield against a mask:
//
// - pass band: from DC (a high-pass: 100 times the edge) to the pass-band edge, every gain lies
//   within [reference − drop − MarginDb, reference + MarginDb]. The edge and the drop are the
//   ripple band's edge and the ripple for a Chebyshev filter, fc and the convention's level
//   (3.01 dB, 6.02 dB for Linkwitz–Riley) otherwise; the band is sampled at 201 points.
// - stop band, with a stop frequency: the reference minus the gain at fs is at least As.
//
// A sample is invalid when its parts give no stable cascade, or its gain does not cross the
// −3 dB level within two decades of the nominal crossing; it fails the mask and is left out of
// the spread figures. A valid nominal design has none with part tolerances below 100 % and an
// ideal op-amp; a slow op-amp can make a sample unstable.

struct CascadeSpreadRequest {
  CascadeDesign Design;  // the nominal cascade (stages, prototype, its convention)
  FilterKind Kind = FilterKind::LowPass;
  double FcHz = 1e3;
  double RTolerance = 0.01;
  double CTolerance = 0.05;
  std::int32_t Samples = kDefaultSpreadSamples;
  std::uint64_t Seed = kDefaultSpreadSeed;
  OpAmpModel OpAmp = OpAmpModel::Ideal();
  double MarginDb = kDefaultMaskMarginDb;  // the pass band's margin beyond the ripple
  double FsHz = kNoValue;                  // NaN: no stop-band requirement
  double AttenuationDb = kNoValue;
};

enum class CascadeSpreadProblem {
  InvalidDesign,     // the design has a problem or its parts give no stable cascade
  InvalidTolerance,  // a part tolerance negative or not below 1, a margin negative or not finite
  InvalidSamples,    // fewer than one sample
  InvalidStopBand,   // fs given but not a positive finite number, or As then not positive finite
};

struct CascadeSpread {
  std::optional<CascadeSpreadProblem> Problem;
  std::int32_t Samples = 0;
  std::int32_t InvalidSamples = 0;    // see above
  double NominalCutoffHz = kNoValue;  // the nominal design's cutoff (−3.01 dB), as its figures
  SpreadFigures ThreeDbHz;            // over the valid samples
  SpreadFigures GainAtFcDb;           // over the stable samples
  std::int32_t Passing = 0;
  double Yield = kNoValue;        // Passing / Samples
  std::vector<double> ThreeDbs;   // every sample's in order (NaN for an invalid one)
  std::vector<double> GainsAtFc;  // dB, NaN for an unstable sample
  bool Stopped = false;           // asked to stop before it ended: figures of no use
};

// A run asked to stop through `stop` (looked at before every sample) ends early with Stopped set.
CascadeSpread CalcCascadeSpread(const CascadeSpreadRequest& request,
                                const std::atomic<bool>* stop = nullptr);
