/*
 * Builds and runs the cascade design window. The constructor creates the entry panel, the curve
 * pages, the side column and the stage table, lays them out and connects the handlers, then shows
 * the empty state and starts a first design. Calculate reads the entries and designs on a
 * background run whose outcome Show stores in result_, the one result the pages, tables, buttons
 * and file actions read. Redraw repaints from result_, and ShowAids moves the pages' aids and the
 * part search onto it. A part set taken from the search goes through PutPartsIntoStage, which
 * rebuilds the real curves and figures on a copy before replacing result_.
 */
#include "ui/response/cascade/form_cascade.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/calculator/stage_analysis.h"
#include "engine/filter/cascade_netlist.h"
#include "ui/response/background_run.h"
#include "ui/response/busy_row.h"
#include "ui/response/cascade/cascade_aid_pages.h"
#include "ui/response/cascade/cascade_curves.h"
#include "ui/response/cascade/cascade_design_file.h"
#include "ui/response/cascade/cascade_figures_table.h"
#include "ui/response/cascade/cascade_report.h"
#include "ui/response/cascade/cascade_request_panel.h"
#include "ui/response/cascade/cascade_stage_table.h"
#include "ui/response/cascade/stage_diagram.h"
#include "ui/response/curve_pages.h"
#include "ui/response/figures_table.h"
#include "ui/response/page_saving.h"
#include "ui/response/part_search_page.h"
#include "ui/response/response_page.h"
#include "ui/response/response_saving.h"
#include "ui/response/response_stage.h"
#include "ui/response/save_as.h"

namespace {

// The default window size in pixels, the entry column's least width, and the side column's fixed
// width.
constexpr int kClientWidth = 1180;
constexpr int kClientHeight = 780;
constexpr int kEntriesWidth = 230;
constexpr int kSideWidth = 290;

// Used both as the text above the stage table and as the table's tooltip.
const QString kStageOrder =
    QStringLiteral("段の順 (信号の順): 1次の段が先頭、続いて 2次の段を Q の小さい順に");

QPushButton* MakeButton(const char* name, const QString& caption, const QString& hint) {
  auto* button = new QPushButton(caption);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  // Keeps the button from becoming a default button.
  button->setAutoDefault(false);
  return button;
}

QString KindText(FilterKind kind) {
  return kind == FilterKind::LowPass ? QStringLiteral("LPF") : QStringLiteral("HPF");
}

}  // namespace

// Each step uses widgets the steps before it made: layout needs every control, and the handlers
// need the layout's widgets.
TFormCascade::TFormCascade(QWidget* owner, TResponseServices services)
    : QWidget(owner, Qt::Window), services_(std::move(services)) {
  SetupWindow();
  CreateEntries();
  CreatePages();
  CreateSide();
  CreateStageTable();
  LayoutControls();
  ConnectHandlers();
  // Entries made wider by the font widen the window, not squeeze the curves.
  resize(kClientWidth + Request->minimumWidth() - kEntriesWidth, kClientHeight);
  // Redraw shows the empty state (result_ is still empty) while the first design runs in the
  // background with the default entries.
  Redraw();
  Calculate();
}

void TFormCascade::SetupWindow() {
  setObjectName(QStringLiteral("FormCascade"));
  setWindowTitle(QStringLiteral("多段フィルタ設計"));
  QFont face(QStringLiteral("ＭＳ ゴシック"));
  // The pixel size fixes the text height whatever the screen's DPI setting.
  face.setPixelSize(13);
  setFont(face);
}

void TFormCascade::CreateEntries() {
  Request = new TCascadeRequestPanel;
  Request->setObjectName(QStringLiteral("CascadeRequest"));
  run_ = new TBackgroundRun(this);
  run_->setObjectName(QStringLiteral("RunCascade"));
  // The busy row is tied to the run; its Cancelled signal is connected to the run's Cancel in
  // ConnectHandlers.
  Busy = new TBusyRow(run_);
  Busy->setObjectName(QStringLiteral("BusyCascade"));
}

