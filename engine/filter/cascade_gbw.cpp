/*
 * Finds, for the 1 % and 5 % tolerances, the largest gain-bandwidth any stage asks for and the
 * index of the stage that asks for it. A NaN from any stage makes the whole result NaN.
 */
#include "engine/filter/cascade_gbw.h"

#include <cmath>
#include <cstddef>

CascadeNeededGbw CalcCascadeNeededGbw(FilterKind kind, const std::vector<CascadeStage>& stages,
                                      double fcHz, double openLoopGain) {
  CascadeNeededGbw out;
  // The floor is fc/1000 (1 Hz at fc = 1 kHz). A stage takes over only by strictly exceeding the
  // current figure, so a tie keeps the earlier stage, and with nothing above the floor both
  // indices stay −1.
  out.Gbw1Percent = out.Gbw5Percent = 1e-3 * fcHz;
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const CascadeStage& s = stages[i];
    const NeededGbw g =
        s.Order == 2
            ? CircuitNeededGbws(CircuitOf(s, kind), ResponseOf(kind), s.Parts, openLoopGain)
            : CalcFirstOrderNeededGbws(kind, s.Form, s.Parts, openLoopGain);
    if (std::isnan(g.Gbw1Percent) || std::isnan(g.Gbw5Percent)) return CascadeNeededGbw{};
    if (g.Gbw1Percent > out.Gbw1Percent) {
      out.Gbw1Percent = g.Gbw1Percent;
      out.Limiting1Percent = static_cast<int>(i);
    }
    if (g.Gbw5Percent > out.Gbw5Percent) {
      out.Gbw5Percent = g.Gbw5Percent;
      out.Limiting5Percent = static_cast<int>(i);
    }
  }
  return out;
}
