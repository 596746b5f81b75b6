#pragma once

#include <cstdint>

// The one program-wide record through which the commands, the design, the analysis, the main
// window and the report exchange the request, the component values, the results and the modes.
// Fields are in their declared order; every field starts at zero / false.
struct TCalcState {
  double FoOut = 0;  // results of the last analysis
  double QOut = 0;   // 0 after a failed analysis
  double HOut = 0;
  double C1 = 0;  // components of the last design, E-series rounded
  double C2 = 0;
  double R1 = 0;
  double R2 = 0;
  double R3 = 0;  // gain resistors: only designs with gain resistors write them
  double R4 = 0;
  double FoIn = 0;  // the request of the last design command
  double QIn = 0;
  double HIn = 0;    // at least 1 once a design command has run
  double R1Raw = 0;  // working values of the design and the analysis command
  double R2Raw = 0;
  double R3Raw = 0;
  double R4Raw = 0;
  double C1Raw = 0;
  double C2Raw = 0;
  std::int32_t ESeriesR = 0;  // 0 = no rounding
  std::int32_t ESeriesC = 0;
  bool IsLPF = false;
  bool FromDesign = false;
  bool ResultValid = false;
  bool EqualMode = false;
};

// The run's one instance.
extern TCalcState CalcState;