void TFormCascade::CreatePages() {
  Tabs = new QTabWidget;
  Tabs->setObjectName(QStringLiteral("Tabs"));
  // Each page goes into pages_, which Redraw, ShowAids, zoom reset and close/show iterate, and
  // into a tab; a change in its content updates the CSV button.
  auto addPage = [this](TResponsePage* page, const QString& title) {
    pages_.push_back(page);
    Tabs->addTab(page, title);
    connect(page, &TResponsePage::ContentChanged, this, [this] { UpdateSaveCsv(); });
  };
  const TCurvePageLook look = CascadeCurveLook();
  addPage(new TFrequencyPage(look), QStringLiteral("ゲイン・位相"));
  addPage(new TStepPage(look), QStringLiteral("ステップ応答"));
  addPage(new TGroupDelayPage(look), QStringLiteral("群遅延"));
  Spread = new TCascadeSpreadPage;
  addPage(Spread, QStringLiteral("ばらつき・歩留まり"));
  Gbw = new TCascadeGbwPage;
  addPage(Gbw, QStringLiteral("必要 GBW"));
  // The search calls back with a chosen set; ApplyToStage's answer says whether the set was taken
  // into the stage.
  Search =
      new TPartSearchPage([this](const PartSearchRequest& searched,
                                 const StageParts& parts) { return ApplyToStage(searched, parts); },
                          TPartSearchPage::TPartsHome::CascadeStage);
  Search->setToolTip(QStringLiteral("段の表で選んだ 2次の段の部品の組を探します"));
  addPage(Search, QStringLiteral("部品探索 (選んだ段)"));
}

void TFormCascade::CreateSide() {
  LabelConvention = new QLabel;
  LabelConvention->setObjectName(QStringLiteral("LabelConvention"));
  LabelConvention->setWordWrap(true);
  TableFigures = new TCascadeFiguresTable;
  CheckStages = new QCheckBox(QStringLiteral("各段の曲線も表示"));
  CheckStages->setObjectName(QStringLiteral("CheckStages"));
  CheckStages->setToolTip(QStringLiteral("部品の値での各段の曲線を細い点線で重ねます"));
  ButtonReset = MakeButton("ButtonReset", QStringLiteral("全体表示"),
                           QStringLiteral("拡大を解除して全体を表示します"));
  ButtonCopy = MakeButton("ButtonCopy", QStringLiteral("コピー"),
                          QStringLiteral("結果をテキストでクリップボードにコピーします"));
  ButtonPrint = MakeButton("ButtonPrint", QStringLiteral("印刷"),
                           QStringLiteral("結果をテキストで印刷します"));
  ButtonSaveCsv = MakeButton("ButtonSaveCsv", QStringLiteral("CSV保存"),
                             QStringLiteral("表示中の結果の曲線を CSV で保存します"));
  ButtonSavePng = MakeButton("ButtonSavePng", QStringLiteral("画像保存"),
                             QStringLiteral("表示中のグラフを PNG で保存します"));
  ButtonSaveNetlist = MakeButton("ButtonSaveNetlist", QStringLiteral("ネットリスト保存"),
                                 QStringLiteral("全段の回路を SPICE ネットリストで保存します"));
  ButtonSaveDesign =
      MakeButton("ButtonSaveDesign", QStringLiteral("設計を保存…"),
                 QStringLiteral("設計の条件と各段を JSON の設計ファイルで保存します"));
  ButtonOpenDesign = MakeButton("ButtonOpenDesign", QStringLiteral("設計を開く…"),
                                QStringLiteral("設計ファイルの条件と各段の部品を読み込みます"));
}

// Gain resistors are drawn if any second-order stage's form has them.
void TFormCascade::ShowStageDiagram(const CascadeDesign& design, const CascadeRequest& request) {
  // The second-order stages share one circuit (and the Sallen-Key ones one form but for the
  // follower they fall back to); a first-order filter shows its topology's second-order stage.
  bool gainResistors = false;
  for (const CascadeStage& stage : design.Stages) {
    if (stage.Order == 2 && HasGainResistors(stage.Form)) gainResistors = true;
  }
  StageDiagram->ShowStage(request.Topology, request.Kind, gainResistors);
}

