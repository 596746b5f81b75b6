// Takes a picture of the screen with the main window and the help window as the program shows
// them, for scripts/screenshots_help.sh (run under an X server such as Xvfb):
//
//   help_screenshot first FILE.png    the help window as placed by its first showing
//   help_screenshot beside FILE.png   the help window moved beside the main window
//   help_screenshot narrow FILE.png   the help window made narrow: long lines run on, unwrapped
//   help_screenshot front FILE.png    the main window raised and activated after the help window
//                                     opened, as a click on it does (run under a window manager)
//   help_screenshot restored FILE.png the main window minimised and restored after the help
//                                     window opened (run under a window manager)
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "ui/main/form_help.h"
#include "ui/main/form_main.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: help_screenshot first|beside|narrow|front|restored FILE.png\n");
    return 2;
  }
  const QString mode = args[1];
  const QString file = args[2];

  SubstituteWindowFonts();
  FormMain = new TFormMain();
  FormHelp = new TFormHelp(FormMain);
  FormMain->show();

  QTimer::singleShot(400, &app, [&] {
    ShowHelpWindow();
    if (mode == QLatin1String("beside")) {
      const QRect main = FormMain->frameGeometry();
      FormHelp->move(main.right() + 12, main.top());
    } else if (mode == QLatin1String("narrow")) {
      const QRect main = FormMain->frameGeometry();
      FormHelp->move(main.right() + 12, main.top());
      FormHelp->resize(300, 200);
    }
  });
  if (mode == QLatin1String("front")) {
    QTimer::singleShot(900, &app, [] {
      FormMain->raise();
      FormMain->activateWindow();
    });
  } else if (mode == QLatin1String("restored")) {
    QTimer::singleShot(900, &app, [] { FormMain->showMinimized(); });
    QTimer::singleShot(1400, &app, [] {
      std::printf("main window minimised: help window %s\n",
                  FormHelp->isVisible() ? "still shown" : "hidden");
    });
    QTimer::singleShot(1500, &app, [] { FormMain->showNormal(); });
  }
  const bool underWindowManager =
      mode == QLatin1String("front") || mode == QLatin1String("restored");
  int result = 1;
  QTimer::singleShot(underWindowManager ? 2500 : 1500, &app, [&] {
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    result = shot.save(file) ? 0 : 1;
    std::printf("main window %d,%d %dx%d; help window %d,%d %dx%d\n", FormMain->x(), FormMain->y(),
                FormMain->width(), FormMain->height(), FormHelp->x(), FormHelp->y(),
                FormHelp->width(), FormHelp->height());
    QApplication::quit();
  });
  QApplication::exec();
  delete FormMain;
  return result;
}
