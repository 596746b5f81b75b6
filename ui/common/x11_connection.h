#pragma once

// Qt's own connection to the X server, for the few window-manager matters Qt leaves out. Include
// only where CORVANE_X11_HINTS is defined (it needs the xcb headers).
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Qt's connection when the windows live on the xcb platform, otherwise null (the offscreen
// platform may hold a connection too, for OpenGL, but its windows are not on it).
xcb_connection_t* QtX11Connection();

// The atom of a name, interned on the server; XCB_ATOM_NONE when the server gives none.
xcb_atom_t InternX11Atom(xcb_connection_t* connection, const char* name);

// xcb hands out its replies from malloc.
template <typename Reply>
using TX11Reply = std::unique_ptr<Reply, decltype(&std::free)>;