void TFormCascade::CreateStageTable() {
  LabelOrder = new QLabel(kStageOrder);
  LabelOrder->setObjectName(QStringLiteral("LabelOrder"));
  TableStages = new TCascadeStageTable;
  TableStages->setToolTip(kStageOrder);
  // A fixed height keeps the curves' share of the window as stages are added.
  TableStages->setFixedHeight(150);
  StageDiagram = new TStageDiagram;
}

void TFormCascade::LayoutControls() {
  auto* buttons = new QGridLayout;
  buttons->addWidget(ButtonReset, 0, 0);
  buttons->addWidget(ButtonSaveNetlist, 0, 1);
  buttons->addWidget(ButtonSaveCsv, 1, 0);
  buttons->addWidget(ButtonSavePng, 1, 1);
  buttons->addWidget(ButtonCopy, 2, 0);
  buttons->addWidget(ButtonPrint, 2, 1);
  buttons->addWidget(ButtonOpenDesign, 3, 0);
  buttons->addWidget(ButtonSaveDesign, 3, 1);

  auto* side = new QVBoxLayout;
  side->setContentsMargins(0, 0, 0, 0);
  side->addWidget(LabelConvention);
  side->addWidget(TableFigures, 1);
  // The stages' circuit, in the room the figures leave, above the end of the stage table.
  side->addWidget(StageDiagram, 0, Qt::AlignHCenter);
  side->addWidget(CheckStages);
  side->addLayout(buttons);
  auto* sideWidget = new QWidget;
  sideWidget->setLayout(side);
  // Fixed width keeps the curves' tab area taking all horizontal growth.
  sideWidget->setFixedWidth(kSideWidth);

  auto* curves = new QHBoxLayout;
  curves->addWidget(Tabs, 1);
  curves->addWidget(sideWidget);

  auto* right = new QVBoxLayout;
  right->addLayout(curves, 1);
  right->addWidget(LabelOrder);
  right->addWidget(TableStages);

  auto* left = new QVBoxLayout;
  left->addWidget(Request, 1);
  left->addWidget(Busy);
  auto* leftWidget = new QWidget;
  leftWidget->setLayout(left);
  // The margins are cleared after the layout is set on its widget, which has the same effect as
  // before.
  left->setContentsMargins(0, 0, 0, 0);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(leftWidget);
  layout->addLayout(right, 1);
  // Wider than the default where the window's font needs it for the entries' longest words
  // (measured now that the entries are in the window and have its font).
  const int entriesWidth = std::max(kEntriesWidth, Request->minimumSizeHint().width());
  Request->setFixedWidth(entriesWidth);
  leftWidget->setFixedWidth(entriesWidth);
}

void TFormCascade::ConnectHandlers() {
  connect(Request->ButtonCalc, &QPushButton::clicked, this, [this] { Calculate(); });
  // Cancelling the run here shows the status at once, not when the run ends.
  connect(Busy, &TBusyRow::Cancelled, this, [this] {
    run_->Cancel();
    Busy->SetStatus(QStringLiteral("中止しました"));
  });
  // Every change of the table's selection moves the part search to the selected stage.
  connect(TableStages, &QTableWidget::itemSelectionChanged, this, [this] { ShowSearch(); });
  connect(CheckStages, &QCheckBox::toggled, this, [this] { Redraw(); });
  connect(Tabs, &QTabWidget::currentChanged, this, [this] { UpdateSaveCsv(); });
  connect(ButtonReset, &QPushButton::clicked, this, [this] {
    for (TResponsePage* page : pages_) page->ResetZoom();
  });
  connect(ButtonCopy, &QPushButton::clicked, this, [this] {
    // Copy and print do nothing without a result or without the service the window was given.
    if (result_ && services_.CopyText) services_.CopyText(this, CascadeReportText(*result_));
  });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] {
    if (result_ && services_.PrintText) services_.PrintText(this, CascadeReportText(*result_));
  });
  connect(ButtonSaveCsv, &QPushButton::clicked, this, [this] { SaveCsv(); });
  connect(ButtonSavePng, &QPushButton::clicked, this, [this] { SavePng(); });
  connect(ButtonSaveNetlist, &QPushButton::clicked, this, [this] { SaveNetlist(); });
  connect(ButtonSaveDesign, &QPushButton::clicked, this, [this] { SaveDesign(); });
  connect(ButtonOpenDesign, &QPushButton::clicked, this, [this] { OpenDesign(); });
}

