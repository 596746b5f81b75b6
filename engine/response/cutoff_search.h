#pragma once

#include <span>
#include <vector>

#include "engine/stage/stage_transfer.h"

// Where a filter's gain crosses a level: the one search behind the cutoff of a single stage and
// of a whole cascade. The filter is the product of its factors (one for a single stage).
//
// The gain is sampled on a grid of ν = ω / centre from 10^−decades to 10^decades, 100 points a
// decade spaced evenly on a log scale, and scanned from the stop-band end (the top for a
// low-pass, the bottom for a high-pass) towards the pass band. The crossing is the boundary
// between the last sample below the level and the first one at or above it, bisected on ln ν.
// So where the gain crosses the level more than once (the ripple of a Chebyshev pass band, a
// peak), the crossing nearest the stop band is the one found.

// |H(jν·ωo)|² of one factor at ν in units of its own ωo, from its polynomials (no guard against
// overflow: the searches compare it with a level).
double FactorPowerGain(const StageTransfer& factor, double nu);

// The grid of ν from 10^−decades to 10^decades, 100 points a decade (decades at least 1).
std::vector<double> CrossingGrid(int decades);

// ν of the crossing of the power gain |H|² = levelPower over a grid from CrossingGrid; NaN when
// the gain is at or above the level already at the grid's stop-band end, or nowhere within it.
double CrossingNu(std::span<const StageTransfer> factors, FilterKind kind, double centreRadPerS,
                  std::span<const double> grid, double levelPower);
