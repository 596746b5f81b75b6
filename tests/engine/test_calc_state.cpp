/*
 * Checks that the shared CalcState object starts with every frequency, Q, gain, part and raw part
 * at zero, both series at zero, and every flag false.
 */
#include <gtest/gtest.h>

#include "engine/calculator/calc_state.h"

TEST(CalcState, StartsAtZeroWithNoValidResult) {
  const TCalcState& s = CalcState;
  for (double v : {s.FoOut, s.QOut, s.HOut, s.C1, s.C2, s.R1, s.R2, s.R3, s.R4, s.FoIn, s.QIn,
                   s.HIn, s.R1Raw, s.R2Raw, s.R3Raw, s.R4Raw, s.C1Raw, s.C2Raw}) {
    EXPECT_EQ(v, 0.0);
  }
  EXPECT_EQ(s.ESeriesR, 0);
  EXPECT_EQ(s.ESeriesC, 0);
  EXPECT_FALSE(s.IsLPF);
  EXPECT_FALSE(s.FromDesign);
  EXPECT_FALSE(s.ResultValid);
  EXPECT_FALSE(s.EqualMode);
}
