#pragma once

struct TCalcState;

// Transfer-function analysis of the Sallen-Key stage: fo, Q and H from the six component values.
// Reads HIn, EqualMode and IsLPF of the state; writes FoOut, QOut, HOut; on any failure sets
// QOut to 0 and ResultValid to false. Never throws.
void CalcTransferFunction(TCalcState& state, double R1, double R2, double R3, double R4, double C1,
                          double C2);

// The same on the run's CalcState.
void CalcTransferFunction(double R1, double R2, double R3, double R4, double C1, double C2);
