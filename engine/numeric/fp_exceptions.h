#pragma once

// Floating-point exceptions of the calculation.
//
// Invalid operation, division by zero and overflow raise a FloatingPointError at the operation
// that causes them, while denormal operand, underflow and inexact result pass silently; a quiet
// NaN operand raises nothing and propagates. The raising is done in software around our own
// arithmetic (engine/numeric/fp_checked.h); hardware traps are never unmasked, so Qt and system
// library code always run with the default masked environment.
//
// Until SetFloatingPointExceptionMask has been called nothing raises: checked arithmetic then
// behaves like plain IEEE arithmetic with every exception masked, as the processor does at
// start. The window's start-up calls it once, before any calculation runs.

#include <cstdint>
#include <stdexcept>

// Sets the exception mask the calculation uses for the rest of the run: denormal operand,
// underflow and inexact result masked; invalid operation, division by zero and overflow raising.
void SetFloatingPointExceptionMask();

class FloatingPointError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Status flags as the x86-64 MXCSR register lays them out; the software mask uses the same bits.
inline constexpr std::uint32_t kFpInvalidOperation = 0x01;
inline constexpr std::uint32_t kFpDivisionByZero = 0x04;
inline constexpr std::uint32_t kFpOverflow = 0x08;

// The flags that raise; 0 until SetFloatingPointExceptionMask runs.
extern std::uint32_t FpRaisingFlags;

// Flags that raise on this thread on top of FpRaisingFlags, while a ScopedFloatingPointChecks
// lives on it.
extern thread_local std::uint32_t FpThreadRaisingFlags;

// The flags that raise here and now.
inline std::uint32_t ActiveRaisingFlags() { return FpRaisingFlags | FpThreadRaisingFlags; }

// While it lives, invalid operation, division by zero and overflow raise on this thread whether
// or not SetFloatingPointExceptionMask has run: a value function that asks the analysis under it
// gives the same verdict in every process.
class ScopedFloatingPointChecks {
 public:
  ScopedFloatingPointChecks() : saved_(FpThreadRaisingFlags) {
    FpThreadRaisingFlags = kFpInvalidOperation | kFpDivisionByZero | kFpOverflow;
  }
  ~ScopedFloatingPointChecks() { FpThreadRaisingFlags = saved_; }
  ScopedFloatingPointChecks(const ScopedFloatingPointChecks&) = delete;
  ScopedFloatingPointChecks& operator=(const ScopedFloatingPointChecks&) = delete;

 private:
  std::uint32_t saved_;
};

// Throws the FloatingPointError that names the first of the given flags, in the order invalid
// operation, division by zero, overflow.
[[noreturn]] void RaiseFloatingPointError(std::uint32_t flags);
