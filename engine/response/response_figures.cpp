/*
 * Reads one stage's frequency figures off its exact power gain: |H|² is sampled once on the
 * crossing grid, the cutoffs come from CrossingNu and the peak from a grid maximum refined on ln
 * ν, then the phase at fo and the pole pair are added; CalcResponseFigures adds the step figures
 * on top.
 */
#include "engine/response/response_figures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/numeric/scalar_search.h"
#include "engine/response/cutoff_search.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"

namespace {

// The searches run over 10⁻⁴·ωo to 10⁴·ωo, 100 points a decade, then refine on the exact curve.
constexpr int kSearchDecades = 4;

}  // namespace

ResponseFigures CalcFrequencyFigures(const StageTransfer& t) {
  ResponseFigures f;
  f.Stable = t.Stable;
  f.FoHz = t.NominalFoHz();
  f.PassBandDb = 20 * std::log10(std::abs(t.PassBandGain));
  // ν is in units of the stage's fo, so ν = 2 at fo = 1 kHz is 2 kHz.
  const double hzPerNu = f.FoHz;

  const std::vector<double> grid = CrossingGrid(kSearchDecades);
  std::vector<double> power(grid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) power[i] = FactorPowerGain(t, grid[i]);

  const auto crossing = [&](FilterKind towards) {
    // The level is half the pass-band power: a gain of 2 gives |H|² = 4 and a level of 2, that is
    // −3.01 dB.
    return CrossingNu(std::span<const StageTransfer>(&t, 1), towards, t.ScaleRadPerS, grid,
                      0.5 * t.PassBandGain * t.PassBandGain) *
           hzPerNu;
  };
  // One zero searches from both stop bands; no zeros is a low-pass and otherwise a high-pass.
  if (t.Zeros == 1) {
    f.LowerCutoffHz = crossing(FilterKind::HighPass);
    f.UpperCutoffHz = crossing(FilterKind::LowPass);
  } else {
    f.CutoffHz = crossing(t.Zeros == 0 ? FilterKind::LowPass : FilterKind::HighPass);
  }
  // The largest power gain (the curves have a single maximum); none at an end of the grid.
  const GridPeak peak = RefinedGridMaximum(
      grid, power, [&](double x) { return FactorPowerGain(t, std::exp(x)); }, {200, 1e-12, false});
  const double nu = peak.X;
  const double peakPower = peak.Value;
  // A peak must be an interior maximum above the pass-band power that rises at least kLeastPeakDb.
  if (peak.Inner && peakPower > t.PassBandGain * t.PassBandGain) {
    const double peakDb = 10 * std::log10(peakPower);
    if (peakDb - f.PassBandDb >= kLeastPeakDb) {
      f.HasPeak = true;
      f.PeakHz = nu * hzPerNu;
      f.PeakDb = peakDb;
      f.PeakHeightDb = peakDb - f.PassBandDb;
    }
  }
  f.PhaseAtFoDeg = EvaluateResponse(t, f.FoHz).PhaseDeg;
  const TransferParameters pair = PolePairParameters(t);
  f.PoleFoHz = pair.Fo;
  f.PoleQ = pair.Q;
  return f;
}

ResponseFigures CalcResponseFigures(const StageTransfer& t) {
  ResponseFigures f = CalcFrequencyFigures(t);
  f.OvershootPercent = StepOvershootPercent(t);
  f.SettlingTimeS = StepSettlingTimeS(t, kSettlingBand);
  return f;
}
