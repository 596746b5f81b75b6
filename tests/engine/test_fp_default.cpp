#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/numeric/fp_checked.h"

// This program never sets the exception mask: checked arithmetic then raises nothing, like the
// processor with every exception masked.
TEST(CheckedArithmeticBeforeTheMaskIsSet, RaisesNothing) {
  EXPECT_EQ(CheckedDivide(1.0, 0.0), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(CheckedDivide(0.0, 0.0)));
  EXPECT_EQ(CheckedMultiply(1e200, 1e200), std::numeric_limits<double>::infinity());
}
