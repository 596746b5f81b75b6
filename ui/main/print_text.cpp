#include "ui/main/print_text.h"

#if defined(CORVANE_CUPS)
#include <cups/cups.h>
#include <dlfcn.h>
#endif

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <cmath>

double PrintMarginLeft = 20;
double PrintMarginTop = 20;

namespace {

// Point size of the printed text: the face is set, the size is left at a plain, legible value.
constexpr int kPrintFontPointSize = 10;

// IPA Mincho (fonts-ipafont-mincho) has the metrics and the Japanese glyphs of the Windows face.
constexpr char16_t kPrintFontStandIn[] = u"IPAMincho";

QPrinter* runPrinter = nullptr;
PrintDialogStep dialogStep;

void DeleteRunPrinter() {
  delete runPrinter;
  runPrinter = nullptr;
}

bool ShowPrintDialog(QPrinter& printer, QPrintDialog* dialog) {
  if (dialog != nullptr) {
    return dialog->exec() == QDialog::Accepted;
  }
  QPrintDialog own(&printer, QApplication::activeWindow());
  return own.exec() == QDialog::Accepted;
}

// The message of a failed job, naming the printer or the file printed to.
PrintError JobError(const QPrinter& printer, const char16_t* format) {
  const QString destination =
      printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
  return PrintError(QString::fromUtf16(format).arg(destination).toStdString());
}

// Rounds half to even (the default rounding mode), as device positions are rounded.
std::int32_t RoundToPixel(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

// Qt hands a finished job to CUPS without looking at the answer; the answer is still there to ask
// for on this thread. A build without CUPS leaves the answer to the system's print engine.
//
// The CUPS library is the one Qt's print plugin loaded for the job: it is looked up, not linked,
// so that the program does not load it (and the libraries it needs) at start. When the job did
// not go through CUPS, the library is not loaded and there is no answer to ask for.
void CheckCupsSubmission([[maybe_unused]] const QPrinter& printer) {
#if defined(CORVANE_CUPS)
  if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty()) {
    return;
  }
  void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (cups == nullptr) return;
  using LastError = decltype(&cupsLastError);
  using LastErrorString = decltype(&cupsLastErrorString);
  const auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
  const auto lastErrorString =
      reinterpret_cast<LastErrorString>(dlsym(cups, "cupsLastErrorString"));
  const bool failed = lastError != nullptr && lastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
  const QString reason =
      failed && lastErrorString != nullptr ? QString::fromUtf8(lastErrorString()) : QString();
  dlclose(cups);
  if (failed) {
    throw PrintError(QString::fromUtf16(u"印刷ジョブをプリンター「%1」に送れませんでした: %2")
                         .arg(printer.printerName(), reason)
                         .toStdString());
  }
#endif
}

// Draws the lines from the painter's origin downwards, one line of the font's height apart, and
// goes on on a new page where the next line would run past the printable area.
void WriteLines(QPainter& painter, QPrinter& printer, const QString& text, int topOffset) {
  const QFontMetricsF metrics(painter.font(), painter.device());
  const double lineHeight = metrics.lineSpacing();
  const double printableHeight = printer.pageRect(QPrinter::DevicePixel).height();
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
  const QStringList lines = text.split(lineEnd);

  double y = 0;
  bool pageHasText = false;
  for (const QString& line : lines) {
    // A line end only moves down: empty lines draw nothing and never open a page of their own.
    if (!line.isEmpty()) {
      if (pageHasText && topOffset + y + lineHeight > printableHeight) {
        if (!printer.newPage()) {
          throw JobError(printer, u"「%1」で新しいページを始められませんでした。");
        }
        y = 0;
      }
      painter.drawText(QPointF(0, y + metrics.ascent()), line);
      pageHasText = true;
    }
    y += lineHeight;
  }
  if (printer.printerState() == QPrinter::Error) {
    throw JobError(printer, u"「%1」への印刷の書き込みに失敗しました。");
  }
}

}  // namespace

QPrinter& CurrentPrinter() {
  if (runPrinter == nullptr) {
    runPrinter = new QPrinter(QPrinter::HighResolution);
    // The printer goes before the application object does.
    qAddPostRoutine(DeleteRunPrinter);
  }
  return *runPrinter;
}

TPrinterOffset GetPrinterOffset() {
  QPrinter& printer = CurrentPrinter();
  const int resolution = printer.resolution();
  const QPageLayout layout = printer.pageLayout();
  // The printable area's corner on the paper, in the device pixels of the job; a full-page
  // layout has none.
  const QPoint corner =
      layout.paintRectPixels(resolution).topLeft() - layout.fullRectPixels(resolution).topLeft();
  return {corner.x(), corner.y()};
}

void SetPrintDialogStep(PrintDialogStep step) { dialogStep = std::move(step); }

void PrintText(const QString& text, QPrintDialog* dialog) {
  QPrinter& printer = CurrentPrinter();
  const bool confirmed = dialogStep ? dialogStep(printer) : ShowPrintDialog(printer, dialog);
  if (!confirmed) {
    return;
  }
  printer.setDocName(QString::fromUtf16(kPrintJobTitle));
  if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty() &&
      printer.outputFileName().isEmpty()) {
    throw PrintError(QString::fromUtf16(u"印刷するプリンターが選ばれていません。").toStdString());
  }

  QPainter painter;
  if (!painter.begin(&printer)) {
    throw JobError(printer, u"「%1」で印刷ジョブを開始できませんでした。");
  }
  try {
    // The painter starts at the printable area's corner; the border that the printer cannot
    // print on is taken off the margin, so the text starts the margin from the paper's edge.
    const double pixelsPerMm = painter.device()->logicalDpiY() / 25.4;
    const TPrinterOffset offset = GetPrinterOffset();
    const std::int32_t topOffset = RoundToPixel(PrintMarginTop * pixelsPerMm) - offset.Y;
    const std::int32_t leftOffset = RoundToPixel(PrintMarginLeft * pixelsPerMm) - offset.X;

    QFont::insertSubstitution(QString::fromUtf16(kPrintFontFace),
                              QString::fromUtf16(kPrintFontStandIn));
    // The face belongs to this job's painter only, so it lasts for this job only.
    QFont font(QString::fromUtf16(kPrintFontFace));
    font.setPointSize(kPrintFontPointSize);
    painter.setFont(font);
    painter.translate(leftOffset, topOffset);

    // The text device's own line end after the text moves down once more and prints nothing.
    WriteLines(painter, printer, text + QStringLiteral("\r\n"), topOffset);
  } catch (...) {
    painter.end();
    throw;
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error) {
    throw JobError(printer, u"「%1」で印刷ジョブを終了できませんでした。");
  }
  CheckCupsSubmission(printer);
}
