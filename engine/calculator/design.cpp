#include "engine/calculator/design.h"

#include <cmath>

#include "engine/calculator/analysis.h"
#include "engine/calculator/calc_state.h"
#include "engine/numeric/e_series.h"
#include "engine/numeric/fp_checked.h"
#include "engine/stage/damping_terms.h"

// Each design starts from one resistor of the reference impedance, derives the capacitors from
// it, rounds them, and re-derives the resistors from the rounded capacitors so that fo stays
// close to the request. Designs with gain resistors finally pick R4 for the requested Q with the
// rounded parts. Every part is stored in CalcState as soon as it is known, so an error leaves
// the steps before it done. Formulas keep their written order; where both operands of an
// operation are compound, the left one is formed first as its own statement.

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Rounding to one E-series as a checked step; notes the value it rounds as the part's unrounded
// value when the caller asked for those.
class SeriesRounder {
 public:
  SeriesRounder(std::int32_t series, StageParts* unrounded)
      : series_(series), unrounded_(unrounded) {}
  CheckedDouble operator()(CheckedDouble x, double StageParts::*part) const {
    if (unrounded_ != nullptr) unrounded_->*part = x.Value();
    return CheckedCall(RoundToESeries, x.Value(), series_);
  }
  // A part that takes another's value takes its unrounded value too.
  void Same(double StageParts::*part, double StageParts::*from) const {
    if (unrounded_ != nullptr) unrounded_->*part = unrounded_->*from;
  }

 private:
  std::int32_t series_;
  StageParts* unrounded_;
};

struct DesignInput {
  CheckedDouble z;  // the reference impedance
  CheckedDouble w;  // omega = fo * 2 pi
  CheckedDouble q;
  CheckedDouble h;
  SeriesRounder rR;
  SeriesRounder rC;
};

// R1 = R2 = R: fo = 1 / (2 pi R sqrt(C1 C2)), Q = sqrt(C1 / C2) / 2.
void DesignLowPassFollower(const DesignInput& in, TCalcState& s) {
  const CheckedDouble& w = in.w;
  const CheckedDouble& q = in.q;
  s.R2 = s.R1;
  in.rR.Same(&StageParts::R2, &StageParts::R1);
  const CheckedDouble twoQ = q * 2.0;
  s.C1Raw = twoQ / (w * s.R1);
  s.C1 = in.rC(s.C1Raw, &StageParts::C1);
  s.C2Raw = s.C1 / ((q * 4.0) * q);  // from the rounded C1
  s.C2 = in.rC(s.C2Raw, &StageParts::C2);
  // The product R1 * R2 that the rounded capacitors need.
  s.R1Raw = 1.0 / (((CheckedDouble(s.C1) * s.C2) * w) * w);
  s.R1 = in.rR(Sqrt(s.R1Raw), &StageParts::R1);
  s.R2Raw = s.R1Raw;
  s.R2 = s.R1;
  in.rR.Same(&StageParts::R2, &StageParts::R1);
}

// C1 = C2 = C: fo = 1 / (2 pi C sqrt(R1 R2)), Q = sqrt(R2 / R1) / 2.
void DesignHighPassFollower(const DesignInput& in, TCalcState& s) {
  const CheckedDouble& w = in.w;
  const CheckedDouble& q = in.q;
  s.C1Raw = 1.0 / (((w * 2.0) * q) * s.R1);
  s.C1 = in.rC(s.C1Raw, &StageParts::C1);
  s.C2Raw = s.C1Raw;
  s.C2 = s.C1;
  in.rC.Same(&StageParts::C2, &StageParts::C1);
  s.R1Raw = 1.0 / (((q * 2.0) * w) * s.C1);  // from the rounded C1
  s.R1 = in.rR(s.R1Raw, &StageParts::R1);
  s.R2Raw = ((q * 4.0) * q) * s.R1;  // from the rounded R1
  s.R2 = in.rR(s.R2Raw, &StageParts::R2);
}

// The linear coefficient of both gain designs' quadratics: 4 (1 - H) - 1 / Q^2.
CheckedDouble GainCoefficient(const DesignInput& in) {
  const CheckedDouble left = (1.0 - in.h) * 4.0;
  return left - 1.0 / (in.q * in.q);
}

// R4 for the gain K = 1 - ((1/Q - t1) - t2) / t3 that gives exactly Q with the rounded parts:
// R4 = (K - 1) R3, with the rounded R3.
void DesignGainResistor(const DesignInput& in, bool isLpf, TCalcState& s) {
  const DampingTerms t = CalcDampingTerms(isLpf, s.R1, s.R2, s.C1, s.C2);
  s.R4Raw = ((1.0 - ((1.0 / in.q - t.t1 - t.t2) / t.t3)) - 1.0) * s.R3;
  s.R4 = in.rR(s.R4Raw, &StageParts::R4);
}

// The start of both designs with gain resistors: R3 from the reference impedance, R2 = R1.
void StartGainDesign(const DesignInput& in, TCalcState& s) {
  s.R3Raw = in.z;
  s.R3 = in.rR(s.R3Raw, &StageParts::R3);
  s.R2 = s.R1;
  in.rR.Same(&StageParts::R2, &StageParts::R1);
}

// Equal components: C1 = C2 = 1 / (R1 omega), with the rounded R1.
void DesignEqualCapacitors(const DesignInput& in, TCalcState& s) {
  s.C1Raw = 1.0 / (CheckedDouble(s.R1) * in.w);
  s.C1 = in.rC(s.C1Raw, &StageParts::C1);
  s.C2Raw = s.C1;
  s.C2 = s.C1;
  in.rC.Same(&StageParts::C2, &StageParts::C1);
}

