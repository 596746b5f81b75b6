/*
 * Defines the global CalcState object of type TCalcState, which the rest of the program shares.
 */
#include "engine/calc_state.h"

TCalcState CalcState;
