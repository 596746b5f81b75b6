#pragma once

#include <QApplication>
#include <QString>

// The application object. Its default error handler catches whatever escapes an event handler,
// shows the error's message and lets the event loop go on.
class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that escaped an event handler in the toolkit's error box.
void ShowException(const QString& message);
