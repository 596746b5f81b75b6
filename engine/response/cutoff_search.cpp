#include "engine/response/cutoff_search.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/numeric/scalar_search.h"
#include "engine/response/stage_response.h"

namespace {

constexpr int kPointsPerDecade = 100;

}  // namespace

double FactorPowerGain(const StageTransfer& t, double nu) {
  const auto& d = t.Den;
  const double nu2 = nu * nu;
  const double re = d[0] - d[2] * nu2;
  const double im = (d[1] - d[3] * nu2) * nu;
  double num = t.Gain * t.Gain;
  for (int i = 0; i < t.Zeros; ++i) num *= nu2;
  return num / (re * re + im * im);
}

std::vector<double> CrossingGrid(int decades) {
  const double edge = std::pow(10.0, decades);
  return LogSpacedFrequencies(1 / edge, edge, 2 * decades * kPointsPerDecade + 1);
}

double CrossingNu(std::span<const StageTransfer> factors, FilterKind kind, double centreRadPerS,
                  std::span<const double> grid, double levelPower) {
  if (factors.empty() || grid.empty()) return std::nan("");
  // Each factor's ν per ν of the centre: exactly 1 for a factor at the centre.
  std::vector<double> ratio(factors.size());
  for (std::size_t k = 0; k < factors.size(); ++k) {
    ratio[k] =
        factors[k].ScaleRadPerS == centreRadPerS ? 1.0 : centreRadPerS / factors[k].ScaleRadPerS;
  }
  const auto power = [&](double nu) {
    double p = FactorPowerGain(factors[0], nu * ratio[0]);
    for (std::size_t k = 1; k < factors.size(); ++k)
      p *= FactorPowerGain(factors[k], nu * ratio[k]);
    return p;
  };
  const auto reached = [&](double nu) {
    const double p = power(nu);
    return kind == FilterKind::LowPass ? p <= levelPower : p >= levelPower;
  };

  // The stop band is the side where the gain lies below the level: the low-pass's top, the
  // high-pass's bottom. The scan runs from there; `inside` is the first point found above it.
  const bool fromTop = kind == FilterKind::LowPass;
  const std::size_t n = grid.size();
  const auto at = [&](std::size_t i) { return grid[fromTop ? n - 1 - i : i]; };
  const auto below = [&](double nu) { return fromTop ? reached(nu) : !reached(nu); };
  if (!below(at(0))) return std::nan("");
  for (std::size_t i = 1; i < n; ++i) {
    if (below(at(i))) continue;
    // The level is reached at the higher of the two neighbours, not at the lower.
    const double lower = std::log(fromTop ? at(i) : at(i - 1));
    const double higher = std::log(fromTop ? at(i - 1) : at(i));
    return std::exp(BisectBoundary([&](double x) { return reached(std::exp(x)); }, lower, higher,
                                   {100, 1e-15, false}));
  }
  return std::nan("");
}
