/*
 * Bounds fo, Q and H of one stage over its tolerance box. CalcWorstCase analyses every corner
 * through StageFigures, then the one point where 1/Q is smallest, and rounds Q outward;
 * CalcCircuitCorners analyses only the corners, through CircuitFigures. Both part tables list
 * resistors first, which IsResistorPart and the corner bit masks rely on.
 */
#include "engine/tolerance/tolerance_box.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "engine/calculator/stage_analysis.h"
#include "engine/numeric/fp_exceptions.h"

namespace {

constexpr double StageParts::*kGainFormParts[] = {&StageParts::R1, &StageParts::R2,
                                                  &StageParts::R3, &StageParts::R4,
                                                  &StageParts::C1, &StageParts::C2};
constexpr double StageParts::*kFollowerParts[] = {&StageParts::R1, &StageParts::R2, &StageParts::C1,
                                                  &StageParts::C2};
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The magnitude of the damping terms t1 + t2 + K t3 (the same in both kinds, up to which term
// is which), against which the rounding of 1/Q is measured.
double DampingMagnitude(const StageParts& p, bool gain) {
  // In the header's notation a is x·y and b is y/x; the result scales the rounding bounds below.
  const double a = std::sqrt((p.R2 * p.C2) / (p.R1 * p.C1));
  const double b = std::sqrt((p.R1 * p.C2) / (p.R2 * p.C1));
  const double k = gain ? p.R4 / p.R3 : 0.0;
  return a + 1 / a + b + k * (a + 1 / a);
}

// A bound on the relative rounding error of Q as the analysis computes it, with room to spare:
// the terms of 1/Q are each within a few units of rounding, and 1/Q may be much smaller than
// they are.
double QRoundingBound(double q, double magnitude) { return 32 * kEpsilon * (1 + q * magnitude); }

double Clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

}  // namespace

std::optional<TransferParameters> StageFigures(FilterKind kind, StageForm form,
                                               const StageParts& parts, const OpAmpModel& opAmp) {
  // The analysis's verdict as the window and the command line give it, in any process.
  const ScopedFloatingPointChecks checks;
  // The analysis may accept parts whose stage cannot be computed; they count as no stage.
  if (!StageTransferFromParts(kind, form, parts, opAmp)) return std::nullopt;
  // With the ideal op-amp the figures are AnalyseStage's own, rejected when Q or fo is not
  // positive and finite or H is not finite.
  if (opAmp.IsIdeal()) {
    const AnalysisOutcome o = AnalyseStage(kind, form, parts);
    if (!o.Valid || !(o.Result.Q > 0) || !std::isfinite(o.Result.Q) || !(o.Result.Fo > 0) ||
        !std::isfinite(o.Result.Fo) || !std::isfinite(o.Result.H)) {
      return std::nullopt;
    }
    return o.Result;
  }
  const std::optional<StageTransfer> t = StageTransferFromParts(kind, form, parts, opAmp);
  if (!t || !t->Stable) return std::nullopt;
  const TransferParameters pair = PolePairParameters(*t);
  if (!(pair.Q > 0) || !std::isfinite(pair.Q)) return std::nullopt;
  return pair;
}

std::size_t CountTolerancedParts(StageForm form) { return HasGainResistors(form) ? 6 : 4; }

double StageParts::*TolerancedPart(StageForm form, std::size_t i) {
  return HasGainResistors(form) ? kGainFormParts[i] : kFollowerParts[i];
}

// Resistors come first in both tables, so an index below 4 (gain form) or 2 (follower) is a
// resistor.
bool IsResistorPart(StageForm form, std::size_t i) { return i < (HasGainResistors(form) ? 4 : 2); }

WorstCase CalcWorstCase(FilterKind kind, StageForm form, const StageParts& parts, double rTolerance,
                        double cTolerance, const OpAmpModel& opAmp) {
  WorstCase w;
  w.Proven = opAmp.IsIdeal();
  const bool tolerancesOk = rTolerance >= 0 && rTolerance < 1 && cTolerance >= 0 && cTolerance < 1;
  // Bad tolerances or nominal parts with no figures leave every range at its kNoValue default.
  if (!tolerancesOk || !StageFigures(kind, form, parts, opAmp)) return w;
  const bool gain = HasGainResistors(form);

  // The ends of each part's range.
  StageParts lo = parts;
  StageParts hi = parts;
  const std::size_t n = CountTolerancedParts(form);
  for (std::size_t i = 0; i < n; ++i) {
    const auto part = TolerancedPart(form, i);
    const double t = IsResistorPart(form, i) ? rTolerance : cTolerance;
    lo.*part = parts.*part * ToleranceFactor(t, -1);
    hi.*part = parts.*part * ToleranceFactor(t, 1);
  }

  // Ranges start inverted so the first valid corner sets both ends; a corner with no figures marks
  // the box Unstable instead.
  w.Fo = {kInf, -kInf};
  w.Q = {kInf, -kInf};
  w.H = {kInf, -kInf};
  StageParts qMinCorner = parts;
  const auto note = [&](const StageParts& p) {
    const std::optional<TransferParameters> o = StageFigures(kind, form, p, opAmp);
    if (!o) {
      w.Unstable = true;
      return;
    }
    w.Fo = {std::min(w.Fo.Min, o->Fo), std::max(w.Fo.Max, o->Fo)};
    w.H = {std::min(w.H.Min, o->H), std::max(w.H.Max, o->H)};
    // Compared before w.Q is updated, so qMinCorner is the corner giving the lowest Q, whose
    // magnitude sets the downward rounding at the end.
    if (o->Q < w.Q.Min) qMinCorner = p;
    w.Q = {std::min(w.Q.Min, o->Q), std::max(w.Q.Max, o->Q)};
  };
  // Bit i of corner picks hi or lo for part i: 64 corners for a gain form, 16 for a follower.
  for (std::size_t corner = 0; corner < (std::size_t{1} << n); ++corner) {
    StageParts p = parts;
    for (std::size_t i = 0; i < n; ++i) {
      const auto part = TolerancedPart(form, i);
      p.*part = ((corner >> i) & 1) != 0 ? hi.*part : lo.*part;
    }
    note(p);
  }
  // Zero tolerances make every corner the nominal point (ToleranceFactor gives 1), so the figures
  // are returned without any outward rounding.
  if (rTolerance == 0 && cTolerance == 0) return w;  // the box is the nominal point

  // The point of the smallest 1/Q: K at its largest, the monotonic ratio at its end, the other
  // ratio at its stationary point, clamped to the box.
  StageParts p = parts;
  // 1/Q falls as K rises, so K = R4/R3 is taken at its largest: R3 at its low end, R4 at its high
  // end.
  if (gain) {
    p.R3 = lo.R3;
    p.R4 = hi.R4;
  }
  const double k = gain ? p.R4 / p.R3 : 0.0;
  // Low-pass: 1/Q falls as y falls, so C1 goes high and C2 low; then x^2 is set to the stationary
  // point 1 - K/y^2, or to its smallest reachable value when K >= y^2 leaves none.
  if (kind == FilterKind::LowPass) {
    p.C1 = hi.C1;
    p.C2 = lo.C2;
    const double y2 = p.C2 / p.C1;
    const double x2Min = lo.R2 / hi.R1;
    const double x2Max = hi.R2 / lo.R1;
    const double x2 = Clamp(k < y2 ? 1 - k / y2 : x2Min, x2Min, x2Max);
    // For example, 1% parts with R1 = 10k and R2 = 10.05k in a follower: x2 = 1, so R1 = max(9900,
    // 9949.5) = 9949.5 and R2 = 9949.5, inside both ranges.
    p.R1 = Clamp(std::max(lo.R1, lo.R2 / x2), lo.R1, hi.R1);
    p.R2 = Clamp(x2 * p.R1, lo.R2, hi.R2);
  } else {
    // High-pass: 1/Q falls as x rises, so R1 goes low and R2 high; y^2 takes the stationary point
    // 1/(1 - K x^2), or its largest reachable value when K x^2 >= 1 leaves none.
    p.R1 = lo.R1;
    p.R2 = hi.R2;
    const double x2 = p.R2 / p.R1;
    const double y2Min = lo.C2 / hi.C1;
    const double y2Max = hi.C2 / lo.C1;
    const double y2 = Clamp(k * x2 < 1 ? 1 / (1 - k * x2) : y2Max, y2Min, y2Max);
    p.C1 = Clamp(std::max(lo.C1, lo.C2 / y2), lo.C1, hi.C1);
    p.C2 = Clamp(y2 * p.C1, lo.C2, hi.C2);
  }
  const ScopedFloatingPointChecks checks;
  const AnalysisOutcome top = AnalyseStage(kind, form, p);
  const double magnitude = DampingMagnitude(p, gain);
  // 1/Q within its rounding of zero: the box may hold an oscillating stage.
  if (!top.Valid || !(top.Result.Q > 0) || !(1 / top.Result.Q > 64 * kEpsilon * magnitude)) {
    w.Unstable = true;
  }
  if (w.Unstable) {
    w.Q.Max = kInf;
  } else {
    w.Q.Max = std::max(w.Q.Max, top.Result.Q);
    // The corner maximum is kept if it is larger, then the result is rounded up by its own bound.
    w.Q.Max *= 1 + QRoundingBound(w.Q.Max, magnitude);
  }
  w.Q.Min *= 1 - QRoundingBound(w.Q.Min, DampingMagnitude(qMinCorner, gain));
  return w;
}

std::optional<TransferParameters> CircuitFigures(const StageCircuit& circuit,
                                                 StageResponse response, const StageParts& parts,
                                                 const OpAmpModel& opAmp) {
  const ScopedFloatingPointChecks checks;
  const std::optional<std::vector<StageTransfer>> factors =
      StageFactors(circuit, response, parts, opAmp);
  // A circuit stage counts only when it factors into exactly one transfer.
  if (!factors || factors->size() != 1) return std::nullopt;
  if (opAmp.IsIdeal()) {
    const CircuitAnalysis a = circuit.Analyse(response, parts);
    if (a.Problem || !(a.Result.Q > 0) || !std::isfinite(a.Result.Q) || !(a.Result.Fo > 0) ||
        !std::isfinite(a.Result.Fo) || !std::isfinite(a.Result.H)) {
      return std::nullopt;
    }
    return a.Result;
  }
  const StageTransfer& t = factors->front();
  if (!t.Stable) return std::nullopt;
  TransferParameters pair = PolePairParameters(t);
  if (!(pair.Q > 0) || !std::isfinite(pair.Q)) return std::nullopt;
  // H is taken as a magnitude, so an inverting pass band still gives a positive gain.
  pair.H = std::abs(pair.H);
  return pair;
}

WorstCase CalcCircuitCorners(const StageCircuit& circuit, StageResponse response,
                             const StageParts& parts, double rTolerance, double cTolerance,
                             const OpAmpModel& opAmp) {
  WorstCase w;
  // Corners alone bound nothing between them, so this range is never marked proven.
  w.Proven = false;
  const std::optional<TransferParameters> nominal = CircuitFigures(circuit, response, parts, opAmp);
  if (!nominal || !(rTolerance >= 0 && rTolerance < 1 && cTolerance >= 0 && cTolerance < 1)) {
    return w;
  }
  w.Fo = {nominal->Fo, nominal->Fo};
  w.Q = {nominal->Q, nominal->Q};
  w.H = {nominal->H, nominal->H};
  const std::span<const CircuitPart> list = circuit.Parts(response);
  const std::size_t corners = std::size_t{1} << list.size();
  for (std::size_t corner = 0; corner < corners; ++corner) {
    StageParts p = parts;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const double tolerance = list[i].Capacitor ? cTolerance : rTolerance;
      // p starts from the nominal parts for each corner, so each member is scaled once, by 1 + t
      // or 1 - t, as ToleranceFactor gives at v = ±1.
      p.*list[i].Value *= (corner >> i) & 1 ? 1 + tolerance : 1 - tolerance;
    }
    const std::optional<TransferParameters> f = CircuitFigures(circuit, response, p, opAmp);
    if (!f) {
      w.Unstable = true;
      continue;
    }
    const auto widen = [](ValueRange& r, double v) {
      r = {std::min(r.Min, v), std::max(r.Max, v)};
    };
    widen(w.Fo, f->Fo);
    widen(w.Q, f->Q);
    widen(w.H, f->H);
  }
  return w;
}
