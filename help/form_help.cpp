#include "help/form_help.h"

#include <QPlainTextEdit>

// Placeholder until the real help window lands.
TFormHelp* FormHelp = nullptr;

TFormHelp::TFormHelp(QWidget* owner) : QWidget(owner, Qt::Window), Memo1(new QPlainTextEdit(this)) {}

void ShowHelpWindow() {
  if (FormHelp != nullptr) {
    FormHelp->show();
    FormHelp->raise();
  }
}
