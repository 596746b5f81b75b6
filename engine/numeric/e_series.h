#pragma once

#include <cstdint>

// E-series rounding. Series number 0 means no rounding.

// Value with index i of series En on the decade 1 to 10 (index 0 is 1.0, index n is 10.0).
// NaN for n = 0, which names no series.
double ESeriesValue(std::int32_t i, std::int32_t n);

// Rounds x to the value of En nearest on a logarithmic scale, keeping its sign.
// Zero, NaN, infinities, n = 0 and negative n return x unchanged.
double RoundToESeries(double x, std::int32_t n);
