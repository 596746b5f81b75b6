#include "common/e_series.h"

// Placeholder until the real routines land.
double ESeriesValue(std::int32_t, std::int32_t) { return 0; }
double RoundToESeries(double x, std::int32_t) { return x; }
