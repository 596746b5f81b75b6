/*
 * Estimates how sensitive a stage's fo, Q and |H| are to each of its parts. Each part in turn is
 * scaled up and down by kStep, the circuit is analysed at both points, and ln|y| is differenced
 * over the gap in ln x.
 */
#include "engine/circuits/circuit_sensitivity.h"

#include <cmath>

namespace {

constexpr double kStep = 1e-5;

}  // namespace

CircuitSensitivities CalcCircuitSensitivities(const StageCircuit& circuit, StageResponse response,
                                              const StageParts& parts) {
  CircuitSensitivities s;
  const CircuitAnalysis nominal = circuit.Analyse(response, parts);
  if (nominal.Problem) return s;
  // This is the exact distance in ln x between the two steps, close to 2e-5.
  const double span = std::log1p(kStep) - std::log1p(-kStep);
  for (const CircuitPart& part : circuit.Parts(response)) {
    StageParts up = parts;
    StageParts down = parts;
    up.*part.Value *= 1 + kStep;
    down.*part.Value *= 1 - kStep;
    const CircuitAnalysis a = circuit.Analyse(response, up);
    const CircuitAnalysis b = circuit.Analyse(response, down);
    // Valid stays false when a step gives no stage.
    if (a.Problem || b.Problem) return s;
    const auto slope = [&](double TransferParameters::*figure) {
      // The absolute value lets a negative H be used. A zero figure gives an infinite logarithm,
      // which the finiteness check below rejects.
      return (std::log(std::abs(a.Result.*figure)) - std::log(std::abs(b.Result.*figure))) / span;
    };
    s.Fo.*part.Value = slope(&TransferParameters::Fo);
    s.Q.*part.Value = slope(&TransferParameters::Q);
    s.H.*part.Value = slope(&TransferParameters::H);
    if (!std::isfinite(s.Fo.*part.Value) || !std::isfinite(s.Q.*part.Value) ||
        !std::isfinite(s.H.*part.Value)) {
      // A single non-finite slope discards every sensitivity already found.
      return CircuitSensitivities{};
    }
  }
  s.Valid = true;
  return s;
}
