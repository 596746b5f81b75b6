#pragma once

// Checked double arithmetic: each operation runs with the status flags for invalid operation,
// division by zero and overflow cleared, and throws FloatingPointError right after it when it
// set one of the flags that raise (see SetFloatingPointExceptionMask).
//
// The compiler knows nothing of the status flags: at -O2 it would happily move a division past
// the flag test or fold a constant division at compile time. So the operands enter every
// operation through an asm statement that also clears the flags, and the result leaves through
// the asm statement that reads them; the data dependencies pin the operation in between, and
// neither operands nor result are known constants.
//
// CheckedDouble wraps a double so the formulas read like the math. Every operator is a function
// call, so C++ does not order the evaluation of two compound operands: where both sides of an
// operation are compound and the written left-to-right order matters, evaluate them as separate
// statements. An operation needs at least one CheckedDouble operand to be checked; two plain
// doubles use the built-in operator.
//
// Comparisons must be quiet: ordered comparisons (<, >=) with a NaN operand set the invalid flag
// on x86-64; std::isless, std::isgreater and == do not.

#include <cmath>
#include <cstdint>

#include "common/fp_exceptions.h"

#if defined(__x86_64__)
#else
#include <cfenv>
#endif

namespace fp_detail {

#if defined(__x86_64__)

// Clears the MXCSR status flags when a watched one is set, left over from an operation whose
// flag does not raise or from code outside the calculation. Checking the flags first saves the
// costly ldmxcsr in the usual case, where only the inexact flag is set. The operands pass
// through the statement so that the operation cannot start before it.
inline void Enter(double& a, double& b) {
  std::uint32_t csr;
  __asm__ __volatile__(
      "stmxcsr %[csr]\n\t"
      "testl $13, %[csr]\n\t"
      "jz 1f\n\t"
      "andl $-64, %[csr]\n\t"
      "ldmxcsr %[csr]\n"
      "1:"
      : [csr] "=m"(csr), "+x"(a), "+x"(b)
      :
      : "cc");
}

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
  const std::uint32_t raised = csr & FpRaisingFlags;
  if (raised != 0) [[unlikely]] {
    RaiseFloatingPointError(raised);
  }
  return r;
}

#else

// Portable fallback through <cfenv>; volatile copies keep the operation between the clearing
// and the test.
inline void Enter(double& a, double& b) {
  std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  volatile double va = a;
  volatile double vb = b;
  a = va;
  b = vb;
}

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
  const std::uint32_t raised = flags & FpRaisingFlags;
  if (raised != 0) {
    RaiseFloatingPointError(raised);
  }
  return r;
}

#endif

}  // namespace fp_detail

inline double CheckedAdd(double a, double b) {
  fp_detail::Enter(a, b);
  return fp_detail::Leave(a + b);
}

inline double CheckedSubtract(double a, double b) {
  fp_detail::Enter(a, b);
  return fp_detail::Leave(a - b);
}

inline double CheckedMultiply(double a, double b) {
  fp_detail::Enter(a, b);
  return fp_detail::Leave(a * b);
}

inline double CheckedDivide(double a, double b) {
  fp_detail::Enter(a, b);
  return fp_detail::Leave(a / b);
}

inline double CheckedSqrt(double a) {
  fp_detail::Enter(a);
  return fp_detail::Leave(std::sqrt(a));
}

// A library routine of one double (and further plain arguments) as one checked step: any
// watched flag that the routine leaves set raises after it returns.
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
