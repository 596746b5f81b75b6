#pragma once

#include <QObject>

// Tells the windows that follow the main window that its results may have changed: a design or
// analysis command has finished (with a result or without one), or a mode switch or the clear
// button emptied the fields. Listeners read the state and the fields themselves.
class TCommandEvents : public QObject {
  Q_OBJECT
 signals:
  void ResultChanged();
};

// The run's one notifier.
TCommandEvents& CommandEvents();

// Emits ResultChanged.
void NotifyResultChanged();
