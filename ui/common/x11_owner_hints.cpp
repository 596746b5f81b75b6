#include "ui/common/x11_owner_hints.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#if defined(CORVANE_X11_HINTS)

#include "ui/common/x11_connection.h"

namespace {

// Adds one state to _NET_WM_STATE of a window that is not mapped, keeping the states already
// there (Qt merges its own into the list when it maps the window).
void AddNetWmState(xcb_connection_t* connection, xcb_window_t window, const char* stateName) {
  const xcb_atom_t property = InternX11Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t state = InternX11Atom(connection, stateName);
  if (property == XCB_ATOM_NONE || state == XCB_ATOM_NONE) {
    return;
  }
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
  const TX11Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  std::vector<xcb_atom_t> states;
  if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
    const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    states.assign(first, first + xcb_get_property_value_length(reply.get()) / 4);
  }
  if (std::find(states.begin(), states.end(), state) != states.end()) {
    return;
  }
  states.push_back(state);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
}

}  // namespace

TX11OwnerHints::TX11OwnerHints(QWidget* window, const QWidget* owner) {
  xcb_connection_t* connection = QtX11Connection();
  if (connection == nullptr || owner == nullptr) {
    return;
  }
  connection_ = connection;
  window_ = static_cast<xcb_window_t>(window->winId());
  owner_ = static_cast<xcb_window_t>(owner->window()->winId());
  AddNetWmState(connection_, window_, "_NET_WM_STATE_SKIP_TASKBAR");
  xcb_grab_server(connection_);
}

TX11OwnerHints::~TX11OwnerHints() {
  if (connection_ == nullptr) {
    return;
  }
  // Qt clears WM_TRANSIENT_FOR of a plain window each time it maps it, so the mark follows.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_TRANSIENT_FOR,
                      XCB_ATOM_WINDOW, 32, 1, &owner_);
  xcb_ungrab_server(connection_);
  xcb_flush(connection_);
}

#else

// Without X11 there is no window manager to tell.
TX11OwnerHints::TX11OwnerHints(QWidget* /*window*/, const QWidget* /*owner*/) {}
TX11OwnerHints::~TX11OwnerHints() = default;

#endif
