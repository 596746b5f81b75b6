/*
 * Saves files through QSaveFile, which writes a temporary file and puts it under the chosen name
 * only on commit; both savers go through SaveThrough and return an empty string on success, else
 * the reason for the failure.
 */
#include "ui/response/response_saving.h"

#include <QSaveFile>

namespace {

// Writes through write(file) and commits; the temporary file goes when anything fails.
template <typename Write>
QString SaveThrough(const QString& fileName, Write write) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  // A writer can fail without setting the file's error string, as an image encoder may; the fixed
  // message then stands in, and cancelWriting discards the temporary file.
  if (!write(file)) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason.isEmpty() ? QStringLiteral("書き込みに失敗しました") : reason;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace

QString SaveFileContents(const QString& fileName, const QByteArray& contents) {
  // A short write counts as a failure.
  return SaveThrough(fileName,
                     [&](QSaveFile& file) { return file.write(contents) == contents.size(); });
}

QString SavePngImage(const QString& fileName, const QImage& image) {
  return SaveThrough(fileName, [&](QSaveFile& file) { return image.save(&file, "PNG"); });
}
