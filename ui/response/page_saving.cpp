/*
 * Backs the save buttons for a page. Each function reads the page's CSV text or picture once, then
 * hands SaveAs a default name built from the page's stem, a filter, and a writer that saves that
 * content. SavePageCsv opens no dialog when the text is empty.
 */
#include "ui/response/page_saving.h"

#include <QByteArray>
#include <QImage>
#include <string>

#include "ui/response/response_page.h"
#include "ui/response/response_saving.h"
#include "ui/response/save_as.h"

void SavePageCsv(QWidget* window, const TResponseServices& services, const TResponsePage& page,
                 const QString& caption) {
  const std::string csv = page.CsvText();
  if (csv.empty()) return;
  SaveAs(window, services, caption, page.FileStem() + QStringLiteral(".csv"),
         QStringLiteral("CSV (*.csv)"), [&](const QString& name) {
           return SaveFileContents(name, QByteArray::fromStdString(csv));
         });
}

void SavePagePng(QWidget* window, const TResponseServices& services, TResponsePage& page) {
  const QImage picture = page.Picture();
  SaveAs(window, services, QStringLiteral("グラフを PNG で保存"),
         page.FileStem() + QStringLiteral(".png"), QStringLiteral("PNG (*.png)"),
         [&](const QString& name) { return SavePngImage(name, picture); });
}
