/*
 * Builds the response window: a stack that shows either the tabbed pages or a no-result label,
 * beside a fixed-width side panel with the GBW field, a part-range warning, the figures table and
 * the buttons. ShowStage stores the analysis input, and Redraw turns it into one response stage,
 * using the op-amp parsed from the GBW field and any request kept over from the last design; every
 * page and the table are then shown that stage. The part search applies parts through the
 * services, and applying_ and applied_ let the stage that comes back keep the design's request.
 * Closing stops the pages' runs and showing resumes them.
 */
#include "ui/response/form_response.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "engine/numeric/eng_value.h"
#include "engine/response/spice_netlist.h"
#include "engine/stage/part_range.h"
#include "ui/response/curve_pages.h"
#include "ui/response/figures_table.h"
#include "ui/response/page_saving.h"
#include "ui/response/part_search_page.h"
#include "ui/response/response_saving.h"
#include "ui/response/response_stage.h"
#include "ui/response/save_as.h"
#include "ui/response/sensitivity_page.h"
#include "ui/response/spread_page.h"
#include "ui/response/stage_curves.h"

namespace {

// Wide enough for the twelve columns of the part search beside the side panel.
constexpr int kClientWidth = 1000;
constexpr int kClientHeight = 620;
// The side panel's fixed width; the stack takes the rest of the window.
constexpr int kSideWidth = 310;

// Shown whenever the GBW field is empty.
const QString kIdealNote = QStringLiteral("空欄: 理想オペアンプ");

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TFormResponse::TFormResponse(QWidget* owner, TResponseServices services)
    : QWidget(owner, Qt::Window), services_(std::move(services)) {
  setObjectName(QStringLiteral("FormResponse"));
  setWindowTitle(QStringLiteral("周波数特性"));
  QFont face(QStringLiteral("ＭＳ ゴシック"));
  face.setPixelSize(13);
  setFont(face);

  Tabs = new QTabWidget;
  Tabs->setObjectName(QStringLiteral("Tabs"));
  LabelNoResult =
      new QLabel(QStringLiteral("表示できる結果がありません。\n"
                                "「定数計算」または「伝達関数」で結果を求めてください。"));
  LabelNoResult->setObjectName(QStringLiteral("LabelNoResult"));
  LabelNoResult->setAlignment(Qt::AlignCenter);
  Stack = new QStackedWidget;
  Stack->setObjectName(QStringLiteral("Stack"));
  // Tabs go in first and the label second; Redraw picks between them with setCurrentWidget, not by
  // index.
  Stack->addWidget(Tabs);
  Stack->addWidget(LabelNoResult);

  auto* gbwCaption = new QLabel(QStringLiteral("オペアンプの GBW"));
  EditGbw = new QLineEdit;
  EditGbw->setObjectName(QStringLiteral("EditGbw"));
  EditGbw->setToolTip(QStringLiteral("利得帯域幅積 (例: 1M)。空欄は理想オペアンプ"));
  auto* gbwUnit = new QLabel(QStringLiteral("Hz"));
  LabelGbwNote = new QLabel(kIdealNote);
  LabelGbwNote->setObjectName(QStringLiteral("LabelGbwNote"));
  LabelGbwNote->setWordWrap(true);
  LabelPartRange = new QLabel;
  LabelPartRange->setObjectName(QStringLiteral("LabelPartRange"));
  LabelPartRange->setWordWrap(true);
  LabelPartRange->setStyleSheet(QStringLiteral("color: #b00000"));
  // Stays hidden until Redraw finds parts out of range.
  LabelPartRange->hide();
  auto* gbwRow = new QHBoxLayout;
  gbwRow->addWidget(gbwCaption);
  gbwRow->addWidget(EditGbw, 1);
  gbwRow->addWidget(gbwUnit);

  TableFigures = new TFiguresTable;
  auto* marksNote =
      new QLabel(QStringLiteral("グラフの印  ○: 指定値  ■: 結果\n"
                                "(-3dB、0.01dB 以上のピーク、fo (結果は極の組の fo) での位相と"
                                "群遅延、ステップの最大値と整定)"));
  marksNote->setObjectName(QStringLiteral("LabelMarks"));
  marksNote->setWordWrap(true);
  ButtonReset = MakeButton(this, "ButtonReset", QStringLiteral("全体表示"),
                           QStringLiteral("拡大を解除して全体を表示します"));
  ButtonSaveCsv =
      MakeButton(this, "ButtonSaveCsv", QStringLiteral("CSV保存"),
                 QStringLiteral("表示中のタブの結果の曲線、または表を CSV で保存します"));
  ButtonSavePng = MakeButton(this, "ButtonSavePng", QStringLiteral("画像保存"),
                             QStringLiteral("表示中のグラフを PNG で保存します"));
  ButtonSaveNetlist = MakeButton(this, "ButtonSaveNetlist", QStringLiteral("ネットリスト保存"),
                                 QStringLiteral("回路を SPICE ネットリストで保存します"));
  auto* saveRow = new QHBoxLayout;
  saveRow->addWidget(ButtonSaveCsv);
  saveRow->addWidget(ButtonSavePng);
  ButtonCascade = MakeButton(this, "ButtonCascade", QStringLiteral("多段設計…"),
                             QStringLiteral("多段フィルタ設計のウィンドウを開きます"));
  auto* saveRow2 = new QHBoxLayout;
  saveRow2->addWidget(ButtonReset);
  saveRow2->addWidget(ButtonSaveNetlist);

  auto* side = new QVBoxLayout;
  side->addLayout(gbwRow);
  side->addWidget(LabelGbwNote);
  side->addWidget(LabelPartRange);
  side->addWidget(TableFigures, 1);
  side->addWidget(marksNote);
  side->addLayout(saveRow2);
  side->addLayout(saveRow);
  side->addWidget(ButtonCascade);
  auto* sideWidget = new QWidget;
  sideWidget->setLayout(side);
  sideWidget->setFixedWidth(kSideWidth);
  side->setContentsMargins(0, 0, 0, 0);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(Stack, 1);
  layout->addWidget(sideWidget);

  const TCurvePageLook look = StageCurveLook();
  // Kept in a local so the spread page's band signal can be connected to it below.
  auto* frequency = new TFrequencyPage(look);
  AddPage(frequency, QStringLiteral("ゲイン・位相"));
  AddPage(new TStepPage(look), QStringLiteral("ステップ応答"));
  AddPage(new TGroupDelayPage(look), QStringLiteral("群遅延"));
  // The page gets back ApplyParts's result: whether the applied parts were analysed.
  AddPage(new TPartSearchPage([this](const PartSearchRequest& searched, const StageParts& parts) {
            return ApplyParts(searched.Kind, searched.Form, parts);
          }),
          QStringLiteral("部品探索"));
  auto* spread = new TSpreadPage;
  // The band of the sampled gain curves goes beneath the gain chart's curves.
  connect(spread, &TSpreadPage::BandChanged, frequency, &TFrequencyPage::ShowBand);
  AddPage(spread, QStringLiteral("ばらつき"));
  AddPage(new TSensitivityPage, QStringLiteral("感度"));

  // Each finished edit of the GBW redraws, so every page and the table follow the new op-amp.
  connect(EditGbw, &QLineEdit::editingFinished, this, [this] { Redraw(); });
  connect(Tabs, &QTabWidget::currentChanged, this, [this] { UpdateSaveCsv(); });
  connect(ButtonReset, &QPushButton::clicked, this, [this] {
    // Every page resets its zoom, not only the one in view.
    for (TResponsePage* page : pages_) page->ResetZoom();
  });
  connect(ButtonCascade, &QPushButton::clicked, this, [this] {
    if (services_.ShowCascade) services_.ShowCascade();
  });
  connect(ButtonSaveCsv, &QPushButton::clicked, this, [this] { SaveCsv(); });
  connect(ButtonSavePng, &QPushButton::clicked, this, [this] { SavePng(); });
  connect(ButtonSaveNetlist, &QPushButton::clicked, this, [this] { SaveNetlist(); });

  resize(kClientWidth, kClientHeight);
  // Runs once all pages exist, so the GBW note, the button states and the stack match input_ from
  // the start.
  Redraw();
}

void TFormResponse::AddPage(TResponsePage* page, const QString& title) {
  // A page added while input_ already makes a stage is shown that stage and its curves at once, as
  // Redraw would do.
  pages_.push_back(page);
  Tabs->addTab(page, title);
  connect(page, &TResponsePage::ContentChanged, this, [this] { UpdateSaveCsv(); });
  if (const auto stage = MakeResponseStage(input_, EnteredOpAmp(), KeptRequest())) {
    page->ShowStage(*stage);
    page->ShowCurves(StageCurveSet(*stage));
  }
}

void TFormResponse::ShowStage(const TResponseInput& input) {
  input_ = input;
  // The main window analyses an applied set before the apply returns: that stage is the set's.
  // A new design ends what was applied from the search before it.
  if (applying_) {
    applied_ = input;
  } else if (input.Request) {
    applied_.reset();
  }
  Redraw();
}

bool TFormResponse::ApplyParts(FilterKind kind, StageForm form, const StageParts& parts) {
  if (!services_.ApplyParts) return false;
  applying_ = true;
  // Cleared first so that, if no ShowStage arrives during the call, nothing from an earlier apply
  // remains.
  applied_.reset();
  const bool analysed = services_.ApplyParts(this, kind, form, parts);
  applying_ = false;
  // A failed analysis drops any set that ShowStage recorded during the call.
  if (!analysed) applied_.reset();
  return analysed;
}

// Carries the last design's request over to an input that has none, only when the kind, form and
// all six parts match what the search applied, or the input says its request fields were held; an
// input with its own request, or no last design, keeps nothing.
std::optional<TransferParameters> TFormResponse::KeptRequest() const {
  if (input_.Request || !input_.LastDesign) return std::nullopt;
  // NaN never equals itself, so two NaN parts would otherwise never match; here R4 NaN in both
  // sets counts as the same.
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  const bool fromSearch =
      applied_ && applied_->Kind == input_.Kind && applied_->Form == input_.Form &&
      same(applied_->Parts.R1, input_.Parts.R1) && same(applied_->Parts.R2, input_.Parts.R2) &&
      same(applied_->Parts.R3, input_.Parts.R3) && same(applied_->Parts.R4, input_.Parts.R4) &&
      same(applied_->Parts.C1, input_.Parts.C1) && same(applied_->Parts.C2, input_.Parts.C2);
  if (!fromSearch && !input_.RequestFieldsHeld) return std::nullopt;
  return input_.LastDesign->Request;
}

void TFormResponse::closeEvent(QCloseEvent* event) {
  // A run nobody sees any more would only keep a core busy.
  for (TResponsePage* page : pages_) page->StopRun();
  QWidget::closeEvent(event);
}

void TFormResponse::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The base handler runs first; then the pages resume what closeEvent stopped.
  for (TResponsePage* page : pages_) page->ResumeRun();
}

