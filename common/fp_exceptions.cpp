/*
 * Records which floating-point exceptions raise, and throws a FloatingPointError for a flags word,
 * with invalid operation taking precedence over division by zero.
 */
#include "common/fp_exceptions.h"

std::uint32_t FpRaisingFlags = 0;

void SetFloatingPointExceptionMask() {
  FpRaisingFlags = kFpInvalidOperation | kFpDivisionByZero | kFpOverflow;
}

void RaiseFloatingPointError(std::uint32_t flags) {
  if ((flags & kFpInvalidOperation) != 0) {
    throw FloatingPointError("Invalid floating point operation");
  }
  if ((flags & kFpDivisionByZero) != 0) {
    throw FloatingPointError("Floating point division by zero");
  }
  // Reached for any other flags, including zero.
  throw FloatingPointError("Floating point overflow");
}
