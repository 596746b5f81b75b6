#include "engine/numeric/fp_exceptions.h"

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
