#include "ui/common/x11_owner_hints.h"

#if defined(CORVANE_X11_HINTS)
#include <xcb/xcb.h>
#endif

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(CORVANE_X11_HINTS)

namespace {

// xcb hands out its replies from malloc.
template <typename Reply>
using TReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                              &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Adds one state to _NET_WM_STATE of a window that is not mapped, keeping the states already
// there (Qt merges its own into the list when it maps the window).
void AddNetWmState(xcb_connection_t* connection, xcb_window_t window, const char* stateName) {
  const xcb_atom_t property = InternAtom(connection, "_NET_WM_STATE");
  const xcb_atom_t state = InternAtom(connection, stateName);
  if (property == XCB_ATOM_NONE || state == XCB_ATOM_NONE) {
    return;
  }
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
  const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr),
                                               &std::free);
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
  // Only the xcb platform puts the windows on the X connection (the offscreen one may hold one
  // too, for OpenGL).
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr || owner == nullptr ||
      QGuiApplication::platformName() != QLatin1String("xcb")) {
    return;
  }
  connection_ = x11->connection();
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
