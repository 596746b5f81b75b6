#pragma once

// Checked double arithmetic: an operation that causes an invalid operation, a division by zero
// or an overflow throws FloatingPointError right after it, when the mask set by
// SetFloatingPointExceptionMask lets that exception raise. A quiet NaN operand raises nothing.
//
// Our own arithmetic is checked from its operands and result, which is exact for IEEE 754 in
// round-to-nearest: a NaN result from non-NaN operands is an invalid operation, an infinite
// result from finite operands a division by zero (finite by zero) or an overflow. A finite
// result raises nothing, so the usual case costs one test, and nothing depends on where the
// compiler schedules the operation or whether it folds constants.
//
// A library routine (CheckedCall) is one checked step seen from outside: the MXCSR status flags
// are cleared before the call and read after it. The argument enters through the asm statement
// that clears the flags and the result leaves through the one that reads them, so the data
// dependencies pin the call in between; the compiler knows nothing of the flags and would
// otherwise be free to move the test.
//
// CheckedDouble wraps a double so the formulas read like the math. Every operator is a function
// call, so C++ does not order the evaluation of two compound operands: where both sides of an
// operation are compound, evaluate the left one first as its own statement. An operation needs
// at least one CheckedDouble operand to be checked; two plain doubles use the built-in operator.
//
// On x86-64 the flags are read from the MXCSR register directly; elsewhere, or when the build
// asks for it (CORVANE_FP_CFENV), through the standard <cfenv> functions.
//
// Comparisons must be quiet: ordered comparisons (<, >=) with a NaN operand set the invalid flag
// on x86-64; std::isless, std::isgreater and == do not.

#include <cmath>
#include <cstdint>

#include "engine/numeric/fp_exceptions.h"

#if defined(__x86_64__) && !defined(CORVANE_FP_CFENV)
#define CORVANE_FP_MXCSR 1
#else
#include <cfenv>
#endif

namespace fp_detail {

// The slow path of a checked operation whose result is infinite or NaN: raises as described
// above, or gives the result back when nothing raises.
double CheckNonFinite(double result, double a, double b, bool division);

#if defined(CORVANE_FP_MXCSR)

// Clears the status flags when a watched one is set, left over from code outside the checked
// steps. Testing first saves the costly ldmxcsr in the usual case, where only the inexact flag
// is set.
inline void Enter(double& a) {
  std::uint32_t csr;
  __asm__ __volatile__(
      "stmxcsr %[csr]\n\t"
      "testl $13, %[csr]\n\t"
      "jz 1f\n\t"
      "andl $-64, %[csr]\n\t"
      "ldmxcsr %[csr]\n"
      "1:"
      : [csr] "=m"(csr), "+x"(a)
      :
      : "cc");
}

// Reads the status flags once the result exists and raises on a flag that the mask selects.
inline double Leave(double r) {
  std::uint32_t csr;
  __asm__ __volatile__("stmxcsr %[csr]" : [csr] "=m"(csr), "+x"(r));
  const std::uint32_t raised = csr & ActiveRaisingFlags();
  if (raised != 0) [[unlikely]] {
    RaiseFloatingPointError(raised);
  }
  return r;
}

#else

// Portable fallback through <cfenv>; volatile copies keep the call between clearing and test.
inline void Enter(double& a) {
  std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  volatile double va = a;
  a = va;
}

inline double Leave(double r) {
  volatile double vr = r;
  r = vr;
  const int env = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::uint32_t flags = 0;
  if ((env & FE_INVALID) != 0) flags |= kFpInvalidOperation;
  if ((env & FE_DIVBYZERO) != 0) flags |= kFpDivisionByZero;
  if ((env & FE_OVERFLOW) != 0) flags |= kFpOverflow;
  const std::uint32_t raised = flags & ActiveRaisingFlags();
  if (raised != 0) {
    RaiseFloatingPointError(raised);
  }
  return r;
}

#endif

}  // namespace fp_detail

inline double CheckedAdd(double a, double b) {
  const double r = a + b;
  return std::isfinite(r) ? r : fp_detail::CheckNonFinite(r, a, b, false);
}

inline double CheckedSubtract(double a, double b) {
  const double r = a - b;
  return std::isfinite(r) ? r : fp_detail::CheckNonFinite(r, a, b, false);
}

inline double CheckedMultiply(double a, double b) {
  const double r = a * b;
  return std::isfinite(r) ? r : fp_detail::CheckNonFinite(r, a, b, false);
}

inline double CheckedDivide(double a, double b) {
  const double r = a / b;
  return std::isfinite(r) ? r : fp_detail::CheckNonFinite(r, a, b, true);
}

inline double CheckedSqrt(double a) {
  const double r = std::sqrt(a);
  return std::isfinite(r) ? r : fp_detail::CheckNonFinite(r, a, 0.0, false);
}

// A library routine of one double (and further plain arguments) as one checked step: any
// watched flag that the routine leaves set raises after it returns. The hardware arithmetic inside
// the routine always sets its flags; whether the C library's math functions set them for their
// pole and range errors is up to the library (glibc does; MinGW-w64 reports through errno only).
template <class F, class... Args>
inline double CheckedCall(F f, double a, Args... args) {
  fp_detail::Enter(a);
  return fp_detail::Leave(f(a, args...));
}

class CheckedDouble {
 public:
  constexpr CheckedDouble(double value) : value_(value) {}  // a plain double is a leaf
  constexpr operator double() const { return value_; }      // stores into plain fields
  constexpr double Value() const { return value_; }

 private:
  double value_;
};

// Negation and absolute value only touch the sign bit: they never raise.
inline CheckedDouble operator-(CheckedDouble a) { return -a.Value(); }
inline CheckedDouble Abs(CheckedDouble a) { return std::fabs(a.Value()); }
inline CheckedDouble Sqrt(CheckedDouble a) { return CheckedSqrt(a.Value()); }

#define CORVANE_CHECKED_OPERATOR(op, fn)                                                   \
  inline CheckedDouble operator op(CheckedDouble a, CheckedDouble b) {                     \
    return fn(a.Value(), b.Value());                                                       \
  }                                                                                        \
  inline CheckedDouble operator op(CheckedDouble a, double b) { return fn(a.Value(), b); } \
  inline CheckedDouble operator op(double a, CheckedDouble b) { return fn(a, b.Value()); }

CORVANE_CHECKED_OPERATOR(+, CheckedAdd)
CORVANE_CHECKED_OPERATOR(-, CheckedSubtract)
CORVANE_CHECKED_OPERATOR(*, CheckedMultiply)
CORVANE_CHECKED_OPERATOR(/, CheckedDivide)

#undef CORVANE_CHECKED_OPERATOR
