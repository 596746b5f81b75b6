// Takes a picture of the screen with the main window and the response window after a design, for
// scripts/screenshots_response.sh (run under an X server such as Xvfb):
//
//   response_screenshot gain FILE.png    gain and phase of a low-pass design with gain (Q 2)
//   response_screenshot step FILE.png    its step response
//   response_screenshot delay FILE.png   its group delay
//   response_screenshot gbw FILE.png     gain and phase with a 100 kHz op-amp
//   response_screenshot none FILE.png    after a stopped design: no result
//   response_screenshot hpf FILE.png     a high-pass analysis (no request curve)
//   response_screenshot search FILE.png  the best part sets of the design, the second chosen
//   response_screenshot spread FILE.png  the tolerance spread of the design
//   response_screenshot sensitivity FILE.png  the sensitivities and the bandwidth needed
//   response_screenshot running FILE.png the spread tab during a long run (empty histograms)
//   response_screenshot slow FILE.png    gain and phase with a 1 Hz op-amp (pass band out of view)
//   response_screenshot sharp FILE.png   gain and phase of a design with Q 1e6 (a 120 dB peak)
//   response_screenshot sharpstep FILE.png  its step response, which cannot be computed
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>

#include "ui/main/form_main.h"
#include "ui/main/response_window_host.h"

namespace {

void Type(QLineEdit* edit, const char* text) { edit->setText(QString::fromUtf8(text)); }

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr,
                 "usage: response_screenshot "
                 "gain|step|delay|gbw|none|hpf|search|spread|sensitivity|running|slow|sharp|"
                 "sharpstep "
                 "FILE.png\n");
    return 2;
  }
  const QString mode = args[1];
  const QString file = args[2];

  SubstituteWindowFonts();
  FormMain = new TFormMain();
  FormMain->show();

  QTimer::singleShot(400, &app, [&] {
    TFormMain& f = *FormMain;
    // The response window opens over it, on the screen.
    f.move(0, f.y());
    if (mode == QLatin1String("hpf")) {
      f.RadioButtonHPF->click();
      Type(f.EditR1, "22k");
      Type(f.EditR2, "10k");
      Type(f.EditC1, "10n");
      Type(f.EditC2, "10n");
      f.ButtonTF->click();
    } else {
      const bool sharp = mode == QLatin1String("sharp") || mode == QLatin1String("sharpstep");
      Type(f.EditFo, "1k");
      Type(f.EditQ, sharp ? "1e6" : "2");
      Type(f.EditH, sharp ? "1" : "2");
      f.ButtonCalc->click();
    }
    ShowResponseWindow();
    QWidget* response = ResponseWindowWidget();
    if (response == nullptr) return;
    if (mode == QLatin1String("step") || mode == QLatin1String("sharpstep")) {
      response->findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(1);
    } else if (mode == QLatin1String("delay")) {
      response->findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(2);
    } else if (mode == QLatin1String("search")) {
      response->findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(3);
      // The sets arrive from the background; the second is chosen once they are there.
      QTimer::singleShot(800, response, [response] {
        if (auto* table = response->findChild<QTableWidget*>(QStringLiteral("TableSets"))) {
          table->selectRow(2);
        }
      });
    } else if (mode == QLatin1String("spread")) {
      response->findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(4);
    } else if (mode == QLatin1String("sensitivity")) {
      response->findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(5);
    } else if (mode == QLatin1String("running")) {
      response->findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(4);
      auto* samples = response->findChild<QLineEdit*>(QStringLiteral("EditSamples"));
      samples->setText(QStringLiteral("1000000"));
      emit samples->editingFinished();
    } else if (mode == QLatin1String("gbw") || mode == QLatin1String("slow")) {
      auto* gbw = response->findChild<QLineEdit*>(QStringLiteral("EditGbw"));
      gbw->setText(mode == QLatin1String("slow") ? QStringLiteral("1") : QStringLiteral("100k"));
      emit gbw->editingFinished();
    } else if (mode == QLatin1String("none")) {
      Type(f.EditQ, "");
      // The warning box of the stopped design is closed by the timer below.
      QTimer::singleShot(300, &app, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
      });
      f.ButtonCalc->click();
    }
  });
  int result = 1;
  QTimer::singleShot(2000, &app, [&] {
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    result = shot.save(file) ? 0 : 1;
    if (const QWidget* response = ResponseWindowWidget()) {
      std::printf("main window %d,%d %dx%d; response window %d,%d %dx%d\n", FormMain->x(),
                  FormMain->y(), FormMain->width(), FormMain->height(), response->x(),
                  response->y(), response->width(), response->height());
    }
    QApplication::quit();
  });
  QApplication::exec();
  delete FormMain;
  return result;
}
