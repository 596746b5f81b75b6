#pragma once

#include <QMargins>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// A rectangle in screen pixels; Right and Bottom lie just outside the area.
struct TScreenRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TScreenRect&, const TScreenRect&) = default;
};

// Work area (screen minus task bars and docks) of the screen nearest to the window; a null window
// stands for the application's main window.
TScreenRect GetMonitorWorkArea(const QWidget* window);

// Shows a modal message box centred over the window and pulled into its screen's work area;
// returns the button that closed it. A null window stands for the application's main window.
int CenteredMessageDlg(const QString& text, QMessageBox::Icon kind,
                       QMessageBox::StandardButtons buttons, std::int32_t helpContext,
                       QWidget* window);

// The application's main window (the first window created), used where no window is given.
void SetApplicationMainWindow(QWidget* window);
QWidget* ApplicationMainWindow();

// One screen: its whole rectangle and its work area.
struct TMonitorInfo {
  TScreenRect Monitor;
  TScreenRect WorkArea;
};

// The monitor nearest to a window rectangle: the one holding the largest part of it, or, when
// it lies on none, the closest one (the first of equals wins). Null when there is no monitor.
const TMonitorInfo* NearestMonitor(const TScreenRect& window,
                                   const std::vector<TMonitorInfo>& monitors);

// Top-left corner of a width x height box centred over the window rectangle and then pulled
// into the work area: top edge, bottom edge, left edge, right edge, in this order.
QPoint PlaceCentredInWorkArea(const TScreenRect& window, std::int32_t width, std::int32_t height,
                              const TScreenRect& workArea);

// What the message boxes ask of the platform. Tests replace these to supply screens and window
// positions and to answer a box instead of blocking on it; an empty member means Qt's own.
struct TMessageBoxHooks {
  // Outer rectangle of a top-level window, frame included, in screen coordinates.
  std::function<TScreenRect(const QWidget& window)> WindowRect;
  // Every screen with its work area.
  std::function<std::vector<TMonitorInfo>()> Monitors;
  // Widths of the frame and title bar around a top-level window.
  std::function<QMargins(const QWidget& window)> FrameMargins;
  // Shows a built box modally and gives the button that closed it. `at` is the position the
  // box has been moved to; nullopt when the box is left to the toolkit's own placement.
  std::function<int(QMessageBox& box, std::optional<QPoint> at)> Exec;
};
void SetMessageBoxHooks(TMessageBoxHooks hooks);

// Runs a built box modally through the Exec hook (or QMessageBox::exec).
int ExecMessageBox(QMessageBox& box, std::optional<QPoint> at);
