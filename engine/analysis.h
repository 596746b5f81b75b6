#pragma once

// Transfer-function analysis of the Sallen-Key stage: fo, Q and H from the six component values.
// Reads HIn, EqualMode and IsLPF of CalcState; writes FoOut, QOut, HOut; on any failure sets
// QOut to 0 and ResultValid to false. Never throws.
void CalcTransferFunction(double R1, double R2, double R3, double R4, double C1, double C2);
