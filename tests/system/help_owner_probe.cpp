// Starts the main window and its hidden help window as the program does, for
// tests/help_owner_test.sh, which runs it on an X display with a window manager and then works the
// windows the way a user does (xdotool) and reads what lies on them (xprop, xwininfo).
//
// Once the main window is shown it prints one line:
//   main 0x<X window of the main window> help-label <x> <y>
// where x, y is the middle of the "Help" label in the main window's client area. The program runs
// until it is ended, or for a minute at most.
#include <QLabel>
#include <QTimer>
#include <cstdio>

#include "ui/main/application.h"
#include "ui/main/form_help.h"
#include "ui/main/form_main.h"

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  SubstituteWindowFonts();
  FormMain = new TFormMain();
  FormHelp = new TFormHelp(FormMain);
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
