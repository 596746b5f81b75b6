// Takes a picture of the cascade window at its default size after a design, drawn off screen
// (QT_QPA_PLATFORM=offscreen will do):
//
//   cascade_screenshot gain FILE.png     gain and phase of a 5th-order Bessel low-pass
//   cascade_screenshot stages FILE.png   the same with each stage's curve
//   cascade_screenshot step FILE.png     its step response
//   cascade_screenshot delay FILE.png    its group delay
//   cascade_screenshot chebyshev FILE.png  a 6th-order 1 dB Chebyshev high-pass, 1 MHz GBW
//   cascade_screenshot peaks FILE.png    a 10th-order 3 dB Chebyshev high-pass with each stage's
//                                        curve (stages peaking 31 dB above the pass band)
//   cascade_screenshot spread FILE.png   the Bessel filter's spread and yield
//   cascade_screenshot gbw FILE.png      its needed GBW
//   cascade_screenshot search FILE.png   the part search of its second stage
//   cascade_screenshot closed FILE.png   opened again after closing during a design and a spread
//   cascade_screenshot lr FILE.png       the entries of a 4th-order Linkwitz–Riley low-pass
//   cascade_screenshot mfb FILE.png      a 5th-order Bessel high-pass of multiple-feedback stages
//   cascade_screenshot mfblp FILE.png    a 4th-order Butterworth low-pass of them, gain 4
//   cascade_screenshot mfbsearch FILE.png  the part search of the high-pass's second stage
//   cascade_screenshot busy FILE.png     a long design under way: the busy bar and 中止
//   cascade_screenshot screen FILE.png   the whole screen with the main window and this one
// Each prints where the window lies on its screen.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <cstdio>

#include "ui/main/form_main.h"
#include "ui/main/response_window_host.h"

namespace {

template <typename T>
T* Find(const char* name) {
  return CascadeWindowWidget()->findChild<T*>(QLatin1String(name));
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr,
                 "usage: cascade_screenshot "
                 "gain|stages|step|delay|chebyshev|peaks|spread|gbw|search|closed|lr|mfb|mfblp|"
                 "mfbsearch|busy|"
                 "screen "
                 "FILE.png\n");
    return 2;
  }
  const QString mode = args[1];
  SubstituteWindowFonts();
  FormMain = new TFormMain();
  FormMain->show();
  ShowCascadeWindow();
  if (CascadeWindowWidget() == nullptr) return 1;
  if (mode == QLatin1String("chebyshev")) {
    Find<QRadioButton>("RadioHpf")->setChecked(true);
    Find<QComboBox>("ComboResponse")->setCurrentIndex(2);
    Find<QSpinBox>("SpinOrder")->setValue(6);
    Find<QLineEdit>("EditRipple")->setText(QStringLiteral("1"));
    Find<QLineEdit>("EditGbw")->setText(QStringLiteral("1M"));
  } else if (mode == QLatin1String("peaks")) {
    Find<QRadioButton>("RadioHpf")->setChecked(true);
    Find<QComboBox>("ComboResponse")->setCurrentIndex(2);
    Find<QSpinBox>("SpinOrder")->setValue(10);
    Find<QLineEdit>("EditRipple")->setText(QStringLiteral("3"));
  } else if (mode == QLatin1String("mfb") || mode == QLatin1String("mfbsearch")) {
    Find<QRadioButton>("RadioHpf")->setChecked(true);
    Find<QComboBox>("ComboResponse")->setCurrentIndex(1);
    Find<QSpinBox>("SpinOrder")->setValue(5);
    Find<QComboBox>("ComboTopology")->setCurrentIndex(1);
  } else if (mode == QLatin1String("mfblp")) {
    Find<QComboBox>("ComboResponse")->setCurrentIndex(0);
    Find<QSpinBox>("SpinOrder")->setValue(4);
    Find<QLineEdit>("EditH")->setText(QStringLiteral("4"));
    Find<QComboBox>("ComboTopology")->setCurrentIndex(1);
  } else if (mode == QLatin1String("lr")) {
    Find<QComboBox>("ComboResponse")->setCurrentIndex(3);
    Find<QSpinBox>("SpinOrder")->setValue(4);
  } else {
    Find<QComboBox>("ComboResponse")->setCurrentIndex(1);
    Find<QSpinBox>("SpinOrder")->setValue(5);
  }
  Find<QCheckBox>("CheckStages")
      ->setChecked(mode == QLatin1String("stages") || mode == QLatin1String("peaks"));
  Find<QPushButton>("ButtonCalc")->click();
  const auto* status = Find<QLabel>("LabelStatus");
  if (!QTest::qWaitFor([status] { return status->text() != QStringLiteral("計算中…"); }, 30000)) {
    std::fprintf(stderr, "the design did not end\n");
    return 1;
  }
  auto* tabs = Find<QTabWidget>("Tabs");
  if (mode == QLatin1String("step")) tabs->setCurrentIndex(1);
  if (mode == QLatin1String("delay")) tabs->setCurrentIndex(2);
  if (mode == QLatin1String("spread")) {
    tabs->setCurrentIndex(3);
    Find<QPushButton>("ButtonRunSpread")->click();
    QTest::qWait(3000);
  }
  if (mode == QLatin1String("gbw")) tabs->setCurrentIndex(4);
  if (mode == QLatin1String("closed")) {
    tabs->setCurrentIndex(3);
    Find<QLineEdit>("EditSamples")->setText(QStringLiteral("1000000"));
    Find<QPushButton>("ButtonRunSpread")->click();
    QTest::qWait(300);
    Find<QSpinBox>("SpinOrder")->setValue(10);
    Find<QPushButton>("ButtonCalc")->click();
    CascadeWindowWidget()->close();
    QTest::qWait(200);
    ShowCascadeWindow();
  }
  if (mode == QLatin1String("search") || mode == QLatin1String("mfbsearch")) {
    tabs->setCurrentIndex(5);
    QTest::qWait(3000);
  }
  QObject* run = CascadeWindowWidget()->findChild<QObject*>(QStringLiteral("RunCascade"));
  if (mode == QLatin1String("busy")) {
    // The design waits until the picture is taken.
    run->setProperty("held", true);
    Find<QSpinBox>("SpinOrder")->setValue(10);
    Find<QPushButton>("ButtonCalc")->click();
  }
  QTest::qWait(mode == QLatin1String("busy") ? 400 : 200);
  QWidget* window = CascadeWindowWidget();
  const QRect frame = window->frameGeometry();
  const QRect work = window->screen()->availableGeometry();
  std::printf("cascade window %d,%d %dx%d (frame); work area %d,%d %dx%d\n", frame.x(), frame.y(),
              frame.width(), frame.height(), work.x(), work.y(), work.width(), work.height());
  const bool saved = mode == QLatin1String("screen")
                         ? QGuiApplication::primaryScreen()->grabWindow(0).save(args[2])
                         : window->grab().save(args[2]);
  run->setProperty("held", false);
  QThreadPool::globalInstance()->waitForDone();
  delete FormMain;
  return saved ? 0 : 1;
}