OpAmpModel TFormResponse::EnteredOpAmp() const {
  const QString text = EditGbw->text().trimmed();
  if (text.isEmpty()) return OpAmpModel::Ideal();
  const double gbw = ParseEngValue(text.toStdU16String());
  // !(gbw > 0) holds for NaN as well as for zero and negatives, so any such value, and infinity,
  // falls back to the ideal op-amp.
  if (!(gbw > 0) || std::isinf(gbw)) return OpAmpModel::Ideal();
  return OpAmpModel::SinglePole(gbw);
}

void TFormResponse::Redraw() {
  const QString gbwText = EditGbw->text().trimmed();
  const OpAmpModel opAmp = EnteredOpAmp();
  // The note tells an empty field apart from text that gave no usable GBW, since both yield the
  // ideal model.
  if (gbwText.isEmpty()) {
    LabelGbwNote->setText(kIdealNote);
  } else if (opAmp.IsIdeal()) {
    LabelGbwNote->setText(QStringLiteral("GBW の値が正しくありません (理想オペアンプで表示)"));
  } else {
    LabelGbwNote->setText(QStringLiteral("GBW = ") + FigureText(opAmp.GbwHz, QStringLiteral("Hz")) +
                          QStringLiteral(" の単極オペアンプで計算"));
  }

  // The same KeptRequest rule as AddPage, so pages added later and redraws agree.
  const std::optional<TResponseStage> stage = MakeResponseStage(input_, opAmp, KeptRequest());
  QStringList outside;
  // Parts are checked against their ranges only when there is a stage to show.
  if (stage) {
    for (const PartOutOfRange& part : PartsOutOfRange(input_.Parts)) {
      outside << QString::fromStdString(PartOutOfRangeText(part));
    }
  }
  LabelPartRange->setText(outside.join(QLatin1Char('\n')));
  LabelPartRange->setVisible(!outside.isEmpty());
  // The CSV button is left to UpdateSaveCsv, since it also depends on the page in view.
  for (QPushButton* button : {ButtonReset, ButtonSavePng, ButtonSaveNetlist}) {
    button->setEnabled(stage.has_value());
  }
  if (!stage) {
    Stack->setCurrentWidget(LabelNoResult);
    TableFigures->ShowNothing();
    for (TResponsePage* page : pages_) page->ShowNothing();
    UpdateSaveCsv();
    return;
  }
  // An unstable result is still drawn; the note only gains a warning line.
  if (!stage->ResultFigures.Stable) {
    LabelGbwNote->setText(LabelGbwNote->text() + QStringLiteral("\nこの GBW では回路が不安定です"));
  }
  Stack->setCurrentWidget(Tabs);
  // The curves once for every page that draws them.
  const TCurveSet curves = StageCurveSet(*stage);
  for (TResponsePage* page : pages_) {
    // Each page is given the stage before its curves.
    page->ShowStage(*stage);
    page->ShowCurves(curves);
  }
  TableFigures->ShowStage(*stage);
  UpdateSaveCsv();
}

