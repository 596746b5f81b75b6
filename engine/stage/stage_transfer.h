#pragma once

#include <array>
#include <cmath>
#include <optional>

#include "engine/stage/filter_types.h"

// The transfer function of a Sallen-Key stage as a ratio of polynomials in s, built from the six
// parts (with an ideal op-amp or one of finite gain-bandwidth) or from a requested fo, Q and H.

// The op-amp around the stage. Ideal: infinite gain at every frequency. Single pole: the
// open-loop gain A(s) = A0 / (1 + s·A0 / (2π·GBW)).
struct OpAmpModel {
  double GbwHz = 0;           // gain-bandwidth product; 0, NaN or infinity means ideal
  double OpenLoopGain = 1e6;  // A0, used only with a gain-bandwidth product

  static OpAmpModel Ideal() { return {}; }
  static OpAmpModel SinglePole(double gbwHz, double openLoopGain = 1e6) {
    return {gbwHz, openLoopGain};
  }
  bool IsIdeal() const { return !(GbwHz > 0) || std::isinf(GbwHz); }
};

// H(s) = Gain·x^Zeros / (d0 + d1·x + d2·x² + d3·x³) in the normalised variable x = s / Scale,
// where Scale is the stage's natural angular frequency (ωo of the parts, or of the request).
// Zeros is 0 for a low-pass and 2 for a high-pass. The denominator is of order 2 (ideal op-amp,
// request) or 3 (single-pole op-amp), factored as Lead·(x − RealPole)·(x² + QuadC1·x + QuadC0)
// for order 3 and Lead·(x² + QuadC1·x + QuadC0) for order 2.
struct StageTransfer {
  FilterKind Kind = FilterKind::LowPass;
  double ScaleRadPerS = 0;  // ωo: x = s / ωo
  double Gain = 0;
  int Zeros = 0;
  int Order = 2;
  std::array<double, 4> Den{};  // d0, d1, d2, d3 (d3 = 0 for order 2)
  double Lead = 0;              // leading coefficient of the denominator
  double RealPole = kNoValue;   // order 3 only, in units of ωo
  double QuadC1 = 0;            // the pole pair's factor x² + QuadC1·x + QuadC0
  double QuadC0 = 0;
  bool Stable = false;  // every pole in the left half-plane
  // The gain of the pass band: at DC for a low-pass, at high frequency for a high-pass (for a
  // single-pole op-amp, the high-pass gain the op-amp would give without its bandwidth limit).
  // Negative only for a request with a negative H.
  double PassBandGain = 0;
  double PhaseOffsetRad = 0;  // puts the phase of the pass band within (−π, π]

  double NominalFoHz() const;  // ωo / 2π
};

// The stage of the circuit diagram with its parts. A follower ignores R3 and R4; the gain and
// equal-component forms take H = 1 + R4/R3. Nothing when a part the form needs is missing, zero
// or negative (R4 may be negative as long as R3 + R4 > 0), or the op-amp model is unusable, and
// nothing for parts whose stage lies beyond what can be computed: fo so far out that its sweep or
// step span is no number, or a pole pair so damped or so sharp that its Q² or 1/Q² overflows.
std::optional<StageTransfer> StageTransferFromParts(FilterKind kind, StageForm form,
                                                    const StageParts& parts,
                                                    const OpAmpModel& opAmp);

// The ideal second-order response asked for: low-pass H·ωo²/(s² + s·ωo/Q + ωo²), high-pass
// H·s²/(s² + s·ωo/Q + ωo²). Nothing unless fo > 0, Q > 0 and H is a non-zero number, and the
// stage can be computed as for the parts.
std::optional<StageTransfer> StageTransferFromRequest(FilterKind kind,
                                                      const TransferParameters& request);

// A transfer whose coefficients are given: Gain·x^zeros / (den[0] + den[1]·x + … ) of the order
// (2 or 3) in x = s / scale, with the pass band's gain as StageTransfer keeps it (the circuit's
// own without its op-amp's bandwidth limit). Factored and checked as the stage's own transfers
// are; nothing when it cannot be computed.
std::optional<StageTransfer> StageTransferFromCoefficients(FilterKind kind, int zeros,
                                                           double scaleRadPerS, double gain,
                                                           const std::array<double, 4>& den,
                                                           int order, double passBandGain);

// The phase of the denominator at s = j·ν·ωo in radians, continuous in ν ≥ 0 (the sum of its
// factors' phases; not yet offset).
double DenominatorPhaseRad(const StageTransfer& transfer, double nu);

// fo and Q of the pole pair (the two slower poles when there are three): with an ideal op-amp
// these are the fo and Q of the analysis; with a finite GBW they show the op-amp's shift. NaN
// when the pair does not oscillate around a positive ωo² (QuadC0 ≤ 0).
TransferParameters PolePairParameters(const StageTransfer& transfer);
