#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ui/response_api/response_window_api.h"

class QWidget;

// The main window's side of the response window: loads the window's module and creates the
// window on first use, places it over the main window and wholly on its screen on its first
// showing (shrunk to the screen's work area when larger), and hands it the stage after every
// command of the main window. The cascade window is placed in the same way.

// Shows the response window without blocking, or brings it to the front when it is visible.
void ShowResponseWindow();

// The response window once it exists (it lives as long as the main window), else null.
QWidget* ResponseWindowWidget();

// Shows the cascade window ("多段フィルタ設計", made by the same module) without blocking, or
// brings it to the front.
void ShowCascadeWindow();

// What the program's command line asks to see at start besides the main window: with
// "--cascade" the cascade window, in front (the module is then loaded at start; otherwise not).
void ShowStartWindows(const QStringList& arguments);

// The cascade window once it exists (it lives as long as the main window), else null.
QWidget* CascadeWindowWidget();

// The stage as the main window has it now: the kind and form of the last command, the parts in
// the six fields, and the request of the last design. Valid only when the last command left a
// result and the parts make a stage.
TResponseInput CurrentResponseInput();

// Where the module is looked for, in order: beside the program, in the installed library folder,
// in the build tree.
QStringList ResponseModuleCandidates();

// Chooses the name to save under instead of the file dialog (for tests); an empty function
// brings the dialog back.
using TSaveFileNameHook = std::function<QString(const QString& suggestedName)>;
void SetSaveFileNameHook(TSaveFileNameHook hook);
// Chooses the file to open instead of the file dialog (for tests), in the same way.
void SetOpenFileNameHook(TSaveFileNameHook hook);
