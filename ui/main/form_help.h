#pragma once

#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include "ui/common/message_box.h"

class QPlainTextEdit;

// The help window: a fixed help text in an editable box, owned by the main window.
class TFormHelp : public QWidget {
  Q_OBJECT
 public:
  explicit TFormHelp(QWidget* owner);
  QPlainTextEdit* Memo1 = nullptr;

 private:
  friend void ShowHelpWindow();
  bool placed_ = false;
};

// The run's help window, created hidden right after the main window.
extern TFormHelp* FormHelp;

// Shows the help window without blocking (placing it over the owner on its first showing), or
// brings it to the front when it is already visible.
void ShowHelpWindow();

// The text of the help box, line by line.
QStringList HelpLines();

// Top-left corner of the help window's frame on its first showing: centred over the owner's frame
// (halves truncated toward zero), then moved right or down as far as needed to keep its top-left
// corner inside the work area.
QPoint PlaceHelpWindow(const TScreenRect& ownerFrame, QSize helpFrame, const TScreenRect& workArea);
