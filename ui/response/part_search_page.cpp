/*
 * Searches, in the background, for sets of E-series parts that come close to a requested stage, in
 * one of two modes. The stage mode uses stage_, request_ and sets_; the circuit mode uses
 * circuit_, circuitRequest_ and circuitSets_. Entering one mode clears the other's stage and
 * request. Search or SearchCircuit builds a request from the stage and the count spin box and
 * keeps the shown sets when it equals the last one. Otherwise it starts TBackgroundRun, whose
 * result reaches ShowSets or ShowCircuitSets and then FillSets. Row 0 is kept for the parts in
 * use, found sets fill the rows after it, and Apply hands the selected set to a callback.
 */
#include "ui/response/part_search_page.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "ui/response/aids_csv.h"
#include "ui/response/aids_text.h"
#include "ui/response/background_run.h"
#include "ui/response/busy_row.h"
#include "ui/response/figures_table.h"

namespace {

// Found sets start after this row, so the set for table row n is index n − 1.
constexpr int kReferenceRow = 0;
const QColor kReferenceShade(232, 232, 232);

// A form outside the switch gets the bare LPF or HPF caption.
QString FormCaption(FilterKind kind, StageForm form) {
  QString caption = kind == FilterKind::LowPass ? QStringLiteral("LPF") : QStringLiteral("HPF");
  switch (form) {
    case StageForm::Follower:
      return caption + QStringLiteral(" (ボルテージフォロワ)");
    case StageForm::Gain:
      return caption + QStringLiteral(" (ゲイン R3/R4)");
    case StageForm::EqualComponents:
      return caption + QStringLiteral(" (R1=R2, C1=C2)");
  }
  return caption;
}

// Unlike SearchesTheSameStage this also compares Top, so a new count from the spin box starts a
// new search.
bool SameRequest(const PartSearchRequest& a, const PartSearchRequest& b) {
  return SearchesTheSameStage(a, b) && a.Top == b.Top;
}

// Compares the target fo, Q and H, both E series, the reference Z and Top.
bool SameCircuitRequest(const CircuitSearchRequest& a, const CircuitSearchRequest& b) {
  return a.Target.Fo == b.Target.Fo && a.Target.Q == b.Target.Q && a.Target.H == b.Target.H &&
         a.ESeriesR == b.ESeriesR && a.ESeriesC == b.ESeriesC && a.ReferenceZ == b.ReferenceZ &&
         a.Top == b.Top;
}

// Copies the fields in order into the circuit form, so FillRow serves both modes.
CircuitPartSet AsCircuitSet(const PartSet& set) {
  return {set.Parts, set.Result, set.FoError, set.QError, set.HError, set.Error, set.ErrorSum};
}

QString Utf16Text(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The first three problems are worded here; the last two take the engine's own message. Any other
// value gives empty text.
QString ProblemText(PartSearchProblem problem) {
  switch (problem) {
    case PartSearchProblem::InvalidTarget:
      return QStringLiteral("指定値では探索できません");
    case PartSearchProblem::InvalidSeries:
      return QStringLiteral("E系列が正しくないため探索できません");
    case PartSearchProblem::InvalidRange:
      return QStringLiteral("参照Z の周りに E系列の値がないため探索できません");
    case PartSearchProblem::RangeBeyondParts:
    case PartSearchProblem::OutOfReach: {
      const std::u16string_view text = PartSearchProblemMessage(problem);
      return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    }
  }
  return {};
}

// Each call replaces the cell's item. The item can be selected but not edited, and the reference
// row is shaded grey.
void SetCell(QTableWidget* table, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (row == kReferenceRow) item->setBackground(kReferenceShade);
  table->setItem(row, column, item);
}

}  // namespace

// Compares everything that defines the stage and its part series, but not Top.
bool SearchesTheSameStage(const PartSearchRequest& a, const PartSearchRequest& b) {
  return a.Kind == b.Kind && a.Form == b.Form && a.Fo == b.Fo && a.Q == b.Q && a.H == b.H &&
         a.ESeriesR == b.ESeriesR && a.ESeriesC == b.ESeriesC && a.ReferenceZ == b.ReferenceZ;
}

TPartSearchPage::TPartSearchPage(TApply apply, TPartsHome home, QWidget* parent)
    : TResponsePage(parent), apply_(std::move(apply)), home_(home) {
  setObjectName(QStringLiteral("PageSearch"));
  run_ = new TBackgroundRun(this);
  run_->setObjectName(QStringLiteral("RunSearch"));

  LabelRequest = new QLabel;
  LabelRequest->setObjectName(QStringLiteral("LabelRequest"));
  LabelRequest->setWordWrap(true);
  SpinTop = new QSpinBox;
  SpinTop->setObjectName(QStringLiteral("SpinTop"));
  // From 1 to 100 sets, 10 at first. Each change runs Search, and a different Top never matches
  // the last request.
  SpinTop->setRange(1, 100);
  SpinTop->setValue(10);
  SpinTop->setToolTip(QStringLiteral("表示する組の数"));
  auto* topCaption = new QLabel(QStringLiteral("表示数"));
  auto* requestRow = new QHBoxLayout;
  requestRow->addWidget(LabelRequest, 1);
  requestRow->addWidget(topCaption);
  requestRow->addWidget(SpinTop);

  Busy = new TBusyRow(run_);

  TableSets = new QTableWidget(0, ColumnCount);
  TableSets->setObjectName(QStringLiteral("TableSets"));
  TableSets->setHorizontalHeaderLabels(
      {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3"), QStringLiteral("R4"),
       QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("fo"), QStringLiteral("Q"),
       QStringLiteral("H"), QStringLiteral("fo誤差"), QStringLiteral("Q誤差"),
       QStringLiteral("H誤差"), QStringLiteral("C3")});
  // C3 stands after C2 on screen; its column comes last so that the others keep their places.
  TableSets->horizontalHeader()->moveSection(ColumnC3, ColumnC2 + 1);
  TableSets->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableSets->setSelectionBehavior(QAbstractItemView::SelectRows);
  TableSets->setSelectionMode(QAbstractItemView::SingleSelection);
  TableSets->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  TableSets->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TableSets->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TableSets->horizontalHeader()->setStretchLastSection(true);
  // Twelve columns beside the window's side panel: a size smaller keeps them all in view.
  QFont small = font();
  small.setPixelSize(12);
  TableSets->setFont(small);
  TableSets->horizontalHeader()->setFont(small);
  TableSets->verticalHeader()->setFont(small);
  TableSets->setWordWrap(false);

  // The same page serves the main window and a cascade stage; home_ picks the wording of the note
  // and the Apply tip.
  const bool ofStage = home_ == TPartsHome::CascadeStage;
  auto* note =
      new QLabel(QStringLiteral("誤差: 指定値に対する fo, Q (ゲイン形式では H も) の"
                                "ずれ (太字: 最大のもの)。最大の誤差が小さい順。灰色の行は") +
                 (ofStage ? QStringLiteral("選んだ段の部品") : QStringLiteral("主画面の部品")));
  note->setObjectName(QStringLiteral("LabelSearchNote"));
  note->setWordWrap(true);
  ButtonApply = new QPushButton(QStringLiteral("適用"));
  ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
  ButtonApply->setToolTip(
      ofStage ? QStringLiteral("選んだ組を段の表で選んだ段の部品にします")
              : QStringLiteral("選んだ組を主画面の部品に書き込み、伝達関数を計算します"));
  ButtonApply->setAutoDefault(false);
  // Stays off until UpdateApplyButton sees a found set selected.
  ButtonApply->setEnabled(false);
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(note, 1);
  applyRow->addWidget(ButtonApply);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(requestRow);
  layout->addWidget(Busy);
  layout->addWidget(TableSets, 1);
  layout->addLayout(applyRow);

  connect(SpinTop, &QSpinBox::valueChanged, this, [this] { Search(); });
  connect(TableSets, &QTableWidget::itemSelectionChanged, this, [this] { UpdateApplyButton(); });
  connect(ButtonApply, &QPushButton::clicked, this, [this] { ApplySelected(); });
  connect(Busy, &TBusyRow::Cancelled, this, [this] {
    // The sets of a cancelled search are never shown; a change of the request searches again.
    request_.reset();
    circuitRequest_.reset();
    Busy->SetStatus(QStringLiteral("探索を中止しました"));
    emit ContentChanged();
  });
  // Starts with one empty reference row and the columns of the follower form.
  ClearSets();
}

void TPartSearchPage::ShowStage(const TResponseStage& stage) {
  // Leaving circuit mode drops its request too, so Search takes the stage path.
  circuit_.reset();
  circuitRequest_.reset();
  stage_ = stage;
  Search();
}

void TPartSearchPage::ShowCircuitStage(const TCircuitSearchStage& stage, TApplyCircuit apply) {
  // With stage_ and request_ cleared, every later Search goes to SearchCircuit.
  stage_.reset();
  request_.reset();
  circuit_ = stage;
  applyCircuit_ = std::move(apply);
  SearchCircuit();
}

void TPartSearchPage::ShowNothing() {
  stage_.reset();
  circuit_.reset();
  circuitRequest_.reset();
  // The run is cancelled before the state it would report into is cleared; request_ is reset so
  // the same request later searches anew.
  run_->Cancel();
  request_.reset();
  LabelRequest->clear();
  Busy->SetStatus(QString());
  ClearSets();
}

void TPartSearchPage::ShowUnavailable(const QString& reason) {
  ShowNothing();
  LabelRequest->setText(reason);
}

void TPartSearchPage::SearchCircuit() {
  if (!circuit_) return;
  const TCircuitSearchStage& stage = *circuit_;
  CircuitSearchRequest request = stage.Request;
  request.Top = SpinTop->value();
  LabelRequest->setText(QString::fromStdString(stage.Circuit->Title(stage.Response)) +
                        QStringLiteral("  fo ") +
                        FigureText(request.Target.Fo, QStringLiteral("Hz")) +
                        QStringLiteral("  Q ") + FigureText(request.Target.Q, QString()) +
                        QStringLiteral("  H ") + FigureText(request.Target.H, QString()));
  // An E series of 0 means no rounding, so there is nothing to search; the old request is dropped
  // as well.
  if (request.ESeriesR == 0 || request.ESeriesC == 0) {
    run_->Cancel();
    circuitRequest_.reset();
    Busy->SetStatus(QStringLiteral("E系列が ∞ (丸めなし) のため探索しません"));
    ClearSets();
    return;
  }
  // The shown sets stay, and only row 0 is rated again against the possibly changed parts.
  if (circuitRequest_ && SameCircuitRequest(*circuitRequest_, request)) {
    ShowReferenceRow();
    return;
  }
  // Stored before the run starts, because ShowCircuitSets and FillSets read it.
  circuitRequest_ = request;
  circuitSets_.clear();
  ClearSets();
  Busy->SetStatus(QStringLiteral("探索中…"));
  const StageCircuit* circuit = stage.Circuit;
  const StageResponse response = stage.Response;
  // The worker captures copies of the pointer, response and request, not the page; the stop flag
  // lets Cancel end it.
  run_->Start<CircuitSearch>(
      [circuit, response, request](const std::atomic<bool>& stop) {
        return circuit->SearchParts(response, request, &stop);
      },
      [this](const CircuitSearch& result) { ShowCircuitSets(result); });
}

void TPartSearchPage::ShowCircuitSets(const CircuitSearch& result) {
  // The sets are stored even when there is a problem, but then only the message is shown.
  circuitSets_ = result.Sets;
  ClearSets();
  if (result.Problem) {
    Busy->SetStatus(Utf16Text(result.Message));
    return;
  }
  // An empty status makes FillSets compose one from circuitRequest_.
  FillSets(QString());
}

void TPartSearchPage::Search() {
  if (circuit_) {
    SearchCircuit();
    return;
  }
  if (!stage_) return;
  const TResponseInput& input = stage_->Input;
  // Without a last design there is no request to search for, so any run is cancelled and the table
  // is emptied.
  if (!input.LastDesign) {
    run_->Cancel();
    request_.reset();
    LabelRequest->setText(FormCaption(input.Kind, input.Form));
    Busy->SetStatus(
        QStringLiteral("「定数計算」の指定値に近い組を探します。先に定数計算を"
                       "してください。"));
    ClearSets();
    return;
  }
  const TDesignSettings& design = *input.LastDesign;
  // The request comes from the last design's settings, not from the parts now in use.
  PartSearchRequest request = PartSearchFor(input.Kind, input.Form, design.Request, design.ESeriesR,
                                            design.ESeriesC, design.ReferenceZ);
  request.Top = SpinTop->value();

  QString caption = FormCaption(input.Kind, input.Form) + QStringLiteral("  fo ") +
                    FigureText(request.Fo, QStringLiteral("Hz")) + QStringLiteral("  Q ") +
                    FigureText(request.Q, QString());
  // H is a target only in the gain form, so only that caption names it.
  if (request.Form == StageForm::Gain) {
    caption += QStringLiteral("  H ") + FigureText(request.H, QString());
  }
  LabelRequest->setText(caption);

  if (request.ESeriesR == 0 || request.ESeriesC == 0) {
    run_->Cancel();
    request_.reset();
    Busy->SetStatus(QStringLiteral("E系列が ∞ (丸めなし) のため探索しません"));
    ClearSets();
    return;
  }
  // The same request keeps its sets (after "適用", say); only the row of the main window's parts
  // changes.
  if (request_ && SameRequest(*request_, request)) {
    ShowReferenceRow();
    return;
  }
  // Only a new request clears the old sets and starts a run.
  request_ = request;
  sets_.clear();
  ClearSets();
  Busy->SetStatus(QStringLiteral("探索中…"));
  run_->Start<PartSearchResult>(
      [request](const std::atomic<bool>& stop) { return SearchPartSets(request, &stop); },
      [this](const PartSearchResult& result) { ShowSets(result); });
}

std::string TPartSearchPage::CsvText() const {
  // Sets of a request dropped (cancelled, say) are no longer shown.
  if (circuit_) {
    if (!circuitRequest_ || circuitSets_.empty()) return {};
    return CircuitPartSetsCsv(*circuit_->Circuit, circuit_->Response, circuitSets_);
  }
  if (!request_ || sets_.empty()) return {};
  return PartSetsCsv(sets_);
}

// Fills the table from whichever mode's sets are current. With no sets it only sets a message and
// leaves the table as ClearSets left it.
void TPartSearchPage::FillSets(const QString& status) {
  const bool ofCircuit = circuit_.has_value();
  const std::size_t count = ofCircuit ? circuitSets_.size() : sets_.size();
  if (count == 0) {
    Busy->SetStatus(QStringLiteral("範囲内に条件を満たす組がありません"));
    return;
  }
  if (!status.isEmpty()) {
    Busy->SetStatus(status);
  } else {
    const CircuitSearchRequest& r = *circuitRequest_;
    // A NaN bound stands for a decade either side of ReferenceZ: 10 kΩ gives 1 kΩ to 100 kΩ.
    const double rMin = std::isnan(r.RMin) ? r.ReferenceZ / 10 : r.RMin;
    const double rMax = std::isnan(r.RMax) ? r.ReferenceZ * 10 : r.RMax;
    Busy->SetStatus(QStringLiteral("E%1 / E%2、R %3〜%4、C %5〜%6 の中で誤差の小さい %7 組")
                        .arg(r.ESeriesR)
                        .arg(r.ESeriesC)
                        .arg(PartValueText(rMin, QStringLiteral("Ω")),
                             PartValueText(rMax, QStringLiteral("Ω")),
                             PartValueText(r.CMin, QStringLiteral("F")),
                             PartValueText(r.CMax, QStringLiteral("F")))
                        .arg(count));
  }
  // One row more than the sets, for the reference row. Rows are numbered 1..count, the number the
  // Apply message repeats.
  TableSets->setRowCount(static_cast<int>(count) + 1);
  for (int row = 1; row <= static_cast<int>(count); ++row) {
    const auto i = static_cast<std::size_t>(row - 1);
    FillRow(row, ofCircuit ? circuitSets_[i] : AsCircuitSet(sets_[i]));
    TableSets->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row)));
  }
  TableSets->resizeColumnsToContents();
  emit ContentChanged();
}

