#pragma once

#include <cstdint>
#include <string_view>

// The main window's two commands. They reach the controls through FormMain and the calculation
// through CalcState; the window's handlers only call them.

// The design command (button "定数計算").
void ButtonCalcClick();
// The design step both filter modes share.
void RunDesign();
// Sets ESeriesC, then ESeriesR, from the texts of the two E-series lists.
void ReadESeries();
// The whole text as a signed decimal integer (optional sign, digits only); 0 when it is none.
std::int32_t StrToIntOrZero(std::u16string_view text);

// The analysis command (button "伝達関数").
void ButtonTFClick();
