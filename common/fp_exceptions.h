#pragma once

// Floating-point exceptions of the calculation.
//
// Invalid operation, division by zero and overflow raise a FloatingPointError at the operation
// that causes them, while denormal operand, underflow and inexact result pass silently. The
// raising is done in software around our own arithmetic; hardware traps are never unmasked, so
// Qt and system library code always run with the default masked environment.
//
// (The calculation code itself owns the checked-arithmetic helpers; this header is the layer's
// public face that the window's start-up and the default error handler use.)

#include <stdexcept>

// Sets the exception mask the calculation uses for the rest of the run: denormal operand,
// underflow and inexact result masked; invalid operation, division by zero and overflow raising.
void SetFloatingPointExceptionMask();

class FloatingPointError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
