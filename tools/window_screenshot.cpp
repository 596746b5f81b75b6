// Puts the main window into one of the states the screenshots show, then prints its X window id
// and waits to be photographed (scripts/screenshots.sh). A tool for looking at the window, not
// part of the program.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "ui/main/application.h"
#include "ui/main/form_help.h"
#include "ui/main/form_main.h"

namespace {

void Type(QLineEdit* edit, const QString& text) {
  edit->clear();
  QTest::keyClicks(edit, text);
}

// The window after a low-pass design with gain resistors.
void DesignLowPassWithGain() {
  Type(FormMain->EditFo, QStringLiteral("1k"));
  Type(FormMain->EditQ, QStringLiteral("0.707"));
  Type(FormMain->EditH, QStringLiteral("2"));
  QTest::mouseClick(FormMain->ButtonCalc, Qt::LeftButton);
}

// High-pass, equal components, designed.
void DesignHighPassEqual() {
  QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
  QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
  QTest::mouseClick(FormMain->ButtonCalc, Qt::LeftButton);
}

// 0 stands for the whole screen.
void PrintWindowId(WId id) {
  std::array<char, 32> text{};
  char* end = std::to_chars(text.data(), text.data() + text.size(), id).ptr;
  *end++ = '\n';
  std::fwrite(text.data(), 1, static_cast<std::size_t>(end - text.data()), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  const std::string_view scenario = argc > 1 ? argv[1] : "start";
  SubstituteWindowFonts();
  FormMain = new TFormMain();
  FormHelp = new TFormHelp(FormMain);
  FormMain->show();
  if (!QTest::qWaitForWindowExposed(FormMain)) return 1;
  if (scenario == "lpf-gain") {
    DesignLowPassWithGain();
  } else if (scenario == "hpf-equal") {
    DesignHighPassEqual();
  } else if (scenario == "warning") {
    // The warning box is modal: announce the whole screen while it is up.
    Type(FormMain->EditFo, QString());
    QTimer::singleShot(300, [] { PrintWindowId(0); });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    QTest::mouseClick(FormMain->ButtonCalc, Qt::LeftButton);
    return 0;
  } else if (scenario == "print-dialog") {
    // The print dialog is modal, with its options opened: announce the whole screen while it is
    // up.
    QTest::mouseClick(FormMain->ButtonCalc, Qt::LeftButton);
    QTimer::singleShot(300, [] {
      for (auto* button : QApplication::activeModalWidget()->findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral(">>"))) button->click();
      }
    });
    QTimer::singleShot(800, [] { PrintWindowId(0); });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    QTest::mouseClick(FormMain->ButtonPrint, Qt::LeftButton);
    return 0;
  } else if (scenario == "focus-up") {
    // After the mouse was used, Up from fo wraps to the Exit button, which shows its focus mark.
    // With no window manager on the screen the window takes the input focus itself.
    FormMain->activateWindow();
    if (!QTest::qWaitForWindowActive(FormMain)) return 1;
    QTest::mouseClick(FormMain->EditFo, Qt::LeftButton);
    QTest::keyClick(FormMain->EditFo, Qt::Key_Up);
  } else if (scenario != "start") {
    return 2;
  }
  if (scenario != "focus-up") FormMain->EditFo->setFocus();
  QTest::qWait(300);
  PrintWindowId(FormMain->winId());
  // Stays up until the screenshot script ends it, at most half a minute.
  QTimer::singleShot(30000, &app, &QCoreApplication::quit);
  const int result = TApplication::exec();
  delete FormMain;
  return result;
}
