#include "ui/main/application.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <exception>

#include "ui/common/handler_guard.h"
#include "ui/common/message_box.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Corvane"));
  // Ties the windows to the installed launcher entry and its icon.
  setDesktopFileName(QStringLiteral("io.github.corvane.Corvane"));
  // The window is Japanese whatever the system's language is: Qt's own dialogs and buttons
  // (print dialog, message box buttons) speak Japanese beside it.
  auto* qtTexts = new QTranslator(this);
  if (qtTexts->load(QStringLiteral("qtbase_ja"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(qtTexts);
  } else {
    qWarning("Qt's Japanese translation (qtbase_ja.qm) was not found; Qt's dialogs stay English");
  }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  // The window's handlers catch their own errors (Guarded); this is the last resort for one
  // that was not wrapped. Qt's code it came through is not exception-safe, so say so.
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    qWarning("An error escaped an event handler into Qt's event delivery");
    ShowCurrentException();
  }
  return false;
}

void ShowCurrentException() {
  try {
    throw;
  } catch (const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowException(QStringLiteral("不明なエラーが発生しました"));
  }
}

void ShowException(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                  QMessageBox::Ok, ApplicationMainWindow());
  box.setTextFormat(Qt::PlainText);
  ExecMessageBox(box, std::nullopt);
}
