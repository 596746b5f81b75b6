#include "ui/main/commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <optional>

#include "engine/calculator/calc_state.h"
#include "engine/calculator/command_rules.h"
#include "engine/calculator/stage_analysis.h"
#include "engine/calculator/stage_design.h"
#include "engine/numeric/eng_value.h"
#include "ui/common/message_box.h"
#include "ui/main/command_events.h"
#include "ui/main/form_main.h"
#include "ui/main/main_view.h"

// The commands take the texts from the window, hand them to the engine's rules in the engine's
// order, and show what the engine says: a warning box for a problem, the results in the fields.

namespace {

double ParseField(const QLineEdit* edit) { return ParseEngValue(edit->text().toStdU16String()); }

void ShowValue(QLineEdit* edit, double value) {
  edit->setText(QString::fromStdU16String(FormatEngValue(value, 8, 3)));
}

void Warn(ProblemId problem) {
  const std::u16string_view message = ProblemMessage(problem);
  CenteredMessageDlg(QString::fromUtf16(message.data(), static_cast<qsizetype>(message.size())),
                     QMessageBox::Warning, QMessageBox::Ok, 0, FormMain);
}

// Tells the windows that follow the main window that the command has finished, also when a
// floating-point error of the design ends it early.
struct TNotifyWhenDone {
  TNotifyWhenDone() = default;
  TNotifyWhenDone(const TNotifyWhenDone&) = delete;
  TNotifyWhenDone& operator=(const TNotifyWhenDone&) = delete;
  ~TNotifyWhenDone() { NotifyResultChanged(); }
};

// Print and Copy are offered exactly when the last command left results in the window.
void EnableOutputButtons() {
  FormMain->ButtonPrint->setEnabled(CalcState.ResultValid);
  FormMain->ButtonCopy->setEnabled(CalcState.ResultValid);
}

// The design after the request checks: the view refreshed, the equal-component check, the design
// and the Q-error warning. Returns the problem that stopped it.
std::optional<ProblemId> DesignAcceptedRequest() {
  TCalcState& s = CalcState;
  UpdateCircuitView();
  if (const auto problem = CheckEqualComponentQ(s.EqualMode, s.QIn)) return problem;
  RunDesign();
  if (!s.ResultValid) return ProblemId::NotRealisable;
  if (QErrorExceedsLimits(ParseField(FormMain->EditQ), ParseField(FormMain->EditQr))) {
    Warn(ProblemId::QErrorTooLarge);
  }
  return std::nullopt;
}

}  // namespace

void ButtonCalcClick() {
  const TNotifyWhenDone notify;
  TCalcState& s = CalcState;
  s.ResultValid = false;
  s.FromDesign = true;
  s.FoIn = ParseField(FormMain->EditFo);
  s.QIn = ParseField(FormMain->EditQ);
  const GainDefault gain = ApplyGainDefault(ParseField(FormMain->EditH));
  s.HIn = gain.H;
  // The entry shows the gain that is used, also when a check then stops the command.
  if (gain.Replaced) {
    FormMain->EditH->setText(QString::fromUtf16(kDefaultGainText.data(),
                                                static_cast<qsizetype>(kDefaultGainText.size())));
  }
  std::optional<ProblemId> problem =
      CheckDesignRequest(s.FoIn, s.QIn, ParseField(FormMain->EditStdR));
  if (!problem) problem = DesignAcceptedRequest();
  if (problem) Warn(*problem);
  EnableOutputButtons();
}

void RunDesign() {
  ClearResults();
  ReadESeries();
  RunStageDesign(CalcState, ParseField(FormMain->EditStdR));
  if (CalcState.ResultValid) ShowResults();
}

void ReadESeries() {
  CalcState.ESeriesC = StrToIntOrZero(FormMain->ComboBoxEC->currentText().toStdU16String());
  CalcState.ESeriesR = StrToIntOrZero(FormMain->ComboBoxER->currentText().toStdU16String());
}

void ButtonTFClick() {
  const TNotifyWhenDone notify;
  TCalcState& s = CalcState;
  s.ResultValid = false;
  s.FromDesign = false;
  FormMain->EditFor->setText(QString());
  FormMain->EditQr->setText(QString());
  FormMain->EditHr->setText(QString());
  const StageParts parts{ParseField(FormMain->EditR1), ParseField(FormMain->EditR2),
                         ParseField(FormMain->EditR3), ParseField(FormMain->EditR4),
                         ParseField(FormMain->EditC1), ParseField(FormMain->EditC2)};
  const auto problem = RunStageAnalysis(s, parts);
  if (problem) {
    Warn(*problem);
  } else {
    ShowValue(FormMain->EditFor, s.FoOut);
    ShowValue(FormMain->EditQr, s.QOut);
    ShowValue(FormMain->EditHr, s.HOut);
  }
  EnableOutputButtons();
}
