#pragma once

#include <QMessageBox>
#include <QString>
#include <cstdint>

class QWidget;

// A rectangle in screen pixels; Right and Bottom lie just outside the area.
struct TScreenRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
};

// Work area (screen minus task bars and docks) of the screen nearest to the window; a null window
// stands for the application's main window.
TScreenRect GetMonitorWorkArea(const QWidget* window);

// Shows a modal message box centred over the window and pulled into its screen's work area;
// returns the button that closed it. A null window stands for the application's main window.
int CenteredMessageDlg(const QString& text, QMessageBox::Icon kind,
                       QMessageBox::StandardButtons buttons, std::int32_t helpContext,
                       QWidget* window);
