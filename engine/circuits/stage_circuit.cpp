/*
 * Shared helpers behind the StageCircuit interface. They turn a ProblemId into a StageProblem,
 * define the order the part search ranks sets in, and test whether a transfer factor is usable.
 * The rest reach a circuit only through its virtual Parts and AppendTransfer. The conversions
 * between StageResponse and FilterKind fold band-pass into low-pass.
 */
#include "engine/circuits/stage_circuit.h"

#include <cmath>

StageProblem StageProblemOf(ProblemId id) {
  // Only these three ids count as no result; every other id is wrong input.
  const bool noResult = id == ProblemId::EqualQBelowHalf || id == ProblemId::NotRealisable ||
                        id == ProblemId::OutOfRange;
  return {ProblemMessage(id), noResult};
}

bool StageCircuit::RanksBefore(const CircuitPartSet& a, const CircuitPartSet& b) {
  // A set without a valid stage ranks last.
  if (std::isnan(a.Error) || std::isnan(b.Error))
    return !std::isnan(a.Error) && std::isnan(b.Error);
  // Ranking is ascending: first the largest error that counts, then the sum of the errors.
  if (a.Error != b.Error) return a.Error < b.Error;
  if (a.ErrorSum != b.ErrorSum) return a.ErrorSum < b.ErrorSum;
  // Then the parts, smaller first; a part neither set has compares equal.
  for (double StageParts::*part :
       {&StageParts::R1, &StageParts::R2, &StageParts::R3, &StageParts::R4, &StageParts::C1,
        &StageParts::C2, &StageParts::C3}) {
    const double x = a.Parts.*part;
    const double y = b.Parts.*part;
    // A number ranks before a NaN: if y is NaN, the result is true; if x is NaN, both x < y and
    // isnan(y) are false. For example, with equal errors and equal R1, a.R2 = 1k and b.R2 = 2.2k
    // gives true.
    if (x != y && !(std::isnan(x) && std::isnan(y))) return x < y || std::isnan(y);
  }
  // Sets that are fully equal give false, which keeps the ordering strict, as std::sort needs.
  return false;
}

bool UsableFactor(const StageTransfer& t) {
  // Only an op-amp pole of a GBW far below any real one comes near the slowest.
  constexpr double kSlowestFactorRadPerS = 1e-300;
  // 1e-300 rad/s matches a time constant of 1e300 s. std::isfinite also rejects NaN, which the
  // comparison alone would let through as false anyway.
  return t.ScaleRadPerS >= kSlowestFactorRadPerS && std::isfinite(t.ScaleRadPerS) &&
         std::isfinite(t.Gain);
}

double LargestCapacitor(const StageCircuit& circuit, StageResponse response,
                        const StageParts& parts) {
  double largest = 0;
  for (const CircuitPart& part : circuit.Parts(response)) {
    // std::fmax returns the number when the other argument is NaN, so a capacitor that is unset as
    // NaN does not affect the result.
    if (part.Capacitor) largest = std::fmax(largest, parts.*part.Value);
  }
  return largest;
}

std::optional<std::vector<StageTransfer>> StageFactors(const StageCircuit& circuit,
                                                       StageResponse response,
                                                       const StageParts& parts,
                                                       const OpAmpModel& opAmp) {
  std::vector<StageTransfer> factors;
  if (!circuit.AppendTransfer(response, parts, opAmp, factors)) return std::nullopt;
  return factors;
}

NeededGbw CircuitNeededGbws(const StageCircuit& circuit, StageResponse response,
                            const StageParts& parts, double openLoopGain) {
  return CalcNeededGbwsOf(
      [&](const OpAmpModel& opAmp) -> std::optional<StageTransfer> {
        std::vector<StageTransfer> factors;
        // Only a transfer made of exactly one factor is used. A first-order stage with a
        // single-pole op-amp appends two factors and so gives nullopt.
        if (!circuit.AppendTransfer(response, parts, opAmp, factors) || factors.size() != 1) {
          return std::nullopt;
        }
        return factors.front();
      },
      response == StageResponse::BandPass, openLoopGain);
}

FilterKind KindOf(StageResponse response) {
  // BandPass has no FilterKind here and maps to LowPass.
  return response == StageResponse::HighPass ? FilterKind::HighPass : FilterKind::LowPass;
}

StageResponse ResponseOf(FilterKind kind) {
  return kind == FilterKind::HighPass ? StageResponse::HighPass : StageResponse::LowPass;
}

std::string_view ResponseName(StageResponse response) {
  switch (response) {
    case StageResponse::HighPass:
      return "hpf";
    case StageResponse::BandPass:
      return "bpf";
    case StageResponse::LowPass:
      break;
  }
  // LowPass and any value outside the enum give "lpf".
  return "lpf";
}
