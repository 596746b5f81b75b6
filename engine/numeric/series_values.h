#pragma once

#include <cstdint>
#include <vector>

// The values of an E-series that lie in a range, as parts to choose from.

// Whether n names one of the standard series E3, E6, E12, E24, E48, E96, E192.
bool IsStandardESeries(std::int32_t n);

// Every value of series n from min to max (both included; a bound met to within one part in 10^9
// counts), ascending. Each value is the Double nearest to the decimal series value, ESeriesValue's
// mantissa times a power of ten (4.7n is the Double nearest to 4.7e-9), for decades 10^-20 to
// 10^22. Empty when n is not positive or the range holds no value.
std::vector<double> SeriesValuesInRange(std::int32_t n, double min, double max);
