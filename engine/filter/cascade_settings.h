#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include "engine/filter/cascade_design.h"
#include "engine/stage/stage_transfer.h"

// What a user asks of a cascade, as the command line takes it and a design file holds it: the
// design request, the op-amp in every stage, and the stop-band requirement (fs, As) that picks
// the order when one is given.

struct CascadeSettings {
  CascadeRequest Design;            // with a stop band, Prototype.Order is the order found for it
  double GbwHz = kNoValue;          // NaN: ideal op-amps
  double FsHz = kNoValue;           // NaN (with As NaN): the order is given
  double AttenuationDb = kNoValue;  // As in dB below the pass band's maximum
};

// Whether fs or As is given: the order then comes from them.
bool HasStopBand(const CascadeSettings& settings);

// With a stop band, finds the smallest order that meets it (FindMinimumOrder, with its checks)
// and writes it into the request; without one nothing is done.
std::optional<CascadeProblem> ApplyStopBandOrder(CascadeSettings& settings);

// ApplyStopBandOrder, then DesignCascade (which `stop` can end early).
CascadeDesign DesignFromSettings(CascadeSettings& settings,
                                 const std::atomic<bool>* stop = nullptr);

// The op-amp of every stage: ideal without a GBW, else single-pole.
OpAmpModel CascadeOpAmp(const CascadeSettings& settings);

// The words of the command line and the design files: "butterworth", "bessel", "chebyshev",
// "linkwitz-riley"; the cutoff conventions "3db", "edge", "6db".
std::string_view CascadeResponseName(CascadeResponse response);
std::optional<CascadeResponse> CascadeResponseFromName(std::string_view name);
std::string_view CutoffConventionName(CutoffConvention convention);
