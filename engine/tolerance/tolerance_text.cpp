/*
 * Reads a typed tolerance: trailing blanks are dropped, a final percent sign divides the
 * engineering value by 100, and anything outside [0, 1) is refused.
 */
#include "engine/tolerance/tolerance_text.h"

#include "engine/numeric/eng_value.h"
#include "engine/stage/filter_types.h"

double ParseTolerance(std::u16string_view text) {
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  bool percent = false;
  if (!text.empty() && text.back() == u'%') {
    percent = true;
    text.remove_suffix(1);
  }
  double value = ParseEngValue(text);
  if (percent) value /= 100;
  // Written negated so that NaN is refused too; "5%" gives 0.05, while "100%" gives 1 and is
  // refused.
  if (!(value >= 0 && value < 1)) return kNoValue;
  return value;
}
