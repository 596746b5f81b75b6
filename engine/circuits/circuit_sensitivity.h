#pragma once

#include "engine/circuits/stage_circuit.h"

// The sensitivities S = (x/y)·∂y/∂x of a stage's fo, Q and |H| to each of its circuit's parts, for
// any circuit: taken from its analysis by central differences in ln x (a step of 10⁻⁵ either
// side), which for these smooth functions of the parts agree with the closed forms to about
// 10⁻⁹. Each set holds a part's sensitivity under that part's name; NaN for a part the circuit
// lacks.
struct CircuitSensitivities {
  bool Valid = false;  // the parts give a stage, and so does each step
  StageParts Fo;
  StageParts Q;
  StageParts H;
};

CircuitSensitivities CalcCircuitSensitivities(const StageCircuit& circuit, StageResponse response,
                                              const StageParts& parts);
