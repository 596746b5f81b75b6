/*
 * Turns frequency-response and step-response samples into CSV text: a fixed header row, then one
 * comma-separated row per point in order, each number written by ShortestNumberText; an empty span
 * gives the header alone.
 */
#include "engine/response_csv.h"

#include "engine/number_text.h"

std::string ResponseCsv(std::span<const ResponsePoint> points) {
  std::string csv = "frequency_hz,magnitude_db,phase_deg,group_delay_s\n";
  for (const ResponsePoint& p : points) {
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
