#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

class QPrintDialog;
class QPrinter;

// Printing plain text with fixed margins from the paper's edges.

// Margins of the text from the paper's left and top edges, in millimetres.
extern double PrintMarginLeft;
extern double PrintMarginTop;

// The job's document name, under which it is listed in the print queue.
inline constexpr char16_t kPrintJobTitle[] = u"3re_Dovazo";

// The printer face; stands in on systems without it through a font substitution.
inline constexpr char16_t kPrintFontFace[] = u"ＭＳ 明朝";

// The distance from the paper's left and top edges to the printable area, in device pixels.
struct TPrinterOffset {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// A print job that could not be begun, written or ended.
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run's printer: the printer and settings chosen in the print dialog stay for the next print.
QPrinter& CurrentPrinter();

// The physical offset of the current printer's printable area.
TPrinterOffset GetPrinterOffset();

// Lets the user pick the printer in the modal print dialog and prints the text as one job, line
// by line, its first line PrintMarginLeft / PrintMarginTop from the paper's edges; a full page goes
// on on a new page. The dialog is the caller's, made on CurrentPrinter() and kept so that it
// remembers its state; null shows a new one. Does nothing when the dialog is cancelled; throws
// PrintError when the job cannot be begun, written or ended.
void PrintText(const QString& text, QPrintDialog* dialog = nullptr);

// The dialog step of PrintText: sets up the printer and gives true to print, false for a cancel.
// Tests put a step here that picks a queue or a PDF file instead of asking; an empty function
// brings back the print dialog.
using PrintDialogStep = std::function<bool(QPrinter& printer)>;
void SetPrintDialogStep(PrintDialogStep step);