// Asks any design still running to stop as the window is destroyed.
TFormCascade::~TFormCascade() { run_->Cancel(); }

void TFormCascade::closeEvent(QCloseEvent* event) {
  // Nobody waits for a design or a page's run of a closed window: they stop, and the window
  // shows why when it opens again.
  if (run_->Running()) {
    run_->Cancel();
    Busy->SetStatus(QStringLiteral("閉じたため中止しました"));
  }
  // Pages' runs stop on every close, even when no design was running; showEvent resumes them.
  for (TResponsePage* page : pages_) page->StopRun();
  QWidget::closeEvent(event);
}

void TFormCascade::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  for (TResponsePage* page : pages_) page->ResumeRun();
}

// A problem found in the entries is shown at once, without a run, and empties the display like a
// failed design.
void TFormCascade::Calculate() {
  QString problem;
  const CascadeSettings settings = Request->Read(problem);
  if (!problem.isEmpty()) {
    Show(TCascadeOutcome{std::nullopt, problem});
    return;
  }
  Busy->SetStatus(QStringLiteral("計算中…"));
  run_->Start<TCascadeOutcome>(
      [settings](const std::atomic<bool>& stop) { return ComputeCascade(settings, &stop); },
      [this](const TCascadeOutcome& outcome) { Show(outcome); });
}

void TFormCascade::Show(const TCascadeOutcome& outcome) {
  // Replaces the result even with none, so a failed design clears the curves and tables of the
  // last one.
  result_ = outcome.Result;
  Redraw();
  ShowAids();
  if (!outcome.Problem.isEmpty()) {
    Busy->SetStatus(outcome.Problem);
    // A problem both stays in the status line and is raised as a warning when a warning service
    // exists.
    if (services_.Warn) services_.Warn(this, outcome.Problem);
  } else {
    Busy->SetStatus(QString());
  }
  // Emitted for every outcome, with or without a result.
  emit ResultChanged();
}

void TFormCascade::Redraw() {
  // The CSV button is left out here because it also depends on the current page; UpdateSaveCsv
  // sets it.
  for (QPushButton* button :
       {ButtonReset, ButtonCopy, ButtonPrint, ButtonSavePng, ButtonSaveNetlist, ButtonSaveDesign}) {
    button->setEnabled(result_.has_value());
  }
  if (!result_) {
    LabelConvention->setText(QStringLiteral("表示できる結果がありません。"));
    TableFigures->ShowNothing();
    TableStages->ShowNothing();
    StageDiagram->ShowNothing();
    for (TResponsePage* page : pages_) page->ShowNothing();
    UpdateSaveCsv();
    return;
  }
  const TCascadeResult& r = *result_;
  const CascadeRequest& request = r.Settings.Design;
  // E.g. a 4th-order Butterworth LPF at 1 kHz gives the response name, "4次 LPF", then on a new
  // line "fc = …Hz (…)" with the design's cutoff convention.
  QString convention = ResponseName(request.Prototype.Response) + QStringLiteral(" ") +
                       QString::number(request.Prototype.Order) + QStringLiteral("次 ") +
                       KindText(request.Kind) + QStringLiteral("\nfc = ") +
                       FigureText(request.FcHz, QStringLiteral("Hz")) + QStringLiteral(" (") +
                       ConventionText(r.Design.LowPass.Convention, r.Design.LowPass.LevelDb) +
                       QStringLiteral(")");
  // Only even-order Chebyshev designs get this line about where H and the ripple sit.
  if (request.Prototype.Response == CascadeResponse::Chebyshev &&
      request.Prototype.Order % 2 == 0) {
    convention += request.Kind == FilterKind::LowPass
                      ? QStringLiteral("\nDC で H、リップルはその上")
                      : QStringLiteral("\n高域で H、リップルはその上");
  }
  if (!r.Figures.Stable) convention += QStringLiteral("\nこの GBW では回路が不安定です");
  LabelConvention->setText(convention);
  TableFigures->ShowResult(r);
  TableStages->ShowDesign(r.Design, request.Kind);
  ShowStageDiagram(r.Design, request);
  // The same curve set goes to every page; the checkbox adds the stages' own curves.
  const TCurveSet curves = CascadeCurveSet(r, CheckStages->isChecked());
  for (TResponsePage* page : pages_) page->ShowCurves(curves);
  UpdateSaveCsv();
}

