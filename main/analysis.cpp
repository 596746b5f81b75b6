#include "main/analysis.h"

// Placeholder until the real analysis lands.
void CalcTransferFunction(double, double, double, double, double, double) {}
