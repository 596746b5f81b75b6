#pragma once

#include <string>

// The shortest decimal text that reads back to the same double ("2.2e-08", "10000"): what the
// CSV, the SPICE netlist and the command line's JSON write.
std::string ShortestNumberText(double value);