void TFormCascade::ShowAids() {
  if (!result_) return;  // Redraw has emptied every page
  for (TResponsePage* page : pages_) page->ShowCascade(*result_);
  // The part search starts on the first second-order stage.
  const std::vector<CascadeStage>& stages = result_->Design.Stages;
  // A design of first-order stages only has no stage to search, so the selection is cleared and
  // the search shows nothing.
  const auto first = std::find_if(stages.begin(), stages.end(),
                                  [](const CascadeStage& stage) { return stage.Order == 2; });
  if (first != stages.end()) {
    TableStages->selectRow(static_cast<int>(first - stages.begin()));
  } else {
    TableStages->clearSelection();
  }
  // The row chosen may be the one chosen before, which tells no change of selection: the search
  // is asked for the new design's stage here in any case.
  ShowSearch();
}

// Gives no stage without a result, with no row selected or a row past the design, or for a
// first-order stage, which the search does not handle.
const CascadeStage* TFormCascade::ChosenStage() const {
  const int row = TableStages->currentRow();
  if (!result_ || row < 0 || row >= static_cast<int>(result_->Design.Stages.size())) {
    return nullptr;
  }
  const CascadeStage& stage = result_->Design.Stages[static_cast<std::size_t>(row)];
  return stage.Order == 2 ? &stage : nullptr;
}

void TFormCascade::ShowSearch() {
  const CascadeStage* stage = ChosenStage();
  if (stage == nullptr) {
    Search->ShowNothing();
    return;
  }
  const CascadeRequest& request = result_->Settings.Design;
  // Another topology than Sallen-Key: the search of the stage's own circuit.
  const StageCircuit& circuit = CircuitOf(*stage, request.Kind);
  // Sallen-Key stages use the response-stage search below; any other topology searches its own
  // circuit.
  if (circuit.Topology() != "sk") {
    TCircuitSearchStage search;
    search.Circuit = &circuit;
    search.Response = ResponseOf(request.Kind);
    search.Request = CircuitSearchFor(*stage, request);
    search.Parts = stage->Parts;
    Search->ShowCircuitStage(search,
                             [this](const CircuitSearchRequest& searched, const StageParts& parts) {
                               return ApplyCircuitSetToStage(searched, parts);
                             });
    return;
  }
  TResponseInput input;
  input.Valid = true;
  input.Kind = request.Kind;
  input.Form = stage->Form;
  input.Parts = stage->Parts;
  input.Request = stage->Target;
  // The stage's target, E-series and reference impedance act as the last design, so the search
  // starts from this stage's request.
  input.LastDesign =
      TDesignSettings{stage->Target, request.ESeriesR, request.ESeriesC, request.ReferenceZ};
  // If no response stage can be made from the stage, the search shows nothing.
  if (const auto shown = MakeResponseStage(input, CascadeOpAmp(result_->Settings))) {
    Search->ShowStage(*shown);
  } else {
    Search->ShowNothing();
  }
}

