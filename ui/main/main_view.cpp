/*
 * Keeps the main window's controls and the shared CalcState in step. It copies the equal-component
 * check box and the low-pass radio button into CalcState and picks which R3/R4 fields and which of
 * the four diagrams show. It also writes or empties the result fields and handles the clear, exit
 * and navigation keys. The mode handlers clear the results and call NotifyResultChanged after the
 * view is redrawn. Every routine reaches the controls through FormMain, so FormMain must be
 * assigned before any of them runs.
 */
#include "ui/main/main_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/calculator/calc_state.h"
#include "engine/calculator/design.h"
#include "engine/numeric/eng_value.h"
#include "ui/main/command_events.h"
#include "ui/main/form_main.h"

namespace {

double ParseField(const QLineEdit* edit) { return ParseEngValue(edit->text().toStdU16String()); }

void ShowValue(QLineEdit* edit, double value) {
  edit->setText(QString::fromStdU16String(FormatEngValue(value, 8, 3)));
}

}  // namespace

void UpdateCircuitView() {
  TFormMain& f = *FormMain;
  CalcState.EqualMode = f.CheckBoxR1eqR2->isChecked();
  const double h = ParseField(f.EditH);  // read also while hidden
  // withGain and lpf together pick exactly one of the four diagrams; for example, low-pass with
  // gain resistors shows only ImageLPF2.
  const bool withGain = ShowsGainResistors(h, CalcState.EqualMode);
  CalcState.IsLPF = f.RadioButtonLpf->isChecked();

  f.LabelR3->setVisible(withGain);
  f.LabelR4->setVisible(withGain);
  f.EditR3->setVisible(withGain);
  f.EditR4->setVisible(withGain);

  const bool lpf = CalcState.IsLPF;
  f.ImageLPF->setVisible(lpf && !withGain);
  f.ImageLPF2->setVisible(lpf && withGain);
  f.ImageHPF->setVisible(!lpf && !withGain);
  f.ImageHPF2->setVisible(!lpf && withGain);
}

void ShowResults() {
  TFormMain& f = *FormMain;
  const TCalcState& s = CalcState;
  ShowValue(f.EditFor, s.FoOut);
  ShowValue(f.EditQr, s.QOut);
  ShowValue(f.EditHr, s.HOut);
  ShowValue(f.EditC1, s.C1);
  ShowValue(f.EditC2, s.C2);
  ShowValue(f.EditR1, s.R1);
  ShowValue(f.EditR2, s.R2);
  ShowValue(f.EditR3, s.R3);
  ShowValue(f.EditR4, s.R4);
}

void ClearResults() {
  TFormMain& f = *FormMain;
  for (QLineEdit* edit : {f.EditFor, f.EditQr, f.EditHr, f.EditC1, f.EditC2, f.EditR1, f.EditR2,
                          f.EditR3, f.EditR4}) {
    // Only the results are emptied here; the request fields fo, Q and H keep what the user typed.
    edit->setText(QString());
  }
}

void RadioButtonLpfClick() {
  // The results in the window belong to the other mode now.
  FormMain->ButtonPrint->setEnabled(false);
  FormMain->ButtonCopy->setEnabled(false);
  UpdateCircuitView();
  ClearResults();
  NotifyResultChanged();
}

void CheckBoxR1eqR2Click() {
  // Equal components fix the gain, so H is not asked for.
  const bool equal = FormMain->CheckBoxR1eqR2->isChecked();
  FormMain->LabelH->setVisible(!equal);
  FormMain->EditH->setVisible(!equal);
  ClearResults();
  // UpdateCircuitView reads the check box again, so EqualMode follows the new tick before the
  // diagram is chosen.
  UpdateCircuitView();
  NotifyResultChanged();
}

void ButtonClrClick() {
  TFormMain& f = *FormMain;
  for (QLineEdit* edit : {f.EditFo, f.EditQ, f.EditH, f.EditR1, f.EditR2, f.EditR3, f.EditR4,
                          f.EditFor, f.EditQr, f.EditHr, f.EditC1, f.EditC2}) {
    edit->setText(QString());
  }
  NotifyResultChanged();
}

void ButtonExitClick() { FormMain->close(); }

void HandleNavigationKey(std::uint16_t& Key) {
  if (Key == VK_RETURN || Key == VK_DOWN) {
    FormMain->SelectNextControl(true);
    Key = 0;
  } else if (Key == VK_UP) {
    FormMain->SelectNextControl(false);
    // Zeroing Key tells the caller the key was used here.
    Key = 0;
  }
}
