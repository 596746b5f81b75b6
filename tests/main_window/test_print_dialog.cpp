// The print dialog as the window opens it: in Japanese beside the Japanese window, and with no
// page range to choose, since the report always prints whole.

#include <QAbstractButton>
#include <QApplication>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tests/support/window_test_support.h"
#include "ui/main/application.h"
#include "ui/main/form_main.h"

namespace {

// Clicks Print and hands the print dialog, once it is up, to `look`; then cancels it.
void LookAtThePrintDialog(const std::function<void(QPrintDialog&)>& look) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || seen) return;
    seen = true;
    look(*dialog);
    dialog->reject();
  });
  poll.start(20);
  Click(FormMain->ButtonPrint);
  QVERIFY(seen);
}

// The dialog's widget of that name; null when there is none.
QWidget* Part(const QPrintDialog& dialog, const char* name) {
  return dialog.findChild<QWidget*>(QLatin1String(name));
}

}  // namespace

class TestPrintDialog : public TMainWindowTest {
  Q_OBJECT

 private slots:
  void init() {
    TMainWindowTest::init();
    Click(FormMain->ButtonCalc);
    QVERIFY(FormMain->ButtonPrint->isEnabled());
  }

  // Neither "Pages from ... to" nor "Pages" can be chosen, also with the options opened.
  void offersNoPageRange() {
    QStringList offered;
    int found = 0;
    LookAtThePrintDialog([&](QPrintDialog& dialog) {
      for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral(">>"))) button->click();
      }
      for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"}) {
        QWidget* part = Part(dialog, name);
        if (part == nullptr) continue;
        ++found;
        if (part->isVisibleTo(&dialog) && part->isEnabled()) offered << QLatin1String(name);
      }
    });
    QVERIFY(found > 0);  // Qt's names still hold, so the look found the page-range parts.
    QCOMPARE(offered, QStringList());
  }

  // Qt's own texts are Japanese whatever the system's language is.
  void speaksJapanese() {
    QString title;
    QStringList buttons;
    LookAtThePrintDialog([&](QPrintDialog& dialog) {
      title = dialog.windowTitle();
      for (auto* button : dialog.findChildren<QPushButton*>()) buttons << button->text();
    });
    QCOMPARE(title, QStringLiteral("印刷"));
    QVERIFY2(buttons.contains(QStringLiteral("オプション(&O) >>")), qPrintable(buttons.join('|')));
  }

 private:
};

int main(int argc, char* argv[]) {
  // An English system: the window's dialogs are Japanese all the same.
  qputenv("LANG", "en_US.UTF-8");
  qputenv("LANGUAGE", "en");
  TApplication app(argc, argv);
  TestPrintDialog test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_print_dialog.moc"
