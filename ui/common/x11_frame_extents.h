#pragma once

#include <QMargins>
#include <cstdint>
#include <optional>

class QByteArray;
class QWidget;
struct xcb_connection_t;

// The frame an X11 window manager announces around a top-level window (_NET_FRAME_EXTENTS), read
// on Qt's own connection. Qt reads the property only when the window manager was running when the
// program started; a manager that frames the window later, where it stands, leaves Qt with no
// frame at all, or with the one-pixel frame it catches on the way. Does nothing on other
// platforms.
class TX11FrameExtents {
 public:
  explicit TX11FrameExtents(const QWidget* window);

  // Whether the watch has an X window to watch (false on other platforms).
  bool Watching() const { return connection_ != nullptr; }
  // Whether a native event of the window is the window manager's changing the property.
  bool Announces(const QByteArray& eventType, const void* message) const;
  // The frame as the property now gives it, when it can be one (FrameExtents).
  std::optional<QMargins> Read() const;

 private:
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint32_t atom_ = 0;
};

// _NET_FRAME_EXTENTS (left, right, top, bottom) as margins, when they can be a frame: not all
// zero (a window manager clearing the property, or a frameless window), and none so wide that the
// frame would outgrow what an X window can measure (a value that would wrap to a negative size).
std::optional<QMargins> FrameExtents(std::uint32_t left, std::uint32_t right, std::uint32_t top,
                                     std::uint32_t bottom);
