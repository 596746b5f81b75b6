#include "windows/application.h"

#include <QMessageBox>
#include <exception>

#include "windows/message_box.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Corvane"));
  // Ties the windows to the installed launcher entry and its icon.
  setDesktopFileName(QStringLiteral("io.github.corvane.Corvane"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  // Every handler runs inside this call, so this is the one place errors are caught.
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowException(QStringLiteral("不明なエラーが発生しました"));
  }
  return false;
}

void ShowException(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                  QMessageBox::Ok, ApplicationMainWindow());
  box.setTextFormat(Qt::PlainText);
  ExecMessageBox(box, std::nullopt);
}
