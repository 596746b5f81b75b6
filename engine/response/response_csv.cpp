/*
 * Turns frequency-response and step-response points into CSV text, a header line and then one line
 * per point with ShortestNumberText numbers, and checks with AllFinite whether a curve has only
 * finite numbers to write.
 */
#include "engine/response/response_csv.h"

#include <algorithm>
#include <cmath>

#include "engine/numeric/number_text.h"

std::string ResponseCsv(std::span<const ResponsePoint> points) {
  std::string csv = "frequency_hz,magnitude_db,phase_deg,group_delay_s\n";
  for (const ResponsePoint& p : points) {
    // The columns follow the header's order, comma-separated with no spaces.
    csv += ShortestNumberText(p.FrequencyHz) + ',' + ShortestNumberText(p.MagnitudeDb) + ',' +
           ShortestNumberText(p.PhaseDeg) + ',' + ShortestNumberText(p.GroupDelayS) + '\n';
  }
  return csv;
}

std::string StepCsv(std::span<const StepPoint> points) {
  std::string csv = "time_s,output\n";
  for (const StepPoint& p : points) {
    csv += ShortestNumberText(p.TimeS) + ',' + ShortestNumberText(p.Output) + '\n';
  }
  return csv;
}

bool AllFinite(std::span<const ResponsePoint> points) {
  // An empty span gives true, since all_of over nothing holds.
  return std::all_of(points.begin(), points.end(), [](const ResponsePoint& p) {
    return std::isfinite(p.FrequencyHz) && std::isfinite(p.MagnitudeDb) &&
           std::isfinite(p.PhaseDeg) && std::isfinite(p.GroupDelayS);
  });
}

bool AllFinite(std::span<const StepPoint> points) {
  return std::all_of(points.begin(), points.end(), [](const StepPoint& p) {
    return std::isfinite(p.TimeS) && std::isfinite(p.Output);
  });
}
