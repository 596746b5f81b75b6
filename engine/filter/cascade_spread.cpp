/*
 * Runs the Monte Carlo yield of a cascade. After the request is checked, the nominal parts give
 * the crossing where each sample's cutoff search starts. Each sample's drawn parts then replace
 * the stages' parts, and its transfer gives the cutoff, the gain at fc, and a pass or fail against
 * the mask. The spread figures and the yield are computed from the per-sample vectors at the end.
 */
#include "engine/filter/cascade_spread.h"

#include <cmath>
#include <cstddef>

#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/tolerance/spread_draws.h"

namespace {

constexpr int kMaskPoints = 201;

bool PositiveFinite(double x) { return x > 0 && std::isfinite(x); }

// The draws of the design's stages, with their parts as built.
SpreadDraws CascadeDraws(const CascadeSpreadRequest& r) {
  std::vector<SpreadStage> stages;
  stages.reserve(r.Design.Stages.size());
  for (const CascadeStage& s : r.Design.Stages) {
    stages.push_back({s.Order, s.Form, s.Parts, CircuitOf(s, r.Kind).Parts(ResponseOf(r.Kind))});
  }
  return SpreadDraws(stages, r.RTolerance, r.CTolerance, r.Seed);
}

std::optional<CascadeSpreadProblem> Check(const CascadeSpreadRequest& r) {
  // A NaN tolerance or margin fails these comparisons and is rejected.
  if (!(r.RTolerance >= 0 && r.RTolerance < 1 && r.CTolerance >= 0 && r.CTolerance < 1) ||
      !(r.MarginDb >= 0 && std::isfinite(r.MarginDb))) {
    return CascadeSpreadProblem::InvalidTolerance;
  }
  if (r.Samples < 1) return CascadeSpreadProblem::InvalidSamples;
  // Only fs decides whether a stop band is asked for: As is checked only when fs is given, and As
  // without fs is ignored.
  if (!std::isnan(r.FsHz) && (!PositiveFinite(r.FsHz) || !PositiveFinite(r.AttenuationDb))) {
    return CascadeSpreadProblem::InvalidStopBand;
  }
  if (r.Design.Problem || r.Design.Stages.empty() || !PositiveFinite(r.FcHz)) {
    return CascadeSpreadProblem::InvalidDesign;
  }
  return std::nullopt;
}

}  // namespace

CascadeSpread CalcCascadeSpread(const CascadeSpreadRequest& r, const std::atomic<bool>* stop) {
  CascadeSpread out;
  out.Problem = Check(r);
  if (out.Problem) return out;
  const Prototype& lowPass = r.Design.LowPass;
  const auto nominal = CascadeTransferFromParts(r.Kind, r.Design.Stages, r.OpAmp);
  if (!nominal || !nominal->Stable) {
    out.Problem = CascadeSpreadProblem::InvalidDesign;
    return out;
  }
  const double threeDb = kCutoffLevelDb;
  const double nominalReference = CascadeReferenceDb(*nominal, lowPass);
  out.NominalCutoffHz = CascadeCutoffHz(*nominal, r.FcHz, nominalReference, threeDb);
  // With no nominal crossing, each sample's search starts at fc.
  const double start = std::isfinite(out.NominalCutoffHz) ? out.NominalCutoffHz : r.FcHz;
  // The mask's pass band: the ripple band with its ripple, or up to fc with the level there.
  const bool ripple = std::isfinite(lowPass.RippleEdge);
  const double edgeRatio = ripple ? lowPass.RippleEdge : 1;
  // A ratio of 0.8 at fc = 1 kHz puts the edge at 800 Hz for a low-pass and at 1.25 kHz for a
  // high-pass.
  const double edgeHz = r.Kind == FilterKind::LowPass ? r.FcHz * edgeRatio : r.FcHz / edgeRatio;
  // A level of −3.01 dB gives a drop of 3.01 dB below the reference.
  const double dropDb = ripple ? lowPass.RippleDb : -lowPass.LevelDb;
  const bool withStop = !std::isnan(r.FsHz);

  out.Samples = r.Samples;
  const auto count = static_cast<std::size_t>(r.Samples);
  // Both vectors are filled with NaN first, so a skipped sample leaves NaN in its slot.
  out.ThreeDbs.assign(count, kNoValue);
  out.GainsAtFc.assign(count, kNoValue);
  SpreadDraws draws = CascadeDraws(r);
  std::vector<CascadeStage> sample = r.Design.Stages;
  for (std::size_t i = 0; i < count; ++i) {
    // A stopped run returns with partly filled vectors and the yield still NaN.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      out.Stopped = true;
      return out;
    }
    const std::vector<StageParts>& parts = draws.Next();
    for (std::size_t s = 0; s < sample.size(); ++s) sample[s].Parts = parts[s];
    const auto t = CascadeTransferFromParts(r.Kind, sample, r.OpAmp);
    if (!t || !t->Stable) {
      ++out.InvalidSamples;
      continue;
    }
    const double reference = CascadeReferenceDb(*t, lowPass);
    // The gain at fc is kept even when no crossing is found, so GainAtFcDb covers every stable
    // sample.
    out.GainsAtFc[i] = CascadeGainDb(*t, r.FcHz);
    out.ThreeDbs[i] = CascadeCutoffNearHz(*t, start, reference, threeDb);
    if (std::isnan(out.ThreeDbs[i])) {
      ++out.InvalidSamples;
      continue;
    }
    const GainRangeDb band = CascadeGainRangeDb(*t, edgeHz, kMaskPoints);
    // With a 0 dB reference, a 0.5 dB ripple and a 0.5 dB margin, every band gain must lie within
    // [−1, 0.5] dB.
    bool passes = band.Max <= reference + r.MarginDb && band.Min >= reference - dropDb - r.MarginDb;
    if (passes && withStop) passes = reference - CascadeGainDb(*t, r.FsHz) >= r.AttenuationDb;
    if (passes) ++out.Passing;
  }
  out.ThreeDbHz = CalcSpreadFigures(out.ThreeDbs);
  out.GainAtFcDb = CalcSpreadFigures(out.GainsAtFc);
  // Invalid samples stay in the denominator as failures, so 950 passing out of 1000 gives 0.95.
  out.Yield = static_cast<double>(out.Passing) / static_cast<double>(out.Samples);
  return out;
}
