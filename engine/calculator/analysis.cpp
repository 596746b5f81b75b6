#include "engine/calculator/analysis.h"

#include <cmath>

#include "engine/calculator/calc_state.h"
#include "engine/numeric/fp_checked.h"
#include "engine/stage/damping_terms.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

bool AnalysedAsFollower(double HIn, bool EqualMode) {
  return (HIn == 1.0 || HIn == 0.0) && !EqualMode;
}

void CalcTransferFunction(double R1, double R2, double R3, double R4, double C1, double C2) {
  CalcTransferFunction(CalcState, R1, R2, R3, R4, C1, C2);
}

void CalcTransferFunction(TCalcState& s, double R1, double R2, double R3, double R4, double C1,
                          double C2) {
  // Every floating-point error ends the analysis at the failing step; what was stored before it
  // stays, and the failure is reported through QOut and ResultValid only.
  try {
    const CheckedDouble r1 = R1;
    const CheckedDouble r2 = R2;
    const CheckedDouble r3 = R3;
    const CheckedDouble r4 = R4;
    const CheckedDouble c1 = C1;
    const CheckedDouble c2 = C2;

    const CheckedDouble product = ((c1 * c2) * r1) * r2;
    s.FoOut = 1.0 / (Sqrt(product) * kTwoPi);

    // A follower ignores R3 and R4 (they may be NaN). HIn is still 0 before the first design
    // command; the window then shows the follower without R3 and R4, so analyse it as one.
    const bool follower = AnalysedAsFollower(s.HIn, s.EqualMode);
    const CheckedDouble hOut = follower ? CheckedDouble(1.0) : r4 / r3 + 1.0;
    s.HOut = hOut;

    const DampingTerms t = CalcDampingTerms(s.IsLPF, r1, r2, c1, c2);
    const CheckedDouble sum = t.t1 + t.t2;
    const CheckedDouble gainPart = (1.0 - hOut) * t.t3;
    s.QOut = 1.0 / (sum + gainPart);

    // Negative damping: the stage oscillates. A NaN Q is not below 0 and stays (quiet compare).
    if (std::isless(s.QOut, 0.0)) {
      s.QOut = 0;
      s.ResultValid = false;
    }
  } catch (...) {
    s.QOut = 0;
    s.ResultValid = false;
  }
}
