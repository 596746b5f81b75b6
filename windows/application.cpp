#include "windows/application.h"

#include <QMessageBox>
#include <exception>

#include "windows/handler_guard.h"
#include "windows/message_box.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Corvane"));
  // Ties the windows to the installed launcher entry and its icon.
  setDesktopFileName(QStringLiteral("io.github.corvane.Corvane"));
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
