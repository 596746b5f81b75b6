#pragma once

#include <cstdint>

class QWidget;
struct xcb_connection_t;

// Marks a hidden window as owned by `owner` for an X11 window manager while the window is shown
// within the scope: transient for the owner (WM_TRANSIENT_FOR) and off the taskbar
// (_NET_WM_STATE_SKIP_TASKBAR). Qt gives neither to a window of the plain window type. The X
// server is held for the scope, so that the window manager finds the marks, and only the window's
// final state, when it takes the window on. Does nothing on other platforms.
class TX11OwnerHints {
 public:
  TX11OwnerHints(QWidget* window, const QWidget* owner);
  ~TX11OwnerHints();
  TX11OwnerHints(const TX11OwnerHints&) = delete;
  TX11OwnerHints& operator=(const TX11OwnerHints&) = delete;

 private:
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint32_t owner_ = 0;
};
