#pragma once

#include <cstdint>
#include <string_view>

// The main window's commands and view routines. They reach the controls through FormMain and the
// calculation through CalcState; the window's handlers only call them.

// Virtual-key codes the navigation keys arrive as.
inline constexpr std::uint16_t VK_RETURN = 13;
inline constexpr std::uint16_t VK_UP = 38;
inline constexpr std::uint16_t VK_DOWN = 40;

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

// Refreshes EqualMode and IsLPF from the window and shows the R3/R4 fields and the diagram that
// match them.
void UpdateCircuitView();
// Writes the nine results of CalcState into their fields.
void ShowResults();
// Empties the nine result fields.
void ClearResults();

// Either radio button became selected.
void RadioButtonLpfClick();
// The equal-component check box was ticked or unticked.
void CheckBoxR1eqR2Click();
// Empties the request, component and result fields.
void ButtonClrClick();
// Closes the main window, which ends the program.
void ButtonExitClick();

// Enter and Down move the focus forward, Up backward; a key used here is set to 0.
void HandleNavigationKey(std::uint16_t& Key);