void TPartSearchPage::ShowSets(const PartSearchResult& result) {
  sets_ = result.Sets;
  // ClearSets runs after sets_ is set, and with request_ present it fills row 0 again.
  ClearSets();
  if (result.Problem) {
    Busy->SetStatus(ProblemText(*result.Problem));
    return;
  }
  if (sets_.empty()) {
    Busy->SetStatus(QStringLiteral("範囲内に条件を満たす組がありません"));
    return;
  }
  // In stage mode the R range is always a decade either side of ReferenceZ.
  const PartSearchRequest& r = *request_;
  FillSets(QStringLiteral("E%1 / E%2、R %3〜%4、C %5〜%6 の中で誤差の小さい %7 組")
               .arg(r.ESeriesR)
               .arg(r.ESeriesC)
               .arg(PartValueText(r.ReferenceZ / 10, QStringLiteral("Ω")),
                    PartValueText(r.ReferenceZ * 10, QStringLiteral("Ω")),
                    PartValueText(r.CMin, QStringLiteral("F")),
                    PartValueText(r.CMax, QStringLiteral("F")))
               .arg(sets_.size()));
}

// Writes every column, hidden ones included, so each item looked up below exists.
void TPartSearchPage::FillRow(int row, const CircuitPartSet& set) {
  const StageParts& p = set.Parts;
  const QString ohm = QStringLiteral("Ω");
  const QString farad = QStringLiteral("F");
  SetCell(TableSets, row, ColumnR1, PartValueText(p.R1, ohm));
  SetCell(TableSets, row, ColumnR2, PartValueText(p.R2, ohm));
  SetCell(TableSets, row, ColumnR3, PartValueText(p.R3, ohm));
  SetCell(TableSets, row, ColumnR4, PartValueText(p.R4, ohm));
  SetCell(TableSets, row, ColumnC1, PartValueText(p.C1, farad));
  SetCell(TableSets, row, ColumnC2, PartValueText(p.C2, farad));
  SetCell(TableSets, row, ColumnC3, PartValueText(p.C3, farad));
  SetCell(TableSets, row, ColumnFo, FigureText(set.Result.Fo, QStringLiteral("Hz")));
  SetCell(TableSets, row, ColumnQ, FigureText(set.Result.Q, QString()));
  SetCell(TableSets, row, ColumnH, FigureText(set.Result.H, QString()));
  SetCell(TableSets, row, ColumnFoError, SignedPercentText(set.FoError));
  SetCell(TableSets, row, ColumnQError, SignedPercentText(set.QError));
  SetCell(TableSets, row, ColumnHError, SignedPercentText(set.HError));
  // The error that ranks the set stands out.
  const double errors[] = {set.FoError, set.QError, set.HError};
  const int columns[] = {ColumnFoError, ColumnQError, ColumnHError};
  for (std::size_t i = 0; i < std::size(errors); ++i) {
    if (std::isfinite(set.Error) && std::fabs(errors[i]) == set.Error) {
      QTableWidgetItem* item = TableSets->item(row, columns[i]);
      QFont bold = TableSets->font();
      bold.setBold(true);
      item->setFont(bold);
      break;
    }
  }
  for (int column = 0; column < ColumnCount; ++column) {
    TableSets->item(row, column)
        ->setToolTip(QStringLiteral("最大の誤差 ") + PercentText(set.Error));
  }
}

