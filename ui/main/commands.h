#pragma once

#include "engine/calculator/command_rules.h"  // StrToIntOrZero

// The main window's two commands. They reach the controls through FormMain and the calculation
// through CalcState; the window's handlers only call them.

// The design command (button "定数計算").
void ButtonCalcClick();
// The design step both filter modes share.
void RunDesign();
// Sets ESeriesC, then ESeriesR, from the texts of the two E-series lists.
void ReadESeries();

// The analysis command (button "伝達関数").
void ButtonTFClick();
