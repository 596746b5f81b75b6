// Prints through the program's real PrintText with the dialog step replaced, for print_test.sh:
//
//   print_probe queue NAME            one report on the CUPS queue NAME
//   print_probe cancel NAME           the real print dialog, cancelled: nothing may be printed
//   print_probe pdf FILE [L T R B]    one report into a PDF file, with the printer's unprintable
//                                     border set to L T R B millimetres
//   print_probe long FILE L T R B     120 numbered lines, to see the pages break
//   print_probe twice FILE1 FILE2     the report twice in a row, into two PDF files
//
// Exit status: 0 printed (or cancelled), 3 PrintError (its message on stderr), 2 bad usage,
// 5 no dialog to cancel.
#include <QApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/calculator/calc_state.h"
#include "engine/calculator/report_text.h"
#include "ui/main/print_text.h"

namespace {

bool dialogCancelled = false;

// The report of an LPF design as the window shows it after fo 1k, Q 1.0, H 1.0.
QString DesignReport() {
  CalcState.IsLPF = true;
  CalcState.FromDesign = true;
  CalcState.EqualMode = false;
  ReportFields f;
  f.EditFo = u"1k";
  f.EditQ = u"1.0";
  f.EditH = u"1.0";
  f.EditR1 = u" 10.000k";
  f.EditR2 = u" 10.000k";
  f.EditC1 = u" 33.000n";
  f.EditC2 = u"  8.200n";
  f.EditFor = u"967.512";
  f.EditQr = u"  1.003";
  f.EditHr = u"  1.000";
  const std::u16string text = BuildReportText(f);
  return QString::fromStdU16String(text);
}

QString NumberedLines(int count) {
  QString text;
  for (int i = 1; i <= count; ++i) {
    text += QStringLiteral("line%1\r\n").arg(i, 3, 10, QLatin1Char('0'));
  }
  return text;
}

void ChooseQueue(const QString& queue) {
  SetPrintDialogStep([queue](QPrinter& printer) {
    printer.setOutputFileName(QString());
    printer.setPrinterName(queue);
    return printer.printerName() == queue;
  });
}

void ChoosePdf(const QString& file, const QMarginsF& borderMm) {
  SetPrintDialogStep([file, borderMm](QPrinter& printer) {
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(false);
    return printer.setPageMargins(borderMm, QPageLayout::Millimeter);
  });
}

QMarginsF BorderFromArgs(const QStringList& args, qsizetype first) {
  if (args.size() < first + 4) {
    return {};
  }
  return {args[first].toDouble(), args[first + 1].toDouble(), args[first + 2].toDouble(),
          args[first + 3].toDouble()};
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: print_probe queue|cancel|pdf|long TARGET [L T R B]\n");
    return 2;
  }
  const QString mode = args[1];
  const QString target = args[2];
  QString text = DesignReport();

  if (mode == QLatin1String("queue")) {
    ChooseQueue(target);
  } else if (mode == QLatin1String("cancel")) {
    // The real dialog, on the test queue, cancelled as soon as it is up.
    CurrentPrinter().setPrinterName(target);
    SetPrintDialogStep({});
    QTimer* closer = new QTimer(&app);
    QObject::connect(closer, &QTimer::timeout, &app, [] {
      if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
        dialogCancelled = true;
        dialog->reject();
      }
    });
    closer->start(50);
    // Never hang the test run on a dialog that does not close.
    QTimer::singleShot(20000, &app, [] {
      std::fprintf(stderr, "print dialog did not close\n");
      std::_Exit(4);
    });
  } else if (mode == QLatin1String("pdf")) {
    ChoosePdf(target, BorderFromArgs(args, 3));
  } else if (mode == QLatin1String("twice") && args.size() == 4) {
    try {
      ChoosePdf(target, {});
      PrintText(text);
      ChoosePdf(args[3], {});
    } catch (const PrintError& e) {
      std::fprintf(stderr, "PrintError: %s\n", e.what());
      return 3;
    }
  } else if (mode == QLatin1String("long")) {
    ChoosePdf(target, BorderFromArgs(args, 3));
    text = NumberedLines(120);
  } else {
    std::fprintf(stderr, "unknown mode\n");
    return 2;
  }

  try {
    PrintText(text);
  } catch (const PrintError& e) {
    std::fprintf(stderr, "PrintError: %s\n", e.what());
    return 3;
  }
  if (mode == QLatin1String("cancel") && !dialogCancelled) {
    std::fprintf(stderr, "the print dialog was never shown\n");
    return 5;
  }
  return 0;
}