void TPartSearchPage::ShowReferenceRow() {
  // Row 0 rates the parts in use against the last request with the same measure as the found sets,
  // so the two can be compared.
  if (circuit_ && circuitRequest_) {
    FillRow(kReferenceRow,
            circuit_->Circuit->RateParts(circuit_->Response, *circuitRequest_, circuit_->Parts));
    auto* header = new QTableWidgetItem(QStringLiteral("現在"));
    header->setToolTip(QStringLiteral("選んだ段の部品"));
    TableSets->setVerticalHeaderItem(kReferenceRow, header);
    TableSets->resizeColumnsToContents();
    return;
  }
  // Without a request there is nothing to rate against, and row 0 stays empty.
  if (!stage_ || !request_) return;
  const CircuitPartSet reference = AsCircuitSet(RatePartSet(*request_, stage_->Input.Parts));
  FillRow(kReferenceRow, reference);
  // The design's own rounding of each part, or the parts the main window holds after an
  // analysis (of an applied set, say).
  auto* header =
      new QTableWidgetItem(stage_->Input.Request ? QStringLiteral("設計") : QStringLiteral("現在"));
  header->setToolTip(stage_->Input.Request ? QStringLiteral("定数計算で部品ごとに丸めた値")
                     : home_ == TPartsHome::CascadeStage ? QStringLiteral("選んだ段の部品")
                                                         : QStringLiteral("主画面の部品"));
  TableSets->setVerticalHeaderItem(kReferenceRow, header);
  TableSets->resizeColumnsToContents();
}

