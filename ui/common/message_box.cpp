#include "ui/common/message_box.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

QPointer<QWidget> MainWindow;
TMessageBoxHooks Hooks;

TScreenRect ToScreenRect(const QRect& r) {
  return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

TScreenRect WindowRectOf(const QWidget& window) {
  if (Hooks.WindowRect) return Hooks.WindowRect(window);
  return ToScreenRect(window.frameGeometry());
}

std::vector<TMonitorInfo> AllMonitors() {
  if (Hooks.Monitors) return Hooks.Monitors();
  std::vector<TMonitorInfo> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) {
    monitors.push_back(
        {ToScreenRect(screen->geometry()), ToScreenRect(screen->availableGeometry())});
  }
  return monitors;
}

std::int64_t OverlapArea(const TScreenRect& a, const TScreenRect& b) {
  const std::int64_t width = std::int64_t{std::min(a.Right, b.Right)} - std::max(a.Left, b.Left);
  const std::int64_t height = std::int64_t{std::min(a.Bottom, b.Bottom)} - std::max(a.Top, b.Top);
  return width > 0 && height > 0 ? width * height : 0;
}

// Squared distance between two rectangles that do not overlap (0 when they touch).
std::int64_t GapSquared(const TScreenRect& a, const TScreenRect& b) {
  const std::int64_t dx =
      std::max<std::int64_t>({0, std::int64_t{b.Left} - a.Right, std::int64_t{a.Left} - b.Right});
  const std::int64_t dy =
      std::max<std::int64_t>({0, std::int64_t{b.Top} - a.Bottom, std::int64_t{a.Top} - b.Bottom});
  return dx * dx + dy * dy;
}

// The toolkit's caption for each kind of message.
QString CaptionOf(QMessageBox::Icon kind) {
  switch (kind) {
    case QMessageBox::Warning:
      return QStringLiteral("警告");
    case QMessageBox::Critical:
      return QStringLiteral("エラー");
    case QMessageBox::Information:
      return QStringLiteral("情報");
    case QMessageBox::Question:
      return QStringLiteral("確認");
    case QMessageBox::NoIcon:
      break;
  }
  return QGuiApplication::applicationDisplayName();
}

void BuildBox(QMessageBox& box, const QString& text, QMessageBox::Icon kind,
              QMessageBox::StandardButtons buttons) {
  box.setIcon(kind);
  box.setWindowTitle(CaptionOf(kind));
  box.setText(text);
  box.setTextFormat(Qt::PlainText);
  box.setStandardButtons(buttons);
  if (buttons.testFlag(QMessageBox::Ok)) box.setDefaultButton(QMessageBox::Ok);
}

// Widths of the frame and title bar around a top-level window as the window system has told
// them; none for a window that has not yet appeared.
QMargins FrameMarginsOf(const QWidget& window) {
  if (Hooks.FrameMargins) return Hooks.FrameMargins(window);
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// A message box works out its size only as it is shown, so show it once where nobody sees it.
void LayOut(QMessageBox& box) {
  box.setAttribute(Qt::WA_DontShowOnScreen, true);
  box.show();
  box.hide();
  box.setAttribute(Qt::WA_DontShowOnScreen, false);
}

}  // namespace

void SetApplicationMainWindow(QWidget* window) { MainWindow = window; }

QWidget* ApplicationMainWindow() { return MainWindow.data(); }

void SetMessageBoxHooks(TMessageBoxHooks hooks) { Hooks = std::move(hooks); }

int ExecMessageBox(QMessageBox& box, std::optional<QPoint> at) {
  if (Hooks.Exec) return Hooks.Exec(box, at);
  return box.exec();
}

const TMonitorInfo* NearestMonitor(const TScreenRect& window,
                                   const std::vector<TMonitorInfo>& monitors) {
  const TMonitorInfo* best = nullptr;
  std::int64_t bestOverlap = 0;
  for (const TMonitorInfo& monitor : monitors) {
    const std::int64_t overlap = OverlapArea(window, monitor.Monitor);
    if (overlap > bestOverlap) {
      best = &monitor;
      bestOverlap = overlap;
    }
  }
  if (best != nullptr) return best;
  std::int64_t bestGap = 0;
  for (const TMonitorInfo& monitor : monitors) {
    const std::int64_t gap = GapSquared(window, monitor.Monitor);
    if (best == nullptr || gap < bestGap) {
      best = &monitor;
      bestGap = gap;
    }
  }
  return best;
}

QPoint PlaceCentredInWorkArea(const TScreenRect& window, std::int32_t width, std::int32_t height,
                              const TScreenRect& workArea) {
  // Integer division truncates toward zero, as the centring has always done.
  std::int32_t top = window.Top + (window.Bottom - window.Top - height) / 2;
  std::int32_t left = window.Left + (window.Right - window.Left - width) / 2;
  // Bottom and right are tested last, so a box larger than the work area keeps its bottom and
  // right edges inside it.
  if (top < workArea.Top) top = workArea.Top;
  if (top > workArea.Bottom - height) top = workArea.Bottom - height;
  if (left < workArea.Left) left = workArea.Left;
  if (left > workArea.Right - width) left = workArea.Right - width;
  return {left, top};
}

TScreenRect GetMonitorWorkArea(const QWidget* window) {
  if (window == nullptr) window = ApplicationMainWindow();
  const std::vector<TMonitorInfo> monitors = AllMonitors();
  if (window == nullptr) return monitors.empty() ? TScreenRect{} : monitors.front().WorkArea;
  const TMonitorInfo* monitor = NearestMonitor(WindowRectOf(*window), monitors);
  return monitor != nullptr ? monitor->WorkArea : TScreenRect{};
}

int CenteredMessageDlg(const QString& text, QMessageBox::Icon kind,
                       QMessageBox::StandardButtons buttons, std::int32_t helpContext,
                       QWidget* window) {
  // There is no help system, so the help context has nothing to select.
  static_cast<void>(helpContext);
  if (window == nullptr) window = ApplicationMainWindow();
  if (window == nullptr) {
    // No window to centre on: the toolkit centres the box on the screen.
    QMessageBox box;
    BuildBox(box, text, kind, buttons);
    return ExecMessageBox(box, std::nullopt);
  }
  const TScreenRect windowRect = WindowRectOf(*window);
  QMessageBox box(window);
  BuildBox(box, text, kind, buttons);
  LayOut(box);
  // A window system that frames a window only as it appears will frame the box as it framed
  // the window the box is centred on.
  QMargins frame = FrameMarginsOf(box);
  if (frame.isNull()) frame = FrameMarginsOf(*window->window());
  const QSize clientSize = box.geometry().size();
  const QSize size = clientSize.grownBy(frame);
  const QPoint at =
      PlaceCentredInWorkArea(windowRect, size.width(), size.height(), GetMonitorWorkArea(window));
  // The client area goes inside the frame whose outer corner is at `at`.
  box.setGeometry(QRect(at + QPoint(frame.left(), frame.top()), clientSize));
  return ExecMessageBox(box, at);
}
