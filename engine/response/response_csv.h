#pragma once

#include <span>
#include <string>

#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"

// The curves as CSV text, numbers as the shortest text that reads back to the same double, one
// line per point, each line ending in a line feed.

// frequency_hz,magnitude_db,phase_deg,group_delay_s
std::string ResponseCsv(std::span<const ResponsePoint> points);

// time_s,output
std::string StepCsv(std::span<const StepPoint> points);

// Whether every number of the points is finite: a curve with a NaN or an infinity is no data to
// write.
bool AllFinite(std::span<const ResponsePoint> points);
bool AllFinite(std::span<const StepPoint> points);
