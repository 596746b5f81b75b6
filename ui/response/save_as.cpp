/*
 * Asks the host for a file name, saves through the callback, and warns with the file name and the
 * reason when the callback returns one. It does nothing when the host offers no chooser or the
 * chosen name is empty.
 */
#include "ui/response/save_as.h"

void SaveAs(QWidget* window, const TResponseServices& services, const QString& caption,
            const QString& suggestedName, const QString& filter,
            const std::function<QString(const QString& fileName)>& save) {
  if (!services.ChooseSaveFileName) return;
  const QString fileName = services.ChooseSaveFileName(window, caption, suggestedName, filter);
  if (fileName.isEmpty()) return;
  const QString failure = save(fileName);
  // Without a Warn service a failure passes silently.
  if (!failure.isEmpty() && services.Warn) {
    services.Warn(window, QStringLiteral("ファイルを保存できませんでした。\n") + fileName +
                              QStringLiteral("\n") + failure);
  }
}
