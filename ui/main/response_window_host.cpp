#include "ui/main/response_window_host.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPointer>
#include <exception>

#include "engine/calculator/analysis.h"
#include "engine/calculator/calc_state.h"
#include "engine/calculator/command_rules.h"
#include "engine/numeric/eng_value.h"
#include "engine/stage/stage_transfer.h"
#include "ui/common/handler_guard.h"
#include "ui/common/message_box.h"
#include "ui/common/window_placement.h"
#include "ui/main/command_events.h"
#include "ui/main/commands.h"
#include "ui/main/form_main.h"
#include "ui/main/print_text.h"

namespace {

const QString kModuleFile = QStringLiteral(CORVANE_RESPONSE_MODULE_FILE);

struct THost {
  TResponseModule* Module = nullptr;
  QPointer<QWidget> Widget;  // null again once the main window has taken it along
  TResponseWindow* Window = nullptr;
  bool Placed = false;
  QPointer<QWidget> Cascade;  // the cascade window, null until first opened
  bool CascadePlaced = false;
  TSaveFileNameHook SaveFileNameHook;
  TSaveFileNameHook OpenFileNameHook;
};

THost& Host() {
  static THost host;
  return host;
}

double ParseField(const QLineEdit* edit) { return ParseEngValue(edit->text().toStdU16String()); }

void ShowValue(QLineEdit* edit, double value) {
  edit->setText(QString::fromStdU16String(FormatEngValue(value, 8, 3)));
}

// The kind and form the analysis command takes the parts for now: a follower for a requested
// gain of 1 (or before the first design) outside the equal-component form.
FilterKind AnalysedKind() { return CalcState.IsLPF ? FilterKind::LowPass : FilterKind::HighPass; }

StageForm AnalysedForm() {
  const TCalcState& s = CalcState;
  const bool follower = AnalysedAsFollower(s.HIn, s.EqualMode);
  return follower      ? StageForm::Follower
         : s.EqualMode ? StageForm::EqualComponents
                       : StageForm::Gain;
}

void Warn(QWidget* window, const QString& text) {
  CenteredMessageDlg(text, QMessageBox::Warning, QMessageBox::Ok, 0, window);
}

TResponseModule* LoadModule(QString& failure) {
  for (const QString& candidate : ResponseModuleCandidates()) {
    if (!QFileInfo::exists(candidate)) continue;
    // Kept for the run: the window's code must stay loaded while the window exists.
    auto* loader = new QPluginLoader(candidate, QCoreApplication::instance());
    if (auto* module = qobject_cast<TResponseModule*>(loader->instance())) return module;
    failure = loader->errorString();
    delete loader;
  }
  if (failure.isEmpty()) failure = kModuleFile + QStringLiteral(" が見つかりません");
  return nullptr;
}

QString ChooseSaveFileName(QWidget* window, const QString& caption, const QString& suggestedName,
                           const QString& filter) {
  if (Host().SaveFileNameHook) return Host().SaveFileNameHook(suggestedName);
  return QFileDialog::getSaveFileName(window, caption, suggestedName, filter);
}

QString ChooseOpenFileName(QWidget* window, const QString& caption, const QString& suggestedName,
                           const QString& filter) {
  if (Host().OpenFileNameHook) return Host().OpenFileNameHook(suggestedName);
  return QFileDialog::getOpenFileName(window, caption, suggestedName, filter);
}

// Writes a set chosen in the response window into the component fields and analyses it there.
// The set must be of the kind and form the analysis takes it for, or it would be analysed as
// another stage (a gain stage's R3 and R4 ignored by a follower's analysis, say).
bool ApplyParts(QWidget* window, FilterKind kind, StageForm form, const StageParts& parts) {
  if (FormMain == nullptr) return false;
  if (kind != AnalysedKind() || form != AnalysedForm()) {
    Warn(window, QStringLiteral("この部品の組は主画面の回路と形式が違うため適用できません。\n"
                                "探索をやり直してください。"));
    return false;
  }
  TFormMain& f = *FormMain;
  ShowValue(f.EditR1, parts.R1);
  ShowValue(f.EditR2, parts.R2);
  ShowValue(f.EditC1, parts.C1);
  ShowValue(f.EditC2, parts.C2);
  if (HasGainResistors(form)) {
    ShowValue(f.EditR3, parts.R3);
    ShowValue(f.EditR4, parts.R4);
  }
  if (!RunGuarded([] { ::ButtonTFClick(); })) return false;
  return CalcState.ResultValid;
}

void Redraw() {
  THost& host = Host();
  if (host.Widget.isNull()) return;
  try {
    host.Window->ShowStage(CurrentResponseInput());
  } catch (const std::exception&) {
    // A failure of the drawing must not end the command that asked for it.
    host.Window->ShowStage(TResponseInput{});
  }
}

void PrintPlainText(QWidget* window, const QString& text) {
  try {
    PrintText(text);
  } catch (const PrintError& error) {
    Warn(window, QString::fromStdString(error.what()));
  }
}

void CopyPlainText(QWidget* window, const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(text, QClipboard::Clipboard);
  // Qt reports no failure of its own: read the text back.
  if (clipboard->text(QClipboard::Clipboard) != text) {
    Warn(window, QStringLiteral("結果をクリップボードにコピーできませんでした。"));
  }
}

TResponseServices MakeServices() {
  TResponseServices services;
  services.Warn = Warn;
  services.ChooseSaveFileName = ChooseSaveFileName;
  services.ChooseOpenFileName = ChooseOpenFileName;
  services.ApplyParts = ApplyParts;
  services.PrintText = PrintPlainText;
  services.CopyText = CopyPlainText;
  services.ShowCascade = [] { ShowCascadeWindow(); };
  return services;
}

// Loads the module on first use; a failure is shown with the name of the window that needed it.
bool EnsureModule(const QString& windowName) {
  THost& host = Host();
  if (host.Module != nullptr) return true;
  QString failure;
  host.Module = LoadModule(failure);
  if (host.Module != nullptr) return true;
  Warn(FormMain, windowName + QStringLiteral("のウィンドウを開けません。\n") + failure);
  return false;
}

// Shows a window of the module without blocking, placed over the main window and wholly on its
// screen the first time.
void ShowInFront(QWidget* window, bool& placed) {
  if (!placed) {
    placed = true;
    PlaceOverOwner(window, window->parentWidget());
  }
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

bool CreateResponseWindow() {
  THost& host = Host();
  if (FormMain == nullptr) return false;
  if (!EnsureModule(QStringLiteral("周波数特性"))) return false;
  host.Window = host.Module->MakeWindow(FormMain, MakeServices());
  host.Widget = host.Window->Widget();
  host.Placed = false;
  QObject::connect(&CommandEvents(), &TCommandEvents::ResultChanged, host.Widget.data(), Redraw);
  Redraw();
  return true;
}

}  // namespace

QStringList ResponseModuleCandidates() {
  const QDir programDir(QCoreApplication::applicationDirPath());
  return {programDir.filePath(kModuleFile),
          QDir::cleanPath(programDir.filePath(QStringLiteral(CORVANE_RESPONSE_MODULE_INSTALLED) +
                                              QLatin1Char('/') + kModuleFile)),
          QStringLiteral(CORVANE_RESPONSE_MODULE_BUILT)};
}

void ShowResponseWindow() {
  THost& host = Host();
  if (host.Widget.isNull() && !CreateResponseWindow()) return;
  ShowInFront(host.Widget.data(), host.Placed);
}

QWidget* ResponseWindowWidget() { return Host().Widget.data(); }

void ShowCascadeWindow() {
  THost& host = Host();
  if (host.Cascade.isNull()) {
    if (FormMain == nullptr || !EnsureModule(QStringLiteral("多段フィルタ設計"))) return;
    host.Cascade = host.Module->MakeCascadeWindow(FormMain, MakeServices());
    host.CascadePlaced = false;
  }
  ShowInFront(host.Cascade.data(), host.CascadePlaced);
}

QWidget* CascadeWindowWidget() { return Host().Cascade.data(); }

void ShowStartWindows(const QStringList& arguments) {
  if (arguments.contains(QStringLiteral("--cascade"))) ShowCascadeWindow();
}

TResponseInput CurrentResponseInput() {
  const TCalcState& s = CalcState;
  TResponseInput input;
  if (FormMain == nullptr) return input;
  const TFormMain& f = *FormMain;
  input.Kind = AnalysedKind();
  input.Form = AnalysedForm();
  const bool follower = input.Form == StageForm::Follower;
  input.Parts = {ParseField(f.EditR1), ParseField(f.EditR2), ParseField(f.EditR3),
                 ParseField(f.EditR4), ParseField(f.EditC1), ParseField(f.EditC2)};
  if (follower) input.Parts.R3 = input.Parts.R4 = kNoValue;
  input.Valid =
      s.ResultValid &&
      StageTransferFromParts(input.Kind, input.Form, input.Parts, OpAmpModel::Ideal()).has_value();
  if (!input.Valid || !(s.FoIn > 0 && s.QIn > 0)) return input;
  // Equal components fix the gain by Q: H = 3 − 1/Q; the hidden H entry plays no part.
  const TransferParameters request{s.FoIn, s.QIn, s.EqualMode ? 3.0 - 1.0 / s.QIn : s.HIn};
  if (s.FromDesign) input.Request = request;
  input.LastDesign = TDesignSettings{request, s.ESeriesR, s.ESeriesC, ParseField(f.EditStdR)};
  input.RequestFieldsHeld = ParseField(f.EditFo) == s.FoIn && ParseField(f.EditQ) == s.QIn &&
                            (s.EqualMode || ApplyGainDefault(ParseField(f.EditH)).H == s.HIn);
  return input;
}

void SetSaveFileNameHook(TSaveFileNameHook hook) { Host().SaveFileNameHook = std::move(hook); }
void SetOpenFileNameHook(TSaveFileNameHook hook) { Host().OpenFileNameHook = std::move(hook); }
