#include "engine/numeric/axis_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/numeric/eng_value.h"

namespace {

// 10 to a whole power, correctly rounded on every platform: the powers up to 10^22 are exact
// doubles, and a negative power is one correctly rounded division. (Not every library's pow is
// correctly rounded: MinGW's gives 10^-6 one unit in the last place off.)
double PowerOfTen(double exponent) {
  if (std::fabs(exponent) > 22) return std::pow(10.0, exponent);
  double power = 1;
  for (double k = 0; k < std::fabs(exponent); ++k) power *= 10;
  return exponent < 0 ? 1 / power : power;
}

// The smallest round step not below raw.
double RoundStep(double raw, TickSteps steps) {
  if (steps == TickSteps::Degrees && raw > 10 && raw <= 180) {
    for (const double step : {15.0, 30.0, 45.0, 90.0, 180.0}) {
      if (step >= raw) return step;
    }
  }
  const double power = PowerOfTen(std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= raw * (1 - 1e-12)) return factor * power;
  }
  return 10 * power;
}

double StepFor(double lo, double hi, int target, TickSteps steps) {
  return RoundStep((hi - lo) / std::max(target, 1), steps);
}

// The trimmed engineering text of a value with the given decimals.
std::u16string EngText(double value, int decimals) {
  std::u16string text = FormatEngValue(value, 0, decimals);
  const auto first = text.find_first_not_of(u' ');
  return first == std::u16string::npos ? text : text.substr(first);
}

}  // namespace

std::vector<double> LinearTickValues(double lo, double hi, int target, TickSteps steps) {
  std::vector<double> ticks;
  if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return ticks;
  const double step = StepFor(lo, hi, target, steps);
  const double first = std::ceil(lo / step - 1e-9);
  const double last = std::floor(hi / step + 1e-9);
  // Steps below 1 are counted in their last decimal place, so that 3 × 0.2 gives 0.6 exactly.
  const double scale = step < 1 ? PowerOfTen(-std::floor(std::log10(step))) : 1.0;
  for (double k = first; k <= last; ++k) {
    const double value = std::round(k * step * scale) / scale;
    ticks.push_back(value == 0 ? 0.0 : value);  // no negative zero
  }
  return ticks;
}

std::vector<double> LogTickValues(double lo10, double hi10) {
  std::vector<double> ticks;
  if (!(lo10 < hi10) || !std::isfinite(lo10) || !std::isfinite(hi10)) return ticks;
  const double span = hi10 - lo10;
  if (span < 1) {
    for (const double value : LinearTickValues(std::pow(10.0, lo10), std::pow(10.0, hi10), 5)) {
      if (value > 0) ticks.push_back(value);
    }
    return ticks;
  }
  const double firstDecade = std::floor(lo10 - 1e-9);
  const double lastDecade = std::ceil(hi10 + 1e-9);
  const double every = span > 8 ? std::ceil(span / 6) : 1;
  const std::array<double, 3> withinDecade =
      span < 3 ? std::array<double, 3>{1, 2, 5} : std::array<double, 3>{1, 0, 0};
  const auto within = [&](double value) {
    const double at = std::log10(value);
    return at >= lo10 - 1e-9 && at <= hi10 + 1e-9;
  };
  for (double decade = firstDecade; decade <= lastDecade; ++decade) {
    if (std::fmod(decade, every) != 0) continue;
    for (const double factor : withinDecade) {
      if (factor == 0) continue;
      const double value = factor * PowerOfTen(decade);
      if (within(value)) ticks.push_back(value);
    }
  }
  // Decade ticks only: an end that lies more than half a decade from the nearest tick would
  // show a long stretch without a label, so that partial decade gets its 2 and 5 as well.
  if (withinDecade[1] == 0 && every == 1 && !ticks.empty()) {
    constexpr double kLongestBareEnd = 0.5;
    std::vector<double> extra;
    if (std::log10(ticks.front()) - lo10 > kLongestBareEnd) {
      for (const double factor : {2.0, 5.0}) {
        const double value = factor * PowerOfTen(std::floor(lo10));
        if (within(value)) extra.push_back(value);
      }
    }
    if (hi10 - std::log10(ticks.back()) > kLongestBareEnd) {
      for (const double factor : {2.0, 5.0}) {
        const double value = factor * PowerOfTen(std::floor(hi10));
        if (within(value)) extra.push_back(value);
      }
    }
    ticks.insert(ticks.end(), extra.begin(), extra.end());
    std::sort(ticks.begin(), ticks.end());
  }
  return ticks;
}

std::vector<std::u16string> EngTickLabels(std::span<const double> values) {
  std::vector<std::u16string> labels;
  labels.reserve(values.size());
  for (const double value : values) {
    int decimals = 0;
    while (decimals < 3) {
      const double back = ParseEngValue(EngText(value, decimals));
      if (std::fabs(back - value) <= 1e-9 * std::fabs(value)) break;
      ++decimals;
    }
    std::u16string label = EngText(value, decimals);
    // Micro as the windows write it everywhere else (the reading above takes only the letter).
    if (!label.empty() && label.back() == u'u') label.back() = u'\u00B5';
    labels.push_back(std::move(label));
  }
  return labels;
}

TickRange RoundOutToTicks(double lo, double hi, int target, TickSteps steps) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {0, 1};
  if (!(lo < hi)) {
    const double half = lo == 0 ? 1.0 : std::fabs(lo) * 0.5;
    return RoundOutToTicks(lo - half, hi + half, target, steps);
  }
  const double step = StepFor(lo, hi, target, steps);
  return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step};
}