void TPartSearchPage::ClearSets() {
  // The selection is cleared first, so the Apply button below sees nothing selected.
  TableSets->clearSelection();
  TableSets->setRowCount(1);
  for (int column = 0; column < ColumnCount; ++column) SetCell(TableSets, 0, column, QString());
  TableSets->setVerticalHeaderItem(kReferenceRow, new QTableWidgetItem(QString()));
  if (circuit_) {
    // The circuit's own parts, and its gain, which is a target of its own.
    StageParts has;
    for (const CircuitPart& part : circuit_->Circuit->Parts(circuit_->Response)) {
      has.*part.Value = 1;
    }
    TableSets->setColumnHidden(ColumnR3, std::isnan(has.R3));
    TableSets->setColumnHidden(ColumnR4, std::isnan(has.R4));
    TableSets->setColumnHidden(ColumnC3, std::isnan(has.C3));
    TableSets->setColumnHidden(ColumnH, false);
    TableSets->setColumnHidden(ColumnHError, false);
    if (circuitRequest_) ShowReferenceRow();
    UpdateApplyButton();
    emit ContentChanged();
    return;
  }
  // The form comes from the last request, else from the stage input, else the follower form.
  const StageForm form = request_ ? request_->Form
                         : stage_ ? stage_->Input.Form
                                  : StageForm::Follower;
  const bool gainResistors = HasGainResistors(form);
  TableSets->setColumnHidden(ColumnR3, !gainResistors);
  TableSets->setColumnHidden(ColumnR4, !gainResistors);
  TableSets->setColumnHidden(ColumnC3, true);
  TableSets->setColumnHidden(ColumnH, !gainResistors);
  // Only the gain form has an H of its own to meet.
  TableSets->setColumnHidden(ColumnHError, form != StageForm::Gain);
  if (request_) ShowReferenceRow();
  UpdateApplyButton();
  emit ContentChanged();
}

