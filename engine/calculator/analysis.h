#pragma once

struct TCalcState;

// Transfer-function analysis of the Sallen-Key stage: fo, Q and H from the six component values.
// Reads HIn, EqualMode and IsLPF of the state; writes FoOut, QOut, HOut; on any failure sets
// QOut to 0 and ResultValid to false. Never throws.
void CalcTransferFunction(TCalcState& state, double R1, double R2, double R3, double R4, double C1,
                          double C2);

// Whether the analysis takes the stage for a voltage follower (and leaves R3, R4 alone): a
// requested gain of exactly 1, or none yet (0 before the first design), outside the
// equal-component form.
bool AnalysedAsFollower(double HIn, bool EqualMode);

// The same on the run's CalcState.
void CalcTransferFunction(double R1, double R2, double R3, double R4, double C1, double C2);
