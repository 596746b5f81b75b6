#include "engine/numeric/fp_checked.h"

#include <cmath>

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
