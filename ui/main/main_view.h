#pragma once

#include <cstdint>

#include "ui/main/virtual_keys.h"

// The main window's view routines: the modes, the fields shown, the results written into the
// window, the clear and exit buttons and the navigation keys. They reach the controls through
// FormMain.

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
