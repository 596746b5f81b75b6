#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/calculator/calc_state.h"
#include "engine/numeric/fp_exceptions.h"
#include "ui/main/commands.h"
#include "ui/main/form_help.h"
#include "ui/main/form_main.h"
#include "ui/main/main_view.h"
#include "ui/main/main_window_layout.h"
#include "ui/main/report_output.h"
#include "ui/main/response_window_host.h"
#include "ui/main/version_info.h"

// The main window's creation and event handlers: each passes on to the routines of the commands,
// the view, the output and the help window.

void TFormMain::FormCreate(QObject* /*Sender*/) {
  setWindowTitle(QStringLiteral("Corvane Ver") + QString::fromStdU16String(GetVersionText()));

  // The client area follows the layout: 15 pixels right of the Exit button, 8 below it. The
  // frame is fixed, so the window can be neither resized nor maximised.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(ButtonExit->x() + ButtonExit->width() + 15, ButtonExit->y() + ButtonExit->height() + 8);
  setFixedSize(size());

  CalcState.IsLPF = RadioButtonLpf->isChecked();
  CheckBoxR1eqR2->setText(QString::fromUtf8(main_layout::kEqualCaption));
  UpdateCircuitView();
  SetFloatingPointExceptionMask();
}

void TFormMain::FormActivate(QObject* /*Sender*/) {}

void TFormMain::ButtonCalcClick(QObject* /*Sender*/) { ::ButtonCalcClick(); }

void TFormMain::ButtonTFClick(QObject* /*Sender*/) { ::ButtonTFClick(); }

void TFormMain::ButtonPrintClick(QObject* /*Sender*/) { PrintReport(); }

void TFormMain::ButtonCopyClick(QObject* /*Sender*/) { CopyReport(); }

void TFormMain::RadioButtonLpfClick(QObject* /*Sender*/) { ::RadioButtonLpfClick(); }

void TFormMain::CheckBoxR1eqR2Click(QObject* /*Sender*/) { ::CheckBoxR1eqR2Click(); }

void TFormMain::ButtonClrClick(QObject* /*Sender*/) { ::ButtonClrClick(); }

void TFormMain::ButtonExitClick(QObject* /*Sender*/) { ::ButtonExitClick(); }

void TFormMain::Label19Click(QObject* /*Sender*/) { ShowHelpWindow(); }

void TFormMain::ImageClick(QObject* /*Sender*/) { ShowResponseWindow(); }

void TFormMain::EditFoKeyDown(QObject* /*Sender*/, std::uint16_t& Key,
                              Qt::KeyboardModifiers /*Shift*/) {
  HandleNavigationKey(Key);
}

void TFormMain::EditFoKeyPress(QObject* /*Sender*/, char16_t& Key) {
  if (Key == u'\r') Key = 0;
}