void TFormResponse::UpdateSaveCsv() {
  const TResponsePage* page = CurrentPage();
  // Enabled only while the tabs are shown and the page in view has CSV content; pages report
  // changes through ContentChanged.
  ButtonSaveCsv->setEnabled(Stack->currentWidget() == Tabs && page != nullptr && page->HasCsv());
}

TResponsePage* TFormResponse::CurrentPage() const {
  // Null when no tab is current.
  return qobject_cast<TResponsePage*>(Tabs->currentWidget());
}

void TFormResponse::SaveCsv() {
  if (TResponsePage* page = CurrentPage()) {
    SavePageCsv(this, services_, *page, QStringLiteral("CSV で保存"));
  }
}

void TFormResponse::SavePng() {
  if (TResponsePage* page = CurrentPage()) SavePagePng(this, services_, *page);
}

void TFormResponse::SaveNetlist() {
  // Built from the input and the entered op-amp, not from the drawn stage; nothing is saved when
  // no netlist comes back.
  const auto netlist = SpiceNetlist(input_.Kind, input_.Form, input_.Parts, EnteredOpAmp());
  if (!netlist) return;
  // The name depends only on the kind: anything but low-pass is named hpf.
  const QString stem =
      input_.Kind == FilterKind::LowPass ? QStringLiteral("lpf") : QStringLiteral("hpf");
  SaveAs(this, services_, QStringLiteral("SPICE ネットリストを保存"), stem + QStringLiteral(".cir"),
         QStringLiteral("SPICE (*.cir)"), [&](const QString& name) {
           return SaveFileContents(name, QByteArray::fromStdString(*netlist));
         });
}
