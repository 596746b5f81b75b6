#include "ui/main/report_output.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QWidget>
#include <stdexcept>

#include "engine/calculator/report_text.h"
#include "ui/main/form_main.h"
#include "ui/main/print_text.h"

namespace {

std::u16string FieldText(const QLineEdit* edit) { return edit->text().toStdU16String(); }

// Keeps the print dialog's page range hidden. With CUPS, Qt offers a range to be picked out by
// the print server even where the application asks for none, and turns it on again each time
// the dialog is shown: so it is hidden again each time, before the dialog appears.
class TPageRangeHider : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* range = watched->findChild<QWidget*>(QStringLiteral("gbPrintRange"))) {
        range->setVisible(false);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

QString BuildReportText() {
  ReportFields fields;
  fields.EditFo = FieldText(FormMain->EditFo);
  fields.EditQ = FieldText(FormMain->EditQ);
  fields.EditH = FieldText(FormMain->EditH);
  fields.EditR1 = FieldText(FormMain->EditR1);
  fields.EditR2 = FieldText(FormMain->EditR2);
  fields.EditR3 = FieldText(FormMain->EditR3);
  fields.EditR4 = FieldText(FormMain->EditR4);
  fields.EditC1 = FieldText(FormMain->EditC1);
  fields.EditC2 = FieldText(FormMain->EditC2);
  fields.EditFor = FieldText(FormMain->EditFor);
  fields.EditQr = FieldText(FormMain->EditQr);
  fields.EditHr = FieldText(FormMain->EditHr);
  return QString::fromStdU16String(BuildReportText(fields));
}

void PrintReport() {
  // The report is taken before the dialog opens, from the fields as they stand at the click.
  const QString report = BuildReportText();
  if (FormMain->PrintDialog1 == nullptr) {
    FormMain->PrintDialog1 = new QPrintDialog(&CurrentPrinter(), FormMain);
    // The report always prints whole, so a page range would be ignored: don't offer one.
    FormMain->PrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, false);
    FormMain->PrintDialog1->installEventFilter(new TPageRangeHider(FormMain->PrintDialog1));
  }
  PrintText(report, FormMain->PrintDialog1);
}

void CopyReport() {
  const QString report = BuildReportText();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(report, QClipboard::Clipboard);
  // Qt reports no failure of its own; a clipboard that did not take the text must not pass for
  // a copy.
  if (clipboard->text(QClipboard::Clipboard) != report) {
    throw std::runtime_error(
        QString::fromUtf16(u"結果をクリップボードにコピーできませんでした。").toStdString());
  }
}
