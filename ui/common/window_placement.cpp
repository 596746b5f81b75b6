/*
 * Computes where an owned window opens. PlaceOverOwner takes the owner's frame margins and outer
 * rectangle. It passes them, with the window's current size and the owner's work area, to
 * PlaceInWorkArea and then applies the client rectangle that comes back.
 */
#include "ui/common/window_placement.h"

#include <QWidget>
#include <algorithm>

QRect PlaceInWorkArea(const TScreenRect& ownerFrame, QSize client, const QMargins& frame,
                      const TScreenRect& workArea) {
  // A work area with no width or height counts as unknown: the frame then keeps its full size and
  // is only centred, with no clamping.
  const bool known = workArea.Right > workArea.Left && workArea.Bottom > workArea.Top;
  int width = client.width() + frame.left() + frame.right();
  int height = client.height() + frame.top() + frame.bottom();
  if (known) {
    width = std::min(width, workArea.Right - workArea.Left);
    height = std::min(height, workArea.Bottom - workArea.Top);
  }
  const QPoint at =
      known ? PlaceCentredInWorkArea(ownerFrame, width, height, workArea)
            : QPoint(ownerFrame.Left + (ownerFrame.Right - ownerFrame.Left - width) / 2,
                     ownerFrame.Top + (ownerFrame.Bottom - ownerFrame.Top - height) / 2);
  // The frame size, possibly shrunk, minus the margins gives the client size, placed inside the
  // frame whose outer corner is at `at`.
  return {at.x() + frame.left(), at.y() + frame.top(), width - frame.left() - frame.right(),
          height - frame.top() - frame.bottom()};
}

void PlaceOverOwner(QWidget* window, const QWidget* owner) {
  const QRect outer = owner->frameGeometry();
  const QRect inner = owner->geometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const TScreenRect ownerFrame{outer.left(), outer.top(), outer.left() + outer.width(),
                               outer.top() + outer.height()};
  window->setGeometry(
      PlaceInWorkArea(ownerFrame, window->size(), frame, GetMonitorWorkArea(owner)));
}
