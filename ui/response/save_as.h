#pragma once

#include <QString>
#include <functional>

#include "ui/response_api/response_window_api.h"

class QWidget;

// Writes the file the response module's windows save ("save as"): it asks the program for the
// name (nothing happens when the user cancels) and writes through `save`, which gives the reason
// for a failure or nothing (SaveFileContents, SavePngImage). A failure is shown over `window`
// with the name and the reason.
void SaveAs(QWidget* window, const TResponseServices& services, const QString& caption,
            const QString& suggestedName, const QString& filter,
            const std::function<QString(const QString& fileName)>& save);
