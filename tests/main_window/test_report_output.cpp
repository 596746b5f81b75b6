// The Copy and Print buttons: the report on the clipboard, the same report on paper, a cancelled
// print dialog and a print job that fails.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "engine/calculator/calc_state.h"
#include "tests/support/window_test_support.h"
#include "ui/main/form_main.h"
#include "ui/main/print_text.h"
#include "ui/main/report_output.h"

namespace {

// The report of the analysis of 10n, 10n, 22k, 11k, 10k, 10k (C1, C2, R1, R2, R3, R4) in HPF
// mode with H "2.0", every line ending in \r\n.
const QString kAnalysedHpfReport = QStringLiteral(
    "2nd HPF\r\n"
    "[Input data]\r\n"
    "C1 = 10nF   C2 = 10nF\r\n"
    "R1 = 22k\u03A9  R2 = 11k\u03A9  R3 = 10k\u03A9  R4 = 10k\u03A9\r\n"
    "\r\n"
    "[Result data]\r\n"
    "fo =   1.023kHz   Q = 471.405m   H=   2.000\r\n");

// A design for H 2.0 first (the analysis takes the gain rule from the last design's H), then the
// components typed as a user would and the analysis button.
void AnalyseHpfExample() {
  TypeInto(FormMain->EditH, QStringLiteral("2.0"));
  QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);  // shows R3 and R4 for H 2.0
  Click(FormMain->ButtonCalc);
  TypeInto(FormMain->EditC1, QStringLiteral("10n"));
  TypeInto(FormMain->EditC2, QStringLiteral("10n"));
  TypeInto(FormMain->EditR1, QStringLiteral("22k"));
  TypeInto(FormMain->EditR2, QStringLiteral("11k"));
  TypeInto(FormMain->EditR3, QStringLiteral("10k"));
  TypeInto(FormMain->EditR4, QStringLiteral("10k"));
  Click(FormMain->ButtonTF);
}

QStringList Words(const QString& text) {
  return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

class TestReportOutput : public TMainWindowTest {
  Q_OBJECT

 private slots:
  void init() {
    TMainWindowTest::init();
    AnalyseHpfExample();
    QVERIFY(!CalcState.FromDesign);
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join(QLatin1Char('|'))));
    QVERIFY(FormMain->ButtonCopy->isEnabled());
    QVERIFY(FormMain->ButtonPrint->isEnabled());
  }

  void cleanup() {
    SetPrintDialogStep({});
    TMainWindowTest::cleanup();
  }

  void copyPutsExactlyTheReportOnTheClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("held before"));
    Click(FormMain->ButtonCopy);
    QCOMPARE(clipboard->text(), kAnalysedHpfReport);
    QVERIFY(clipboard->mimeData()->hasText());
  }

  // The window does not disable Copy on typing: the report restates the fields as they stand.
  void copyShowsTextsTypedAfterTheCommand() {
    TypeInto(FormMain->EditFor, QStringLiteral(" 9,9 k "));
    FormMain->EditR4->clear();
    Click(FormMain->ButtonCopy);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 8);  // seven lines and nothing after the last line end
    QCOMPARE(lines[3], u"R1 = 22k\u03A9  R2 = 11k\u03A9  R3 = 10k\u03A9  R4 = \u03A9"_qs);
    QCOMPARE(lines[6], QStringLiteral("fo =  9,9 k Hz   Q = 471.405m   H=   2.000"));
    QCOMPARE(lines[7], QString());
  }

  void copyChangesNeitherWindowNorState() {
    const TCalcState before = CalcState;
    const QString result = FormMain->EditFor->text();
    Click(FormMain->ButtonCopy);
    QCOMPARE(FormMain->EditFor->text(), result);
    QCOMPARE(CalcState.FoOut, before.FoOut);
    QCOMPARE(CalcState.ResultValid, before.ResultValid);
    QCOMPARE(CalcState.FromDesign, before.FromDesign);
    QVERIFY(FormMain->ButtonCopy->isEnabled());
  }

  // What Print puts on paper is what Copy puts on the clipboard.
  void printedReportIsTheCopiedReport() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    SetPrintDialogStep([&pdf](QPrinter& printer) {
      printer.setOutputFileName(pdf);
      return true;
    });
    Click(FormMain->ButtonPrint);
    Click(FormMain->ButtonCopy);

    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    QCOMPARE(extract.exitCode(), 0);
    const QString printed = QString::fromUtf8(extract.readAllStandardOutput());
    QCOMPARE(Words(printed), Words(QGuiApplication::clipboard()->text()));
  }

  // The report is taken at the click: what is typed while the dialog is open is not printed.
  void printTakesTheReportBeforeTheDialog() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    SetPrintDialogStep([&pdf](QPrinter& printer) {
      FormMain->EditFor->setText(QStringLiteral("typed-during-dialog"));
      printer.setOutputFileName(pdf);
      return true;
    });
    Click(FormMain->ButtonPrint);

    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    QCOMPARE(extract.exitCode(), 0);
    QCOMPARE(Words(QString::fromUtf8(extract.readAllStandardOutput())), Words(kAnalysedHpfReport));
  }

  // The real dialog, cancelled: nothing printed, nothing changed, and the same dialog the next
  // time.
  void cancelledPrintDialogPrintsNothing() {
    int shown = 0;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&shown] {
      if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
        ++shown;
        dialog->reject();
      }
    });
    closer.start(20);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("never.pdf"));
    CurrentPrinter().setOutputFileName(pdf);
    const QString result = FormMain->EditFor->text();

    Click(FormMain->ButtonPrint);
    QCOMPARE(shown, 1);
    QPrintDialog* const dialog = FormMain->PrintDialog1;
    QVERIFY(dialog != nullptr);
    QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintPageRange));
    Click(FormMain->ButtonPrint);
    QCOMPARE(shown, 2);
    QCOMPARE(FormMain->PrintDialog1, dialog);

    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(FormMain->EditFor->text(), result);
    QVERIFY(CalcState.ResultValid);
    QVERIFY(FormMain->ButtonPrint->isEnabled());
    CurrentPrinter().setOutputFileName(QString());
  }

  void printJobThatCannotBeginIsAnError() {
    SetPrintDialogStep([](QPrinter& printer) {
      printer.setOutputFileName(QStringLiteral("/nonexistent-directory/report.pdf"));
      return true;
    });
    QVERIFY_THROWS_EXCEPTION(PrintError, FormMain->ButtonPrintClick(FormMain->ButtonPrint));
    QVERIFY(CalcState.ResultValid);
  }

 private:
};

QTEST_MAIN(TestReportOutput)
#include "test_report_output.moc"
