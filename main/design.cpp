/*
 * Stores the reader that SetReferenceImpedanceReader hands over; CalcCircuitConstants does nothing
 * and SolveQuadratic returns two zeros marked false.
 */
#include "main/design.h"

#include <utility>

// Placeholder until the real design lands.
namespace {
std::function<std::u16string()> ReferenceReader;
}

void SetReferenceImpedanceReader(std::function<std::u16string()> reader) {
  ReferenceReader = std::move(reader);
}
void CalcCircuitConstants(double, double, double, std::int32_t, std::int32_t, bool) {}
QuadraticRoots SolveQuadratic(double, double, double) { return {0, 0, false}; }
