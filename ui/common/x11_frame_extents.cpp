/*
 * Reads a window's _NET_FRAME_EXTENTS property on X11. The constructor interns the atom and
 * records the window. Announces tells whether a native event carries a new value of that property
 * for that window. Read fetches the four CARDINALs and passes them through FrameExtents, which
 * rejects any side above 32767 and an all-zero frame. Without CORVANE_X11_HINTS, Announces is
 * always false and Read always gives nullopt.
 */
#include "ui/common/x11_frame_extents.h"

#include <QByteArray>
#include <QWidget>
#include <array>

#if defined(CORVANE_X11_HINTS)
#include "ui/common/x11_connection.h"
#endif

std::optional<QMargins> FrameExtents(std::uint32_t left, std::uint32_t right, std::uint32_t top,
                                     std::uint32_t bottom) {
  // X sizes are 16-bit: a frame wider than the whole coordinate range is no frame.
  constexpr std::uint32_t kWidest = 32767;
  const std::array<std::uint32_t, 4> sides{left, right, top, bottom};
  bool any = false;
  for (const std::uint32_t side : sides) {
    if (side > kWidest) return std::nullopt;
    any = any || side != 0;
  }
  // An all-zero frame gives nullopt, the same as a missing property.
  if (!any) return std::nullopt;
  // The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom.
  return QMargins(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                  static_cast<int>(bottom));
}

#if defined(CORVANE_X11_HINTS)

TX11FrameExtents::TX11FrameExtents(const QWidget* window) {
  xcb_connection_t* connection = QtX11Connection();
  if (connection == nullptr || window == nullptr) return;
  const xcb_atom_t atom = InternX11Atom(connection, "_NET_FRAME_EXTENTS");
  if (atom == XCB_ATOM_NONE) return;
  // The members stay null when any step above fails, which keeps Announces false and Read at
  // nullopt.
  connection_ = connection;
  window_ = static_cast<xcb_window_t>(window->winId());
  atom_ = atom;
}

bool TX11FrameExtents::Announces(const QByteArray& eventType, const void* message) const {
  if (connection_ == nullptr || message == nullptr || eventType != "xcb_generic_event_t") {
    return false;
  }
  // The top bit marks an event another client sent.
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  return notify->window == window_ && notify->atom == atom_ &&
         notify->state == XCB_PROPERTY_NEW_VALUE;
}

std::optional<QMargins> TX11FrameExtents::Read() const {
  if (connection_ == nullptr) return std::nullopt;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection_, 0, window_, atom_, XCB_ATOM_CARDINAL, 0, 4);
  const TX11Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
  if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return FrameExtents(sides[0], sides[1], sides[2], sides[3]);
}

#else

// Without X11 there is no window manager's frame to watch.
TX11FrameExtents::TX11FrameExtents(const QWidget* /*window*/) {}
bool TX11FrameExtents::Announces(const QByteArray& /*eventType*/, const void* /*message*/) const {
  return false;
}
std::optional<QMargins> TX11FrameExtents::Read() const { return std::nullopt; }

#endif
