#pragma once

#include <QApplication>
#include <QString>

// The application object. Its default error handler shows an error's message and lets the event
// loop go on; the windows' handlers call it at their own edge (handler_guard.h), and notify
// catches, as a last resort, whatever still escapes a handler.
class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that escaped an event handler in the toolkit's error box.
void ShowException(const QString& message);
