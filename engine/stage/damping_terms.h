#pragma once

#include "engine/numeric/fp_checked.h"

// The three terms of the stage's damping equation 1/Q = t1 + t2 + (1 - H) * t3, shared by the
// analysis and the design.
struct DampingTerms {
  CheckedDouble t1;
  CheckedDouble t2;
  CheckedDouble t3;
};

// sqrt((a * b) / (c * d)), the numerator formed first.
inline CheckedDouble SqrtOfRatio(CheckedDouble a, CheckedDouble b, CheckedDouble c,
                                 CheckedDouble d) {
  const CheckedDouble numerator = a * b;
  const CheckedDouble denominator = c * d;
  return Sqrt(numerator / denominator);
}

// The terms in the order t1, t2, t3. The high-pass t1 and t3 are the low-pass t3 and t1; t2 is
// the same in both modes.
inline DampingTerms CalcDampingTerms(bool isLpf, CheckedDouble r1, CheckedDouble r2,
                                     CheckedDouble c1, CheckedDouble c2) {
  DampingTerms terms{0.0, 0.0, 0.0};
  if (isLpf) {
    terms.t1 = SqrtOfRatio(r2, c2, r1, c1);
    terms.t2 = SqrtOfRatio(r1, c2, r2, c1);
    terms.t3 = SqrtOfRatio(r1, c1, r2, c2);
  } else {
    terms.t1 = SqrtOfRatio(r1, c1, r2, c2);
    terms.t2 = SqrtOfRatio(r1, c2, r2, c1);
    terms.t3 = SqrtOfRatio(r2, c2, r1, c1);
  }
  return terms;
}
