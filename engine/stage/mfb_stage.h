#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>

#include "engine/stage/filter_types.h"
#include "engine/stage/stage_transfer.h"

// The multiple-feedback (MFB) stage: one op-amp with its non-inverting input grounded, an inner
// node X, and a low-pass, high-pass or band-pass network around them. The stage inverts.
//
//   Low-pass:  R1 input→X, R2 X→output, R3 X→inverting input, C1 inverting input→output,
//              C2 X→ground. H(s) = −(R2/R1) / (1 + s·C1·(R2 + R3 + R2·R3/R1) + s²·C1·C2·R2·R3).
//   High-pass: C1 input→X, C2 X→inverting input, C3 X→output, R1 X→ground, R2 output→inverting
//              input. H(s) = −s²·C1·C2·R1·R2 / (1 + s·R1·(C1 + C2 + C3) + s²·C2·C3·R1·R2).
//   Band-pass: R1 input→X, R2 X→ground, C1 X→inverting input, C2 X→output, R3 output→inverting
//              input. With Rp = R1·R2/(R1 + R2):
//              H(s) = −s·C1·R3·Rp/R1 / (1 + s·(C1 + C2)·Rp + s²·C1·C2·R3·Rp),
//              centre gain |H| = R3·C1 / (R1·(C1 + C2)).

enum class MfbResponse { LowPass, HighPass, BandPass };

// Ohms and farads; NaN (kNoValue) for the part a response lacks (C3 of the low-pass and the
// band-pass, R3 of the high-pass).
struct MfbParts {
  double R1 = kNoValue;
  double R2 = kNoValue;
  double R3 = kNoValue;
  double C1 = kNoValue;
  double C2 = kNoValue;
  double C3 = kNoValue;
};

enum class MfbProblem {
  None,
  MissingPart,        // a part the response needs is NaN
  PartNotPositive,    // a part the response needs is infinite, zero or negative
  TargetNotPositive,  // fo, Q, |H| or the reference impedance is not a positive finite number
  GainTooHigh,        // band-pass: |H| ≥ 2Q² needs a negative R2
  NoRealSolution,     // the rounded parts leave no positive real part for the next one
  NotComputable,      // the parts or the figures overflow or vanish
};

// fo in hertz, Q and the pass-band gain |H| (at DC for the low-pass, at high frequency for the
// high-pass, at fo for the band-pass). The output is the input inverted in the pass band.
struct MfbAnalysis {
  MfbProblem Problem = MfbProblem::None;
  TransferParameters Result;
  bool Inverting = true;
  bool Valid() const { return Problem == MfbProblem::None; }
};

MfbAnalysis AnalyseMfbStage(MfbResponse response, const MfbParts& parts);

struct MfbDesign {
  MfbProblem Problem = MfbProblem::None;
  MfbParts Parts;             // rounded
  MfbParts Unrounded;         // each part just before its rounding
  TransferParameters Result;  // the analysis of the rounded parts
  bool Inverting = true;
  bool Valid() const { return Problem == MfbProblem::None; }
};

// Designs the stage for target fo, Q and |H| (H > 0; the low-pass and high-pass may attenuate,
// the band-pass needs H < 2Q²). The capacitors start from the reference impedance, C = 1/(2π·fo·
// Z), rounded; each later part is computed from the rounded parts before it and rounded in turn.
// Series 0 leaves a part unrounded, and then the parts give the target exactly.
//   Low-pass: C1; C2 the smallest value of its series with C2/C1 ≥ 4Q²(1 + H) (exactly that
//   ratio unrounded); R2 the smaller root of R2² − R2/(ωQC1) + (1 + H)/(ω²C1C2) = 0; R1 = R2/H;
//   R3 = 1/(ω²C1C2R2).
//   High-pass: C1 = C2; C3 = C1/H; R1 = 1/(ωQ(C1 + C2 + C3)); R2 = 1/(ω²C2C3R1).
//   Band-pass: C1 = C2; R3 = Q(C1 + C2)/(ωC1C2); R1 = R3C1/(H(C1 + C2)); R2 from
//   1/R1 + 1/R2 = ω²C1C2R3.
MfbDesign DesignMfbStage(MfbResponse response, const TransferParameters& target, double referenceZ,
                         std::int32_t eSeriesR, std::int32_t eSeriesC);

// H(s) = (n0 + n1·s + n2·s²) / (d0 + d1·s + d2·s² + d3·s³), ascending, scaled to d0 = 1. Order 2
// with an ideal op-amp, 3 with a single-pole one.
struct MfbTransfer {
  std::array<double, 3> Num{};
  std::array<double, 4> Den{};
  int Order = 2;
  // The gain of the pass band (DC, high frequency or centre) with the op-amp's finite A0 but
  // without its bandwidth limit; negative.
  double PassBandGain = 0;
};

// The transfer of the circuit with its op-amp. The op-amp's output is −A(s)·v(inverting input),
// A(s) = A0/(1 + s·A0/(2π·GBW)); its own loop adds (1/A0 + s/(2π·GBW)) times the admittance seen
// around the inverting input to the ideal denominator. Nothing when a part is missing or not
// positive, the op-amp is unusable (A0 not positive) or a coefficient is no finite number.
std::optional<MfbTransfer> MfbTransferFromParts(MfbResponse response, const MfbParts& parts,
                                                const OpAmpModel& opAmp);

// H(j·2π·f).
std::complex<double> EvaluateMfbTransfer(const MfbTransfer& transfer, double frequencyHz);

// The same transfer as the response and step code take it: x = s/ωo with ωo of the parts' fo,
// no zeros for the low-pass, one for the band-pass, two for the high-pass; Kind is HighPass for
// the high-pass and LowPass otherwise. Nothing when the parts give no stage or the transfer
// cannot be computed.
std::optional<StageTransfer> MfbStageTransfer(MfbResponse response, const MfbParts& parts,
                                              const OpAmpModel& opAmp);