void DesignLowPassWithGain(const DesignInput& in, TCalcState& s) {
  const CheckedDouble& w = in.w;
  StartGainDesign(in, s);
  if (s.EqualMode) {
    DesignEqualCapacitors(in, s);
  } else {
    // With R1 = R2 the capacitor ratio m = C2 / C1 solves 4m^2 + (4(1 - H) - 1/Q^2) m +
    // (1 - H)^2 = 0; the larger root is the one that satisfies the unsquared damping equation,
    // and for H > 1 that is the first root.
    const CheckedDouble b = GainCoefficient(in);
    const CheckedDouble c = (1.0 - in.h) * (1.0 - in.h);
    const CheckedDouble m = SolveQuadratic(4.0, b, c).First;
    s.C1Raw = 1.0 / ((CheckedDouble(s.R1) * Sqrt(m)) * w);
    s.C1 = in.rC(s.C1Raw, &StageParts::C1);
    s.C2Raw = s.C1 * m;  // from the rounded C1
    s.C2 = in.rC(s.C2Raw, &StageParts::C2);
  }
  // Re-derived from the rounded capacitors; R1Raw keeps the reference impedance.
  s.R1 = in.rR(Sqrt(1.0 / (((CheckedDouble(s.C1) * s.C2) * w) * w)), &StageParts::R1);
  s.R2 = s.R1;
  in.rR.Same(&StageParts::R2, &StageParts::R1);
  DesignGainResistor(in, true, s);
}

void DesignHighPassWithGain(const DesignInput& in, TCalcState& s) {
  const CheckedDouble& w = in.w;
  StartGainDesign(in, s);
  if (s.EqualMode) {
    // The resistors stay at the rounded reference impedance, so the capacitor rounding shows
    // in fo in full.
    DesignEqualCapacitors(in, s);
  } else {
    // With C1 = C2 the resistor ratio y = R2 / R1 solves (1 - H)^2 y^2 + (4(1 - H) - 1/Q^2) y
    // + 4 = 0; the smaller root satisfies the unsquared damping equation, and the second root
    // is that one.
    const CheckedDouble a = (1.0 - in.h) * (1.0 - in.h);
    const CheckedDouble b = GainCoefficient(in);
    const CheckedDouble y = SolveQuadratic(a, b, 4.0).Second;
    s.C1Raw = 1.0 / ((CheckedDouble(s.R1) * Sqrt(y)) * w);
    s.C1 = in.rC(s.C1Raw, &StageParts::C1);
    s.C2Raw = s.C1;
    s.C2 = s.C1;
    in.rC.Same(&StageParts::C2, &StageParts::C1);
    const CheckedDouble wc = w * s.C1;  // from the rounded C1
    s.R1Raw = 1.0 / (wc * Sqrt(y));
    s.R1 = in.rR(s.R1Raw, &StageParts::R1);
    s.R2Raw = 1.0 / ((((w * w) * s.R1) * s.C1) * s.C2);  // from the rounded R1
    s.R2 = in.rR(s.R2Raw, &StageParts::R2);
  }
  DesignGainResistor(in, false, s);
}

}  // namespace

bool IsFollowerDesign(double H, bool equalMode) { return H == 1.0 && !equalMode; }

bool ShowsGainResistors(double h, bool equalMode) { return equalMode || h > 1.0; }

QuadraticRoots SolveQuadratic(double a, double b, double c) {
  const CheckedDouble ca = a;
  const CheckedDouble cb = b;
  const CheckedDouble bb = cb * cb;
  const CheckedDouble d = bb - (ca * 4.0) * c;
  const CheckedDouble s = Sqrt(Abs(d));
  if (std::isless(d.Value(), 0.0)) {
    // Complex pair: the real part and the magnitude of the imaginary part.
    const CheckedDouble real = -cb / (ca * 2.0);
    const CheckedDouble imaginary = Abs(s / (ca * 2.0));
    return {real, imaginary, true};
  }
  // The root of larger magnitude, without cancellation; the other from the product of the roots.
  // A NaN d or b takes the second form and gives NaN roots.
  const CheckedDouble numerator = std::isgreater(b, 0.0) ? -cb - s : -cb + s;
  const CheckedDouble first = numerator / (ca * 2.0);
  const CheckedDouble second = c / (ca * first);
  return {first, second, false};
}

void CalcCircuitConstants(double fo, double Q, double H, std::int32_t ESeriesR,
                          std::int32_t ESeriesC, bool IsLPF, double referenceZ) {
  CalcCircuitConstants(CalcState, fo, Q, H, ESeriesR, ESeriesC, IsLPF, referenceZ);
}

void CalcCircuitConstants(TCalcState& s, double fo, double Q, double H, std::int32_t ESeriesR,
                          std::int32_t ESeriesC, bool IsLPF, double referenceZ,
                          StageParts* unrounded) {
  if (unrounded != nullptr) *unrounded = StageParts{};
  const DesignInput in{
      referenceZ, CheckedDouble(fo) * kTwoPi,         Q,
      H,          SeriesRounder(ESeriesR, unrounded), SeriesRounder(ESeriesC, unrounded)};
  s.R1Raw = in.z;
  s.R1 = in.rR(s.R1Raw, &StageParts::R1);

  const bool follower = IsFollowerDesign(H, s.EqualMode);
  if (IsLPF) {
    if (follower) {
      DesignLowPassFollower(in, s);
    } else {
      DesignLowPassWithGain(in, s);
    }
  } else {
    if (follower) {
      DesignHighPassFollower(in, s);
    } else {
      DesignHighPassWithGain(in, s);
    }
  }

  // The fo, Q and H that the rounded parts really give.
  if (s.ResultValid) {
    CalcTransferFunction(s, s.R1, s.R2, s.R3, s.R4, s.C1, s.C2);
  }
}
