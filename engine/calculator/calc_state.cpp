/*
 * Defines CalcState, the run's TCalcState declared extern in the header; every field starts at
 * zero or false.
 */
#include "engine/calculator/calc_state.h"

TCalcState CalcState;
