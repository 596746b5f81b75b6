#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/stage/filter_types.h"
#include "engine/tolerance/spread_draws.h"
#include "engine/tolerance/spread_inputs.h"
#include "engine/tolerance/tolerance_box.h"

// The spread of fo, Q and H when every part lies anywhere within its tolerance: a Monte Carlo run
// and the worst case over the tolerance box.
//
// The samples are SpreadDraws' of the one second-order stage, seeded with Seed
// (engine/tolerance/spread_draws.h): the same on every platform and standard library, the parts
// of each sample drawn in the order R1, R2, R3, R4, C1, C2 (a follower has no R3, R4). Each
// sample is analysed with AnalyseStage (or, with a finite GBW, by StageFigures), and the figures
// are summed in sample order, so the same request gives the same figures to the last bit.

inline constexpr std::uint64_t kDefaultSpreadSeed = 5489;  // std::mt19937_64's default seed
inline constexpr std::int32_t kDefaultSpreadSamples = 10000;

struct ToleranceRequest {
  FilterKind Kind = FilterKind::LowPass;
  StageForm Form = StageForm::Follower;
  StageParts Parts;
  double RTolerance = 0.01;  // 1 %
  double CTolerance = 0.05;  // 5 %
  std::int32_t Samples = kDefaultSpreadSamples;
  std::uint64_t Seed = kDefaultSpreadSeed;
  // The op-amp: ideal (the analysis's fo, Q, H), or of finite GBW (fo and Q of the pole pair and
  // the pass-band gain, see StageFigures).
  OpAmpModel OpAmp = OpAmpModel::Ideal();
  // A stage of another circuit than the Sallen-Key one of Kind and Form, with its response: its
  // parts are drawn, its figures are CircuitFigures and its worst case the box's corners.
  const StageCircuit* Circuit = nullptr;
  StageResponse Response = StageResponse::LowPass;
};

// The figures of one quantity over the valid samples. Low and High are the 0.5 % and 99.5 %
// points: the sorted values interpolated linearly at position p (n - 1), counted from 0.
// StdDev is the sample standard deviation (divided by n - 1; 0 for one sample).
struct SpreadFigures {
  double Mean = kNoValue;
  double StdDev = kNoValue;
  double Min = kNoValue;
  double Max = kNoValue;
  double Low = kNoValue;
  double High = kNoValue;
};

inline constexpr double kSpreadLowPoint = 0.005;
inline constexpr double kSpreadHighPoint = 0.995;

enum class ToleranceProblem {
  InvalidParts,      // the nominal parts give no valid stage
  InvalidTolerance,  // a tolerance negative or not below 1
  InvalidSamples,    // fewer than one sample or more than kMostSpreadSamples
};

struct ToleranceSpread {
  std::optional<ToleranceProblem> Problem;
  std::uint64_t Seed = 0;
  std::int32_t Samples = 0;
  // Samples whose parts give no valid, stable stage: left out of the figures.
  std::int32_t InvalidSamples = 0;
  TransferParameters Nominal;  // the nominal parts with the request's op-amp
  SpreadFigures Fo;
  SpreadFigures Q;
  SpreadFigures H;
  // With a finite GBW widened to every sample (Worst.Proven is then false).
  WorstCase Worst;
  // fo, Q and H of every sample in order (NaN for an invalid one), for histograms.
  std::vector<TransferParameters> Values;
  bool Stopped = false;
};

// A run asked to stop through `stop` (looked at before every sample) ends early with
// Stopped set and figures of no use.
ToleranceSpread CalcToleranceSpread(const ToleranceRequest& request,
                                    const std::atomic<bool>* stop = nullptr);

// The parts of every sample, in order, as the run draws them (for curves of the samples).
std::vector<StageParts> DrawSampleParts(const ToleranceRequest& request);

// The same draws one sample at a time (Next().front() is the sample's stage); nothing for a
// request that the run refuses.
std::optional<SpreadDraws> SampleDraws(const ToleranceRequest& request);

// The figures of the values that are no NaN, as described above.
SpreadFigures CalcSpreadFigures(std::vector<double> values);
