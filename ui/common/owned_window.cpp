#include "ui/common/owned_window.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "ui/common/x11_owner_hints.h"

namespace {

// Watches the owner's window state on behalf of one owned window, which it belongs to.
class TOwnerFollower : public QObject {
 public:
  explicit TOwnerFollower(QWidget* window) : QObject(window), window_(window) {
    window->parentWidget()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QWidget* owner = window_->parentWidget();
    if (watched != owner || event->type() != QEvent::WindowStateChange) {
      return false;
    }
    if (owner->isMinimized()) {
      // Not every window manager takes an owned window along when the owner is minimised.
      if (window_->isVisible()) {
        hiddenWithOwner_ = true;
        window_->hide();
      }
    } else if (hiddenWithOwner_) {
      hiddenWithOwner_ = false;
      // Back as it was, but the restored owner keeps the focus.
      const bool quiet = window_->testAttribute(Qt::WA_ShowWithoutActivating);
      window_->setAttribute(Qt::WA_ShowWithoutActivating);
      ShowOwnedWindow(window_);
      window_->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
    return false;
  }

 private:
  QWidget* window_;
  bool hiddenWithOwner_ = false;
};

}  // namespace

void FollowOwner(QWidget* window) { new TOwnerFollower(window); }

void ShowOwnedWindow(QWidget* window) {
  if (window->isVisible()) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    return;
  }
  // Still marked minimised when the window manager minimised it along with the owner before it
  // was hidden; it is mapped un-minimised, or some window managers would minimise the owner again.
  const TX11OwnerHints hints(window, window->parentWidget());
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
}
