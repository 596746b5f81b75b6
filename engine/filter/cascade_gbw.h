#pragma once

#include <vector>

#include "engine/aids/needed_gbw.h"
#include "engine/filter/cascade_design.h"

// The op-amp bandwidth a whole cascade needs: the smallest gain-bandwidth product, the same in
// every stage, at which every stage's fo and Q stay within the tolerance of their ideal values:
// CalcNeededGbw per second-order stage, CalcFirstOrderNeededGbw for the first-order stage (whose
// op-amp's closed-loop pole, follower or with gain, moves its corner), the largest of them. NaN
// when a stage's parts give no stable stage; 10^-3 fc when no stage asks for more.

struct CascadeNeededGbw {
  double Gbw1Percent = kNoValue;
  double Gbw5Percent = kNoValue;
  int Limiting1Percent = -1;  // the stage that sets each figure (first stage 0), -1 for none
  int Limiting5Percent = -1;
};

CascadeNeededGbw CalcCascadeNeededGbw(FilterKind kind, const std::vector<CascadeStage>& stages,
                                      double fcHz, double openLoopGain = kDefaultOpenLoopGain);
