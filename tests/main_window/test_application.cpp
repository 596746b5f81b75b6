// The default error handler: an error escaping an event handler is shown in a message box with
// its own message, and the window goes on working.

#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "engine/calculator/calc_state.h"
#include "engine/numeric/fp_exceptions.h"
#include "tests/support/window_test_support.h"
#include "ui/common/handler_guard.h"
#include "ui/main/application.h"
#include "ui/main/form_main.h"
#include "ui/main/print_text.h"

class TestApplication : public TMainWindowTest {
  Q_OBJECT

 private slots:

  void errorInAClickHandlerIsShownAndTheWindowGoesOn() {
    // A handler that fails the way the design does on a division by zero, connected as the
    // window connects its handlers.
    const auto connection =
        connect(FormMain->ButtonClr, &QPushButton::clicked, FormMain,
                Guarded([] { throw FloatingPointError("浮動小数点数のゼロ除算"); }));
    Click(FormMain->ButtonClr);
    disconnect(connection);

    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    const TShownBox& box = Recorder->Boxes.front();
    QCOMPARE(box.Text, QStringLiteral("浮動小数点数のゼロ除算"));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The window's own clear handler ran before the failing one.
    QVERIFY(FormMain->EditFo->text().isEmpty());

    // Typing and both commands still work.
    TypeInto(FormMain->EditFo, QStringLiteral("2k"));
    TypeInto(FormMain->EditQ, QStringLiteral("0.707"));
    TypeInto(FormMain->EditH, QStringLiteral("1"));
    Click(FormMain->ButtonCalc);
    QCOMPARE(FormMain->EditFo->text(), QStringLiteral("2k"));
    QVERIFY(CalcState.ResultValid);
    QVERIFY(FormMain->ButtonPrint->isEnabled());
    QVERIFY(!FormMain->EditFor->text().isEmpty());
    FormMain->EditFo->setFocus();
    QTest::keyClick(FormMain->EditFo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), FormMain->EditQ);
  }

  // A request so extreme that the design itself divides by zero: the command ends where the
  // error arose, and the window is left as the design left it.
  void errorInTheDesignEndsTheCommand() {
    Click(FormMain->ButtonCalc);
    QVERIFY(FormMain->ButtonPrint->isEnabled());
    TypeInto(FormMain->EditFo, QStringLiteral("1e300"));
    Click(FormMain->ButtonCalc);

    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    QCOMPARE(Recorder->Boxes.front().Icon, QMessageBox::Critical);
    QVERIFY(Recorder->Boxes.front().Text.contains(QStringLiteral("ゼロ除算")));
    QVERIFY(CalcState.FromDesign);
    QVERIFY(CalcState.ResultValid);
    QVERIFY(FormMain->EditFor->text().isEmpty());
    QVERIFY(FormMain->EditR1->text().isEmpty());
    // The command did not reach its end, so Print and Copy keep their earlier state.
    QVERIFY(FormMain->ButtonPrint->isEnabled());
    QVERIFY(FormMain->ButtonCopy->isEnabled());

    TypeInto(FormMain->EditFo, QStringLiteral("1k"));
    Click(FormMain->ButtonCalc);
    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    QCOMPARE(FormMain->EditFor->text(), QStringLiteral("967.512"));
  }

  // The window's own handlers stop their errors at their edge: none passes through Qt's event
  // delivery, where the last-resort handler would warn of it.
  void windowHandlersStopTheirErrorsAtTheirEdge_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("fo");
    QTest::addColumn<QString>("message");
    QTest::newRow("design, clicked") << "ButtonCalc" << false << "1e300"
                                     << "ゼロ除算";
    QTest::newRow("design, Enter on the button") << "ButtonCalc" << true << "1e300"
                                                 << "ゼロ除算";
    QTest::newRow("print job, clicked") << "ButtonPrint" << false << "1k"
                                        << "/nonexistent-directory/report.pdf";
    QTest::newRow("print job, Enter on the button") << "ButtonPrint" << true << "1k"
                                                    << "/nonexistent-directory/report.pdf";
  }
  void windowHandlersStopTheirErrorsAtTheirEdge() {
    QFETCH(QString, button);
    QFETCH(bool, byEnter);
    QFETCH(QString, fo);
    QFETCH(QString, message);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("escaped an event handler")));
    SetPrintDialogStep([](QPrinter& printer) {
      printer.setOutputFileName(QStringLiteral("/nonexistent-directory/report.pdf"));
      return true;
    });
    Click(FormMain->ButtonCalc);
    TypeInto(FormMain->EditFo, fo);
    auto* pressed = FormMain->findChild<QPushButton*>(button);
    QVERIFY(pressed != nullptr);
    if (byEnter) {
      pressed->setFocus();
      QTest::keyClick(pressed, Qt::Key_Return);
    } else {
      Click(pressed);
    }
    SetPrintDialogStep({});
    CurrentPrinter().setOutputFileName(QString());

    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    QCOMPARE(Recorder->Boxes.front().Icon, QMessageBox::Critical);
    QVERIFY2(Recorder->Boxes.front().Text.contains(message),
             qPrintable(Recorder->Boxes.front().Text));
    // The command ended where it failed: Print and Copy keep their state.
    QVERIFY(FormMain->ButtonPrint->isEnabled());
    QVERIFY(FormMain->ButtonCopy->isEnabled());
  }

  void errorInAnEventFromTheLoopIsShownAndTheLoopGoesOn() {
    int laterEvents = 0;
    QTimer::singleShot(0, FormMain, [] { throw std::runtime_error("from a timer"); });
    QTimer::singleShot(5, FormMain, [&laterEvents] { ++laterEvents; });
    QTRY_COMPARE(laterEvents, 1);
    QCOMPARE(Recorder->Texts(), QStringList{QStringLiteral("from a timer")});
  }

  void errorOfNoKnownKindStillShowsABox() {
    const auto connection =
        connect(FormMain->ButtonClr, &QPushButton::clicked, FormMain, Guarded([] { throw 42; }));
    Click(FormMain->ButtonClr);
    disconnect(connection);
    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    QVERIFY(!Recorder->Boxes.front().Text.isEmpty());
  }

 private:
};

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  TestApplication test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
