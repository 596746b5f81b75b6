#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

// The one-dimensional searches of the engine: the maximum of a function with a single peak in a
// bracket (golden-section search), the largest of a curve's samples refined by it, and the
// boundary where a condition starts to hold (bisection).
// Both are written out rather than taken from a library so that each caller keeps its own
// iteration cap and stopping width, and with them its figures to the last bit.

// When a search stops: after MaxSteps narrowings, or once the bracket is no wider than Width,
// which is absolute or relative to the bracket's second end.
struct SearchStop {
  int MaxSteps = 100;
  double Width = 1e-15;
  bool Relative = false;
};

// The point and value of the larger of the two inner points left when the search stopped.
struct SearchPeak {
  double X = 0.0;
  double Value = 0.0;
};

namespace scalar_search_detail {

inline bool Wider(double a, double b, const SearchStop& stop) {
  return std::abs(b - a) > (stop.Relative ? stop.Width * std::abs(b) : stop.Width);
}

}  // namespace scalar_search_detail

// Golden-section search for the largest f on [a, b], a < b, f with a single maximum there.
template <class F>
SearchPeak GoldenSectionMaximum(F&& f, double a, double b, const SearchStop& stop) {
  constexpr double kGolden = 0.6180339887498949;  // (√5 − 1) / 2
  double x1 = b - kGolden * (b - a);
  double x2 = a + kGolden * (b - a);
  double f1 = f(x1);
  double f2 = f(x2);
  for (int i = 0; i < stop.MaxSteps && scalar_search_detail::Wider(a, b, stop); ++i) {
    if (f1 < f2) {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + kGolden * (b - a);
      f2 = f(x2);
    } else {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - kGolden * (b - a);
      f1 = f(x1);
    }
  }
  return {f1 > f2 ? x1 : x2, std::max(f1, f2)};
}

// Bisection of [low, high] (either may be the larger) for the point where `atHigh` starts to
// hold: `atHigh` is false at `low` and true at `high`. Returns the middle of the last bracket.
template <class Condition>
double BisectBoundary(Condition&& atHigh, double low, double high, const SearchStop& stop) {
  for (int i = 0; i < stop.MaxSteps && scalar_search_detail::Wider(low, high, stop); ++i) {
    const double mid = 0.5 * (low + high);
    (atHigh(mid) ? high : low) = mid;
  }
  return 0.5 * (low + high);
}

// The largest sample of a curve over an ascending grid of positive x (values[i] the curve at
// grid[i]; the first of equal ones, NaN samples left out), refined by golden-section search on
// ln x between its two neighbours: f takes ln x. The refined point stands unless the sample
// itself is larger. At an end of the grid (Inner false) the sample stands as it is; without any
// sample X and Value are NaN.
struct GridPeak {
  std::size_t Index = 0;
  double X = std::numeric_limits<double>::quiet_NaN();
  double Value = std::numeric_limits<double>::quiet_NaN();
  bool Inner = false;
};

template <class F>
GridPeak RefinedGridMaximum(std::span<const double> grid, std::span<const double> values, F&& f,
                            const SearchStop& stop) {
  GridPeak out;
  std::size_t best = 0;
  while (best < values.size() && std::isnan(values[best])) ++best;
  if (best == values.size()) return out;
  for (std::size_t i = best + 1; i < values.size(); ++i) {
    if (values[i] > values[best]) best = i;
  }
  out.Index = best;
  out.X = grid[best];
  out.Value = values[best];
  if (best == 0 || best + 1 == grid.size()) return out;
  out.Inner = true;
  const SearchPeak peak =
      GoldenSectionMaximum(f, std::log(grid[best - 1]), std::log(grid[best + 1]), stop);
  if (!(values[best] > peak.Value)) {
    out.X = std::exp(peak.X);
    out.Value = std::max(peak.Value, values[best]);
  }
  return out;
}
