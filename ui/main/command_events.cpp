/*
 * Keeps the run's one notifier and emits ResultChanged on it.
 */
#include "ui/main/command_events.h"

TCommandEvents& CommandEvents() {
  // Created on the first call and kept until the program exits.
  static TCommandEvents events;
  return events;
}

void NotifyResultChanged() { emit CommandEvents().ResultChanged(); }
