#include "windows/commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/analysis.h"
#include "engine/calc_state.h"
#include "engine/design.h"
#include "engine/eng_value.h"
#include "windows/form_main.h"
#include "windows/main_view.h"
#include "windows/message_box.h"

namespace {

double ParseField(const QLineEdit* edit) { return ParseEngValue(edit->text().toStdU16String()); }

void ShowValue(QLineEdit* edit, double value) {
  edit->setText(QString::fromStdU16String(FormatEngValue(value, 8, 3)));
}

void Warn(const char16_t* message) {
  CenteredMessageDlg(QString::fromUtf16(message), QMessageBox::Warning, QMessageBox::Ok, 0,
                     FormMain);
}

// Print and Copy are offered exactly when the last command left results in the window.
void EnableOutputButtons() {
  FormMain->ButtonPrint->setEnabled(CalcState.ResultValid);
  FormMain->ButtonCopy->setEnabled(CalcState.ResultValid);
}

// The checks of the request, in their order; the first that fails shows its message.
bool DesignRequestAccepted() {
  if (std::isnan(CalcState.FoIn)) {
    Warn(u"foに値を入力してください");
    return false;
  }
  if (std::isnan(CalcState.QIn)) {
    Warn(u"Qに値を入力してください");
    return false;
  }
  if (CalcState.FoIn <= 0 || CalcState.QIn <= 0) {
    Warn(u"ゼロ以下の伝達関数パラメータは不正です");
    return false;
  }
  const double referenceZ = ParseField(FormMain->EditStdR);
  if (std::isnan(referenceZ)) {
    Warn(u"参照Z に値を入力してください");
    return false;
  }
  // Zero would divide by zero in the design and a negative value would give negative parts.
  if (referenceZ <= 0) {
    Warn(u"参照Z に正の値を入力してください");
    return false;
  }
  return true;
}

// Warns when the Q that the rounded parts give is too far from the request.
void CheckQError() {
  const double requested = ParseField(FormMain->EditQ);
  const double shown = ParseField(FormMain->EditQr);
  // A Q shown as zero is as far from any request as it gets (and must not be divided by).
  bool tooFar = shown == 0;
  if (!tooFar) {
    const double ratio = requested / shown;
    tooFar = ratio > 1.3 || ratio < 0.76923;
  }
  if (tooFar) Warn(u"Q の誤差が大き過ぎます\r\nE系列指定値を大きくしてみてください");
}

}  // namespace

void ButtonCalcClick() {
  TCalcState& s = CalcState;
  s.ResultValid = false;
  s.FromDesign = true;
  s.FoIn = ParseField(FormMain->EditFo);
  s.QIn = ParseField(FormMain->EditQ);
  s.HIn = ParseField(FormMain->EditH);
  // A missing or too small gain means a follower; the field shows what is used.
  if (std::isnan(s.HIn) || s.HIn < 1) {
    FormMain->EditH->setText(QStringLiteral("1.0"));
    s.HIn = 1;
  }
  if (DesignRequestAccepted()) {
    UpdateCircuitView();
    if (s.EqualMode && s.QIn < 0.5) {
      Warn(u"回路を実現できません\r\nR1=R2,C1=C2 の場合 Q<0.5 は実現できません");
    } else {
      RunDesign();
      if (!s.ResultValid) {
        Warn(u"回路を実現できません\r\nE系列指定値を大きくしてみてください");
      } else {
        CheckQError();
      }
    }
  }
  EnableOutputButtons();
}

void RunDesign() {
  ClearResults();
  ReadESeries();
  CalcState.ResultValid = true;
  CalcCircuitConstants(CalcState.FoIn, CalcState.QIn, CalcState.HIn, CalcState.ESeriesR,
                       CalcState.ESeriesC, CalcState.IsLPF);
  // A negative R4 cannot be bought: such a design has no result.
  if (CalcState.ResultValid && !IsFollowerDesign(CalcState.HIn, CalcState.EqualMode) &&
      CalcState.R4 < 0) {
    CalcState.ResultValid = false;
  }
  if (CalcState.ResultValid) ShowResults();
}

void ReadESeries() {
  CalcState.ESeriesC = StrToIntOrZero(FormMain->ComboBoxEC->currentText().toStdU16String());
  CalcState.ESeriesR = StrToIntOrZero(FormMain->ComboBoxER->currentText().toStdU16String());
}

std::int32_t StrToIntOrZero(std::u16string_view text) {
  // Only ASCII can be a digit or a sign; anything else makes the text no integer.
  std::string ascii;
  for (const char16_t unit : text) {
    if (unit > 0x7F) return 0;
    ascii.push_back(static_cast<char>(unit));
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  // from_chars takes a minus sign but no plus sign.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return 0;
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return 0;
  return value;
}

void ButtonTFClick() {
  TCalcState& s = CalcState;
  s.ResultValid = false;
  s.FromDesign = false;
  FormMain->EditFor->setText(QString());
  FormMain->EditQr->setText(QString());
  FormMain->EditHr->setText(QString());
  s.R1Raw = ParseField(FormMain->EditR1);
  s.R2Raw = ParseField(FormMain->EditR2);
  s.R3Raw = ParseField(FormMain->EditR3);
  s.R4Raw = ParseField(FormMain->EditR4);
  s.C1Raw = ParseField(FormMain->EditC1);
  s.C2Raw = ParseField(FormMain->EditC2);

  // Only the check box decides whether the gain resistors are needed.
  const bool gainResistorsNeeded = FormMain->CheckBoxR1eqR2->isChecked();
  bool missing =
      std::isnan(s.R1Raw) || std::isnan(s.R2Raw) || std::isnan(s.C1Raw) || std::isnan(s.C2Raw);
  if (gainResistorsNeeded) missing = missing || std::isnan(s.R3Raw) || std::isnan(s.R4Raw);

  if (missing) {
    Warn(gainResistorsNeeded ? u"R1,R2,R3,R4,C1,C2 に値をセットしてください"
                             : u"R1,R2,C1,C2 に値をセットしてください");
  } else {
    s.ResultValid = true;
    CalcTransferFunction(s.R1Raw, s.R2Raw, s.R3Raw, s.R4Raw, s.C1Raw, s.C2Raw);
    if (s.ResultValid) {
      ShowValue(FormMain->EditFor, s.FoOut);
      ShowValue(FormMain->EditQr, s.QOut);
      ShowValue(FormMain->EditHr, s.HOut);
      s.ResultValid = true;
    } else {
      Warn(u"回路定数値が許容範囲を超えています");
    }
  }
  EnableOutputButtons();
}