// Enabled only on a found-set row, never row 0 or a row past the sets, while a request stands and
// no search is running.
void TPartSearchPage::UpdateApplyButton() {
  const QList<QTableWidgetSelectionRange> ranges = TableSets->selectedRanges();
  const int row = ranges.isEmpty() ? -1 : ranges.front().topRow();
  const bool searched = circuit_ ? circuitRequest_.has_value() : request_.has_value();
  const std::size_t count = circuit_ ? circuitSets_.size() : sets_.size();
  ButtonApply->setEnabled(row > kReferenceRow && row <= static_cast<int>(count) && searched &&
                          !run_->Running());
}

void TPartSearchPage::ApplySelected() {
  const QList<QTableWidgetSelectionRange> ranges = TableSets->selectedRanges();
  if (ranges.isEmpty()) return;
  const int row = ranges.front().topRow();
  const bool ofStage = home_ == TPartsHome::CascadeStage;
  bool applied = false;
  // Checked again, since the selection or state can differ from when the button was enabled.
  if (circuit_) {
    if (!circuitRequest_ || !applyCircuit_) return;
    if (row <= kReferenceRow || row > static_cast<int>(circuitSets_.size())) return;
    // A copy, so the set stays valid even if the callback leads the page to clear its sets.
    const CircuitPartSet set = circuitSets_[static_cast<std::size_t>(row - 1)];
    applied = applyCircuit_(*circuitRequest_, set.Parts);
  } else {
    if (!request_ || !apply_) return;
    if (row <= kReferenceRow || row > static_cast<int>(sets_.size())) return;
    const PartSet set = sets_[static_cast<std::size_t>(row - 1)];
    applied = apply_(*request_, set.Parts);
  }
  // A failed apply on the main window leaves the status as it was.
  if (applied) {
    Busy->SetStatus((ofStage ? QStringLiteral("%1 番の組を選んだ段に適用しました")
                             : QStringLiteral("%1 番の組を主画面に適用しました"))
                        .arg(row));
  } else if (ofStage) {
    // The stage is no longer the one the sets were searched for.
    Busy->SetStatus(QStringLiteral("段が変わったため適用できません"));
  }
}

// Does nothing unless a search is running. Dropping the requests keeps a half-finished search from
// counting as done, and the flag tells ResumeRun to search again.
void TPartSearchPage::StopRun() {
  if (!run_->Running()) return;
  run_->Cancel();
  request_.reset();
  circuitRequest_.reset();
  stoppedOnClose_ = true;
  Busy->SetStatus(QStringLiteral("探索を中止しました (ウィンドウを閉じたため)"));
}

// Searches again only after StopRun stopped a run. Because the requests were cleared, Search
// starts a fresh run instead of matching the old one.
void TPartSearchPage::ResumeRun() {
  if (!stoppedOnClose_) return;
  stoppedOnClose_ = false;
  Search();
}