CircuitSearchRequest TFormCascade::CircuitSearchFor(const CascadeStage& stage,
                                                    const CascadeRequest& request) {
  CircuitSearchRequest search;
  // H is taken without its sign, so a target gain of -2 searches for 2.
  search.Target = {stage.Target.Fo, stage.Target.Q, std::abs(stage.Target.H)};
  search.ESeriesR = request.ESeriesR;
  search.ESeriesC = request.ESeriesC;
  search.ReferenceZ = request.ReferenceZ;
  return search;
}

bool TFormCascade::ApplyCircuitSetToStage(const CircuitSearchRequest& searched,
                                          const StageParts& parts) {
  const CascadeStage* chosen = ChosenStage();
  if (chosen == nullptr) return false;
  const CascadeRequest& request = result_->Settings.Design;
  const StageCircuit& circuit = CircuitOf(*chosen, request.Kind);
  // Only a set searched for the chosen stage as it stands now.
  const CircuitSearchRequest current = CircuitSearchFor(*chosen, request);
  // Every field must match exactly. A set found for the same stage before a new design or an
  // opened file, whose targets or series differ, is refused.
  if (searched.Target.Fo != current.Target.Fo || searched.Target.Q != current.Target.Q ||
      searched.Target.H != current.Target.H || searched.ESeriesR != current.ESeriesR ||
      searched.ESeriesC != current.ESeriesC || searched.ReferenceZ != current.ReferenceZ) {
    return false;
  }
  const CircuitAnalysis analysed = circuit.Analyse(ResponseOf(request.Kind), parts);
  // A set the circuit cannot analyse is refused, and the stage is left as it was.
  if (analysed.Problem) return false;
  return PutPartsIntoStage(parts, analysed.Result);
}

bool TFormCascade::ApplyToStage(const PartSearchRequest& searched, const StageParts& parts) {
  const CascadeStage* chosen = ChosenStage();
  if (chosen == nullptr) return false;
  const CascadeRequest& request = result_->Settings.Design;
  // Sets from the response-stage search belong to Sallen-Key stages only; other topologies go
  // through ApplyCircuitSetToStage.
  if (CircuitOf(*chosen, request.Kind).Topology() != "sk") return false;
  // Only a set searched for the chosen stage as it stands now: not one of the stage of an
  // earlier design, of a file opened since or of another stage.
  const PartSearchRequest current =
      PartSearchFor(request.Kind, chosen->Form, chosen->Target, request.ESeriesR, request.ESeriesC,
                    request.ReferenceZ);
  if (!SearchesTheSameStage(searched, current)) return false;
  const AnalysisOutcome analysed = AnalyseStage(request.Kind, chosen->Form, parts);
  if (!analysed.Valid) return false;
  return PutPartsIntoStage(parts, analysed.Result);
}

// Callers have checked ChosenStage, so the current row is a valid second-order stage.
bool TFormCascade::PutPartsIntoStage(const StageParts& parts, const TransferParameters& result) {
  const FilterKind kind = result_->Settings.Design.Kind;
  const int row = TableStages->currentRow();
  // Works on a copy, so result_ stays as it was when the real transfer cannot be built and false
  // is returned. The requested transfer is kept because the targets do not change.
  TCascadeResult changed = *result_;
  CascadeStage& stage = changed.Design.Stages[static_cast<std::size_t>(row)];
  stage.Parts = parts;
  stage.Result = result;
  stage.FromSearch = true;
  const auto real =
      CascadeTransferFromParts(kind, changed.Design.Stages, CascadeOpAmp(changed.Settings));
  if (!real) return false;
  changed.Real = *real;
  changed.Figures =
      CalcCascadeFigures(changed.Real, changed.Requested, changed.Settings.Design.FcHz,
                         changed.Design.LowPass, changed.Settings.FsHz);
  result_ = std::move(changed);
  Redraw();
  // The pages are given the changed result directly, not through ShowAids, which would move the
  // selection to the first second-order stage.
  for (TResponsePage* page : pages_) page->ShowCascade(*result_);
  // Reselects the stage so the search and the table stay on the stage just changed.
  TableStages->selectRow(row);
  // The same stage's search: its sets stay, its grey row shows the parts put in.
  ShowSearch();
  emit ResultChanged();
  return true;
}

