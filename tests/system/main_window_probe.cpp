// Starts the main window and its hidden help window as the program does, for the window-manager
// tests (help_owner_test.sh, centring_test.sh), which run it on an X display of their own and then
// work the windows the way a user does (xdotool) and read what lies on them (xprop, xwininfo).
//
// Once the main window is shown it prints one line:
//   main 0x<X window of the main window> help-label <x> <y>
// where x, y is the middle of the "Help" label in the main window's client area, and once the
// main window has become the active window and has been painted, a second line:
//   active
// The program runs until it is ended, or for a minute at most.
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdio>

#include "ui/main/application.h"
#include "ui/main/form_help.h"
#include "ui/main/form_main.h"

namespace {

// Reports the main window's first activation, once a painting has followed it.
class TActivationReport : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) active_ = true;
    if (active_ && !reported_ && event->type() == QEvent::Paint) {
      reported_ = true;
      // After the painting itself, which follows this filter.
      QTimer::singleShot(0, [] {
        std::printf("active\n");
        std::fflush(stdout);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool active_ = false;
  bool reported_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  SubstituteWindowFonts();
  FormMain = new TFormMain();
  FormHelp = new TFormHelp(FormMain);
  TActivationReport report;
  FormMain->installEventFilter(&report);
  FormMain->show();

  const QPoint label = FormMain->Label19->mapTo(FormMain, FormMain->Label19->rect().center());
  std::printf("main 0x%llx help-label %d %d\n", static_cast<unsigned long long>(FormMain->winId()),
              label.x(), label.y());
  std::fflush(stdout);

  QTimer::singleShot(60 * 1000, &app, &QApplication::quit);
  const int result = TApplication::exec();
  delete FormMain;
  return result;
}
