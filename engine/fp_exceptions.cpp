#include "engine/fp_exceptions.h"

#include <cmath>

#include "engine/fp_checked.h"

std::uint32_t FpRaisingFlags = 0;
thread_local std::uint32_t FpThreadRaisingFlags = 0;

void SetFloatingPointExceptionMask() {
  FpRaisingFlags = kFpInvalidOperation | kFpDivisionByZero | kFpOverflow;
}

// The window is Japanese; the English term in brackets names the IEEE exception.
void RaiseFloatingPointError(std::uint32_t flags) {
  if ((flags & kFpInvalidOperation) != 0) {
    throw FloatingPointError("浮動小数点演算エラー: 無効な演算 (invalid operation)");
  }
  if ((flags & kFpDivisionByZero) != 0) {
    throw FloatingPointError("浮動小数点演算エラー: ゼロ除算 (division by zero)");
  }
  throw FloatingPointError("浮動小数点演算エラー: オーバーフロー (overflow)");
}

namespace fp_detail {

double CheckNonFinite(double result, double a, double b, bool division) {
  std::uint32_t flag = 0;
  if (std::isnan(result)) {
    // NaN operands propagate quietly; a NaN made from numbers is an invalid operation.
    if (!std::isnan(a) && !std::isnan(b)) flag = kFpInvalidOperation;
  } else if (std::isfinite(a) && std::isfinite(b)) {
    // Arithmetic on infinities is exact; an infinity made from finite numbers is not.
    flag = division && b == 0.0 ? kFpDivisionByZero : kFpOverflow;
  }
  if ((flag & ActiveRaisingFlags()) != 0) RaiseFloatingPointError(flag);
  return result;
}

}  // namespace fp_detail