TResponsePage* TFormCascade::CurrentPage() const {
  // Gives null for a tab that is not a response page.
  return qobject_cast<TResponsePage*>(Tabs->currentWidget());
}

void TFormCascade::UpdateSaveCsv() {
  const TResponsePage* page = CurrentPage();
  // Enabled only when there is a result and the current page has curves to save.
  ButtonSaveCsv->setEnabled(result_.has_value() && page != nullptr && page->HasCsv());
}

void TFormCascade::SaveCsv() {
  if (TResponsePage* page = CurrentPage()) {
    SavePageCsv(this, services_, *page, QStringLiteral("曲線を CSV で保存"));
  }
}

void TFormCascade::SavePng() {
  TResponsePage* page = CurrentPage();
  if (page != nullptr && result_) SavePagePng(this, services_, *page);
}

void TFormCascade::SaveNetlist() {
  if (!result_) return;
  const TCascadeResult& r = *result_;
  const CascadeRequest& request = r.Settings.Design;
  const auto netlist =
      CascadeSpiceNetlist(request.Kind, r.Design.Stages, CascadeOpAmp(r.Settings), request.FcHz);
  // No netlist means nothing is saved and nothing is reported.
  if (!netlist) return;
  const QString stem = request.Kind == FilterKind::LowPass ? QStringLiteral("cascade_lpf")
                                                           : QStringLiteral("cascade_hpf");
  SaveAs(this, services_, QStringLiteral("SPICE ネットリストを保存"), stem + QStringLiteral(".cir"),
         QStringLiteral("SPICE (*.cir)"), [&](const QString& name) {
           return SaveFileContents(name, QByteArray::fromStdString(*netlist));
         });
}

void TFormCascade::SaveDesign() {
  if (!result_) return;
  // The bytes are built before the dialog opens, from the result as it stands at the click.
  const QByteArray contents = CascadeDesignFileBytes(*result_);
  SaveAs(this, services_, QStringLiteral("設計を保存"), QStringLiteral("cascade.json"),
         QStringLiteral("JSON (*.json)"),
         [&](const QString& name) { return SaveFileContents(name, contents); });
}

void TFormCascade::OpenDesign() {
  // Without a file chooser service the button does nothing.
  if (!services_.ChooseOpenFileName) return;
  const QString fileName =
      services_.ChooseOpenFileName(this, QStringLiteral("設計を開く"),
                                   QStringLiteral("cascade.json"), QStringLiteral("JSON (*.json)"));
  // An empty name means the dialog was cancelled.
  if (fileName.isEmpty()) return;
  // The file's design is shown only when it is taken; until then the window shows what it did.
  const QString status = Busy->LabelStatus->text();
  Busy->SetStatus(QStringLiteral("計算中…"));
  // The file is read on the background run, so it replaces any design still running; the read
  // ignores the stop flag.
  run_->Start<TCascadeFileOpening>(
      [fileName](const std::atomic<bool>&) { return ReadCascadeFile(fileName); },
      [this, fileName, status](const TCascadeFileOpening& opened) {
        if (!opened.Result) {
          Busy->SetStatus(status);
          if (services_.Warn) {
            services_.Warn(this, QStringLiteral("設計ファイルを開けませんでした。\n") + fileName +
                                     QStringLiteral("\n") + opened.Problem);
          }
          return;
        }
        // The entries take the file's request first, then its result is shown as it is, without
        // designing again, so parts from the file stay as saved.
        Request->ShowSettings(opened.Result->Settings);
        Show(TCascadeOutcome{opened.Result, QString()});
      });
}
