/*
 * Defines CalcState, the single TCalcState object the window's commands share.
 */
#include "main/calc_state.h"

TCalcState CalcState;
