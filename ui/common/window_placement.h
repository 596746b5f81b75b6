#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include "ui/common/message_box.h"

class QWidget;

// Where a window of its owner opens: wholly on the screen it opens on. Its frame (the client
// area grown by `frame`) is centred over the owner's frame, shrunk to the work area where it is
// larger, and moved into it. Gives the client area; an empty work area (no screen known) leaves
// the size as it is and only centres.
QRect PlaceInWorkArea(const TScreenRect& ownerFrame, QSize client, const QMargins& frame,
                      const TScreenRect& workArea);

// Moves and, if need be, shrinks `window`, not yet shown, to that place over its owner on the
// owner's screen (the work area GetMonitorWorkArea gives), its size now being the size wanted.
// The window's frame is taken to be as wide as its owner's.
void PlaceOverOwner(QWidget* window, const QWidget* owner);
