#pragma once

#include <QWidget>

class QPlainTextEdit;

// The help window: a fixed help text in an editable box, owned by the main window.
class TFormHelp : public QWidget {
  Q_OBJECT
public:
  explicit TFormHelp(QWidget* owner);
  QPlainTextEdit* Memo1 = nullptr;
};

// The run's help window, created hidden right after the main window.
extern TFormHelp* FormHelp;

// Shows the help window without blocking (placing it over the owner on its first showing), or
// brings it to the front when it is already visible.
void ShowHelpWindow();
