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

// The search runs over 10⁻⁴·ωo to 10⁴·ωo, 100 points a decade, then refines on the exact curve.
constexpr double kSearchDecades = 4;
constexpr int kSearchPointsPerDecade = 100;

std::vector<double> SearchGrid() {
  const int count = static_cast<int>(2 * kSearchDecades * kSearchPointsPerDecade) + 1;
  return LogSpacedFrequencies(std::pow(10.0, -kSearchDecades), std::pow(10.0, kSearchDecades),
                              count);
}

}  // namespace

ResponseFigures CalcFrequencyFigures(const StageTransfer& t) {
  ResponseFigures f;
  f.Stable = t.Stable;
  f.FoHz = t.NominalFoHz();
  f.PassBandDb = 20 * std::log10(std::abs(t.PassBandGain));
  const double hzPerNu = f.FoHz;

  const std::vector<double> grid = SearchGrid();
  std::vector<double> power(grid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) power[i] = FactorPowerGain(t, grid[i]);

  f.CutoffHz = CrossingNu(std::span<const StageTransfer>(&t, 1),
                          t.Zeros == 0 ? FilterKind::LowPass : FilterKind::HighPass, t.ScaleRadPerS,
                          static_cast<int>(kSearchDecades), 0.5 * t.PassBandGain * t.PassBandGain) *
               hzPerNu;
  // The largest power gain (the curves have a single maximum); none at an end of the grid.
  const GridPeak peak = RefinedGridMaximum(
      grid, power, [&](double x) { return FactorPowerGain(t, std::exp(x)); }, {200, 1e-12, false});
  const double nu = peak.X;
  const double peakPower = peak.Value;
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
