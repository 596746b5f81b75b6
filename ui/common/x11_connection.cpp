/*
 * Finds Qt's xcb connection and interns atoms on it.
 */
#include "ui/common/x11_connection.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstring>

xcb_connection_t* QtX11Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  return x11->connection();
}

xcb_atom_t InternX11Atom(xcb_connection_t* connection, const char* name) {
  // With only_if_exists set to 0, the server creates the atom if the name has none yet.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  // The reply is freed with std::free when it leaves scope; a null reply yields XCB_ATOM_NONE.
  const TX11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                 &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}
