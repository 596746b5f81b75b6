/*
 * Checks that checked arithmetic, once SetFloatingPointExceptionMask has run, throws
 * FloatingPointError with a fixed message for division by zero, invalid operations and overflow.
 * Underflow, denormal operands, inexact results and quiet NaNs passing through raise nothing. Each
 * parameterised OperationCase wraps one checked call in a lambda, and the fixture sets the mask
 * before each case. Plain tests then check three things: results match ordinary arithmetic, flags
 * left by earlier code do not raise on the next checked call, and on x86-64 the hardware trap
 * masks stay as the process starts.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/numeric/fp_checked.h"
#include "engine/numeric/fp_exceptions.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
// A quiet NaN; the nan_quotient_by_zero, nan_sqrt and nan_times_inf cases expect it to pass
// through without an error.
const double kNaN = std::nan("");

// The exact what() texts the cases compare with EXPECT_STREQ, so any change to the thrown messages
// must be mirrored here.
constexpr const char* kInvalid = "浮動小数点演算エラー: 無効な演算 (invalid operation)";
constexpr const char* kZeroDivide = "浮動小数点演算エラー: ゼロ除算 (division by zero)";
constexpr const char* kOverflow = "浮動小数点演算エラー: オーバーフロー (overflow)";

struct OperationCase {
  const char* name;
  std::function<double()> operation;
  const char* error;  // nullptr: passes without an error
};

// Lets gtest print a case by its name in failure output instead of the raw bytes it shows for a
// struct it cannot format.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

class CheckedOperation : public testing::TestWithParam<OperationCase> {
 protected:
  // Setting the mask before every case keeps each case independent of the order in which gtest
  // runs them.
  void SetUp() override { SetFloatingPointExceptionMask(); }
};

TEST_P(CheckedOperation, RaisesExactlyTheUnmaskedExceptions) {
  const OperationCase& c = GetParam();
  // A case with no expected error fails on any throw, so these cases prove the exceptions that
  // stay quiet really stay quiet.
  if (c.error == nullptr) {
    EXPECT_NO_THROW(c.operation());
    return;
  }
  try {
    c.operation();
    // Reached only when the operation returned; an exception of another type escapes this try and
    // gtest reports it as unexpected.
    ADD_FAILURE() << "no FloatingPointError";
  } catch (const FloatingPointError& e) {
    EXPECT_STREQ(e.what(), c.error);
  }
}

// Literal operands on purpose: the compiler must neither fold them nor move the operation
// past the flag test.
INSTANTIATE_TEST_SUITE_P(
    Fp, CheckedOperation,
    testing::Values(
        OperationCase{"one_by_zero", [] { return CheckedDivide(1.0, 0.0); }, kZeroDivide},
        OperationCase{"negative_by_zero", [] { return CheckedDivide(-5.0, -0.0); }, kZeroDivide},
        OperationCase{"zero_by_zero", [] { return CheckedDivide(0.0, 0.0); }, kInvalid},
        OperationCase{"sqrt_negative", [] { return CheckedSqrt(-1.0); }, kInvalid},
        OperationCase{"inf_minus_inf", [] { return CheckedSubtract(kInf, kInf); }, kInvalid},
        OperationCase{"zero_times_inf", [] { return CheckedMultiply(0.0, kInf); }, kInvalid},
        OperationCase{"product_overflow", [] { return CheckedMultiply(1e200, 1e200); }, kOverflow},
        OperationCase{"sum_overflow", [] { return CheckedAdd(kMax, kMax); }, kOverflow},
        OperationCase{"quotient_overflow", [] { return CheckedDivide(1e300, 1e-300); }, kOverflow},
        OperationCase{"operators_overflow", [] { return (CheckedDouble(1e160) * 1e160).Value(); },
                      kOverflow},
        OperationCase{"operators_divide", [] { return (1.0 / CheckedDouble(0.0)).Value(); },
                      kZeroDivide},
        OperationCase{"underflow_to_zero", [] { return CheckedMultiply(1e-200, 1e-200); }, nullptr},
        OperationCase{
            "denormal_operand",
            [] { return CheckedMultiply(std::numeric_limits<double>::denorm_min(), 0.5); },
            nullptr},
        OperationCase{"inexact", [] { return CheckedDivide(1.0, 3.0); }, nullptr},
        OperationCase{"nan_quotient_by_zero", [] { return CheckedDivide(kNaN, 0.0); }, nullptr},
        OperationCase{"nan_sqrt", [] { return CheckedSqrt(kNaN); }, nullptr},
        OperationCase{"nan_times_inf", [] { return CheckedMultiply(kNaN, kInf); }, nullptr},
        OperationCase{"inf_arithmetic_is_exact", [] { return CheckedMultiply(kInf, 2.0); },
                      nullptr}),
    [](const testing::TestParamInfo<OperationCase>& param_info) { return param_info.param.name; });

// A library routine raises through the flags it leaves set, where the C library promises to set
// them for its pole and range errors (glibc does). The C standard leaves that to the library:
// MinGW-w64's routines report them through errno alone and promise nothing.
#if defined(math_errhandling) && (math_errhandling & MATH_ERREXCEPT)
INSTANTIATE_TEST_SUITE_P(
    Library, CheckedOperation,
    testing::Values(
        OperationCase{"log_zero",
                      [] { return CheckedCall(static_cast<double (*)(double)>(std::log), 0.0); },
                      kZeroDivide},
        OperationCase{"exp_overflow",
                      [] { return CheckedCall(static_cast<double (*)(double)>(std::exp), 1000.0); },
                      kOverflow}),
    [](const testing::TestParamInfo<OperationCase>& param_info) { return param_info.param.name; });
#endif

TEST(CheckedArithmetic, GivesTheResultsOfPlainArithmetic) {
  // Called here because this test has no fixture to set the mask.
  SetFloatingPointExceptionMask();
  // Volatile operands keep the compiler from folding the expected sides, so both sides are
  // computed at run time under the same rounding.
  volatile double a = 0.1;
  volatile double b = 3.0;
  EXPECT_EQ(CheckedAdd(a, b), a + b);
  EXPECT_EQ(CheckedSubtract(a, b), a - b);
  EXPECT_EQ(CheckedMultiply(a, b), a * b);
  EXPECT_EQ(CheckedDivide(a, b), a / b);
  EXPECT_EQ(CheckedSqrt(b), std::sqrt(b));
  EXPECT_TRUE(std::isnan(CheckedAdd(kNaN, 1.0)));
  // 1e-200 squared underflows to 0 with no throw, since underflow is not among the raised
  // exceptions.
  EXPECT_EQ(CheckedMultiply(1e-200, 1e-200), 0.0);
  // Operators keep the written grouping: (0.1 + 3) - 3 differs from 0.1 + (3 - 3).
  const CheckedDouble ca = a;
  // The operators evaluate as written: 0.1 + 3 rounds to the nearest double of 3.1, and
  // subtracting 3 leaves a value that differs from 0.1 in its last bits, which the next line
  // checks.
  EXPECT_EQ(((ca + b) - b).Value(), (a + b) - b);
  EXPECT_NE(((ca + b) - b).Value(), a);
}

TEST(CheckedArithmetic, FlagsLeftByOtherCodeAreNotBlamedOnTheNextOperation) {
  SetFloatingPointExceptionMask();
  // Plain arithmetic outside the layer leaves division-by-zero and invalid flags behind.
  volatile double zero = 0.0;
  // The volatile zero keeps both divisions at run time, so they really leave FE_DIVBYZERO and
  // FE_INVALID set.
  volatile double quotient = 1.0 / zero;
  volatile double invalid = zero / zero;
  (void)quotient;
  (void)invalid;
  // Without these stale flags the two checks below would prove nothing.
  ASSERT_NE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
  // A plain 3.0 shows the stale flags are not blamed on CheckedAdd; otherwise it would throw the
  // division-by-zero error.
  EXPECT_EQ(CheckedAdd(1.0, 2.0), 3.0);
  EXPECT_EQ(CheckedCall(static_cast<double (*)(double)>(std::sqrt), 4.0), 2.0);
}

#if defined(__x86_64__)
TEST(CheckedArithmetic, NeverUnmasksHardwareTraps) {
  // Keeps only MXCSR's exception-mask bits, those that decide whether an exception traps.
  const unsigned before = _mm_getcsr() & 0x1F80u;
  SetFloatingPointExceptionMask();
  // Setting the mask must leave the hardware masks as they were.
  EXPECT_EQ(_mm_getcsr() & 0x1F80u, before);
  EXPECT_EQ(before, 0x1F80u);  // all six exceptions masked, as the process starts
  // The throw comes while every trap stays masked, so the error is raised from the flags and not
  // by a hardware trap.
  EXPECT_THROW(CheckedDivide(1.0, 0.0), FloatingPointError);
  EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u);
}
#endif

}  // namespace
