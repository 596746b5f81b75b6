#pragma once

#include <atomic>
#include <span>
#include <vector>

#include "engine/tolerance/tolerance_spread.h"

// The band of gain that the Monte Carlo samples of a tolerance spread cover: at each frequency the
// smallest and the largest gain in dB over the curves of the samples that give a valid, stable
// stage. The samples are those of DrawSampleParts, with the request's op-amp.

struct GainBand {
  std::vector<double> FrequencyHz;
  std::vector<double> MinDb;
  std::vector<double> MaxDb;
  // Samples that made a curve; the band is empty when none did.
  std::int32_t Curves = 0;
};

// The band at the given frequencies (positive). A run asked to stop through `stop` (checked before
// every sample is drawn) ends early and gives an empty band.
GainBand CalcGainBand(const ToleranceRequest& request, std::span<const double> frequenciesHz,
                      const std::atomic<bool>* stop = nullptr);
