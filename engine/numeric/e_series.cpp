#include "engine/numeric/e_series.h"

#include <cmath>
#include <limits>

namespace {

// 10^r is formed as Exp(r * kTenExp): this 15-digit factor, not the Double nearest to ln 10,
// so that every series value and decade factor comes out as it always has.
constexpr double kTenExp = 2.30258509299405;
// log10(x) is formed as Ln(x) * kLog10E.
constexpr double kLog10E = 0.4342944819032518;

// Exact decade factors for exponents -3 to 6; outside them the factor is Exp-based.
constexpr double kDecadeFactors[] = {0.001, 0.01, 0.1, 1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int kFirstExactDecade = -3;
constexpr int kLastExactDecade = 6;

double Log10(double x) { return std::log(x) * kLog10E; }

// Round half to even: the same as std::nearbyint in the default rounding mode, without its library
// call. Adding 2^52 to a smaller magnitude leaves no fraction bits, so the addition itself rounds.
double Round(double y) {
  constexpr double kTwoTo52 = 4503599627370496.0;
  const double a = std::fabs(y);
  if (!(a < kTwoTo52)) return y;  // already integral, or NaN
  return std::copysign((a + kTwoTo52) - kTwoTo52, y);
}

// The series value for an integral index held in a Double. Keeping the index in a Double lets the
// rounding step to a neighbour (index + 1) for any series number without integer overflow; for
// indices within 32 bits the result is the same as with an integer index. n must not be 0.
double SeriesValue(double i, std::int32_t n) {
  const double r = i / static_cast<double>(n);
  double v = std::exp(r * kTenExp);
  if (n > 24) {
    // Two-decimal series, with the two values that the printed tables have always used.
    const double w = Round(v * 100);
    if (w == 459) return 4.58;
    if (w == 919) return 9.2;
    return w / 100;
  }
  // One-decimal series: the historical E3..E24 values depart from 10^(i/n) here; the correction
  // goes on before the rounding.
  if (r > 0.395 && r < 0.687) v += 0.1;
  if (r > 0.896 && r < 0.937) v -= 0.1;
  return Round(v * 10) / 10;
}

}  // namespace

double ESeriesValue(std::int32_t i, std::int32_t n) {
  if (n == 0) return std::numeric_limits<double>::quiet_NaN();
  return SeriesValue(static_cast<double>(i), n);
}

double RoundToESeries(double x, std::int32_t n) {
  if (x == 0 || n == 0) return x;
  // No series has a negative number, and infinities and NaN have no nearest value: such inputs
  // are left as they are, like series 0.
  if (n < 0 || !std::isfinite(x)) return x;

  const double s = x < 0 ? -1.0 : 1.0;
  const double a = std::fabs(x);

  // Decade exponent. For a below 1 the subtraction makes Trunc act as floor; a logarithm that
  // comes out as an exact negative integer lands one decade lower with mantissa 10, which the
  // neighbour test below handles like any other mantissa. |c| stays below 400 for finite a.
  double c = Log10(a);
  if (c < 0) c -= 1;
  const int e = static_cast<int>(std::trunc(c));
  const double p = (e >= kFirstExactDecade && e <= kLastExactDecade)
                       ? kDecadeFactors[e - kFirstExactDecade]
                       : std::exp(static_cast<double>(e) * kTenExp);

  // At the bottom of the subnormal range the Exp-based factor underflows to zero. Tested before
  // the division, which would leave the division-by-zero flag set for the caller's checked step.
  if (p == 0) return x;
  const double h = a / p;

  // The rounded index; the neighbour on h's side then decides by the geometric midpoint.
  const double m = Round(static_cast<double>(n) * Log10(h));
  const double o = SeriesValue(m, n);
  double j = 0;
  double t = 0;
  if (h > o) {
    j = m + 1;
    t = 1;
  } else {
    j = m - 1;
    t = -1;
  }
  const double q = SeriesValue(j, n);
  const double d = ((o / h) * q / h - 1) * t;
  if (d < 0) return (q * s) * p;
  return (o * s) * p;
}
