/*
 * Runs the spread tab: it reads the R and C tolerances, the sample count and the seed from four
 * entries, builds a ToleranceRequest from them and from the stage's parts and op-amp, and works
 * out the Monte Carlo spread and the gain band on a TBackgroundRun. Calculate checks the entries
 * and skips a run when the request equals the one in request_, unless forced; otherwise it clears
 * the figures and starts a run. ShowOutcome fills the table, both histograms, the status and the
 * note, then emits BandChanged. request_ holds the request shown or running, and outcome_ holds
 * the finished result. StopRun and ResumeRun work as a pair through stoppedOnClose_.
 */
#include "ui/response/spread_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "engine/numeric/eng_value.h"
#include "engine/numeric/histogram.h"
#include "engine/response/stage_response.h"
#include "engine/tolerance/spread_inputs.h"
#include "engine/tolerance/tolerance_text.h"
#include "ui/response/aids_csv.h"
#include "ui/response/background_run.h"
#include "ui/response/busy_row.h"
#include "ui/response/figures_table.h"
#include "ui/response/histogram_chart.h"

namespace {

// The number of bins each histogram of fo and Q is split into.
constexpr std::int32_t kHistogramBins = 40;

// Builds one narrow entry with its object name and tooltip; the four entries differ only in these.
QLineEdit* MakeEntry(const char* name, const QString& text, const QString& hint) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QLatin1String(name));
  edit->setToolTip(hint);
  edit->setMaximumWidth(90);
  return edit;
}

// Read-only, right-aligned cell: with only ItemIsEnabled set, it can be neither selected nor
// edited.
void SetCell(QTableWidget* table, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(Qt::ItemIsEnabled);
  table->setItem(row, column, item);
}

// The statistical rows come from the sample figures f, and the two worst-case rows from the
// separate range worst; Q and H pass an empty unit.
void FillColumn(QTableWidget* table, int column, const SpreadFigures& f, const ValueRange& worst,
                const QString& unit) {
  using Row = TSpreadPage::Row;
  SetCell(table, Row::RowMean, column, FigureText(f.Mean, unit));
  SetCell(table, Row::RowStdDev, column, FigureText(f.StdDev, unit));
  SetCell(table, Row::RowMin, column, FigureText(f.Min, unit));
  SetCell(table, Row::RowMax, column, FigureText(f.Max, unit));
  SetCell(table, Row::RowLow, column, FigureText(f.Low, unit));
  SetCell(table, Row::RowHigh, column, FigureText(f.High, unit));
  SetCell(table, Row::RowWorstMin, column, FigureText(worst.Min, unit));
  SetCell(table, Row::RowWorstMax, column, FigureText(worst.Max, unit));
}

// Picks one figure from each sample through the member pointer, in sample order; for example,
// &TransferParameters::Fo gives every sample's fo.
std::vector<double> FigureValues(const std::vector<TransferParameters>& values,
                                 double TransferParameters::*figure) {
  std::vector<double> column;
  column.reserve(values.size());
  for (const TransferParameters& v : values) column.push_back(v.*figure);
  return column;
}

// A tolerance as a percentage with no more digits than it needs ("1%", "0.5%", "50%").
QString TolerancePercentText(double fraction) {
  // With 'g' and 6 significant digits, trailing zeros drop: 0.005 becomes 0.5, shown as "0.5%",
  // and 0.01 becomes "1%".
  return QString::number(fraction * 100, 'g', 6) + QLatin1Char('%');
}

// Parts are compared so that two NaNs count as equal; a plain == is false for NaN, so a part
// holding NaN would otherwise make every request look new. GBW and open-loop gain are compared
// only for a non-ideal op-amp, so two ideal op-amps match whatever those fields hold.
bool SameRequest(const ToleranceRequest& a, const ToleranceRequest& b) {
  const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return a.Kind == b.Kind && a.Form == b.Form && same(a.Parts.R1, b.Parts.R1) &&
         same(a.Parts.R2, b.Parts.R2) && same(a.Parts.R3, b.Parts.R3) &&
         same(a.Parts.R4, b.Parts.R4) && same(a.Parts.C1, b.Parts.C1) &&
         same(a.Parts.C2, b.Parts.C2) && a.RTolerance == b.RTolerance &&
         a.CTolerance == b.CTolerance && a.Samples == b.Samples && a.Seed == b.Seed &&
         a.OpAmp.IsIdeal() == b.OpAmp.IsIdeal() &&
         (a.OpAmp.IsIdeal() ||
          (a.OpAmp.GbwHz == b.OpAmp.GbwHz && a.OpAmp.OpenLoopGain == b.OpAmp.OpenLoopGain));
}

}  // namespace

TSpreadPage::TSpreadPage(QWidget* parent) : TResponsePage(parent) {
  setObjectName(QStringLiteral("PageSpread"));
  // The run is a child of the page; the busy row below is built on it.
  run_ = new TBackgroundRun(this);
  run_->setObjectName(QStringLiteral("RunSpread"));

  EditRTolerance = MakeEntry("EditRTolerance", QStringLiteral("1%"),
                             QStringLiteral("抵抗の許容差 (1% または 0.01)"));
  EditCTolerance = MakeEntry("EditCTolerance", QStringLiteral("5%"),
                             QStringLiteral("コンデンサの許容差 (5% または 0.05)"));
  EditSamples = MakeEntry("EditSamples", QString::number(kDefaultSpreadSamples),
                          QStringLiteral("モンテカルロの試行数 (1〜1000000)"));
  EditSeed = MakeEntry("EditSeed", QString::number(kDefaultSpreadSeed),
                       QStringLiteral("乱数の種: 同じ種で同じ結果になります"));
  ButtonRun = new QPushButton(QStringLiteral("計算"));
  ButtonRun->setObjectName(QStringLiteral("ButtonRun"));
  ButtonRun->setToolTip(QStringLiteral("入力した許容差でばらつきを計算します"));
  ButtonRun->setAutoDefault(false);
  auto* entries = new QGridLayout;
  entries->addWidget(new QLabel(QStringLiteral("抵抗の許容差")), 0, 0);
  entries->addWidget(EditRTolerance, 0, 1);
  entries->addWidget(new QLabel(QStringLiteral("コンデンサの許容差")), 0, 2);
  entries->addWidget(EditCTolerance, 0, 3);
  entries->addWidget(new QLabel(QStringLiteral("試行数")), 1, 0);
  entries->addWidget(EditSamples, 1, 1);
  entries->addWidget(new QLabel(QStringLiteral("乱数の種")), 1, 2);
  entries->addWidget(EditSeed, 1, 3);
  entries->addWidget(ButtonRun, 1, 4);
  CheckSaveSamples = new QCheckBox(QStringLiteral("CSV に試行ごとの値も保存"));
  CheckSaveSamples->setObjectName(QStringLiteral("CheckSaveSamples"));
  CheckSaveSamples->setToolTip(
      QStringLiteral("「CSV保存」で表の後に各試行の fo, Q, H も書き出します"));
  entries->addWidget(CheckSaveSamples, 0, 4, 1, 2);
  entries->setColumnStretch(5, 1);

  Busy = new TBusyRow(run_);

  ChartFo = new THistogramChart(QStringLiteral("fo [Hz]"));
  ChartFo->setObjectName(QStringLiteral("ChartSpreadFo"));
  ChartQ = new THistogramChart(QStringLiteral("Q"));
  ChartQ->setObjectName(QStringLiteral("ChartSpreadQ"));
  auto* charts = new QHBoxLayout;
  charts->addWidget(ChartFo);
  charts->addWidget(ChartQ);

  TableSpread = new QTableWidget(RowCount, ColumnCount);
  TableSpread->setObjectName(QStringLiteral("TableSpread"));
  TableSpread->setHorizontalHeaderLabels(
      {QStringLiteral("fo"), QStringLiteral("Q"), QStringLiteral("H")});
  TableSpread->setVerticalHeaderLabels(
      {QStringLiteral("平均"), QStringLiteral("標準偏差"), QStringLiteral("最小"),
       QStringLiteral("最大"), QStringLiteral("0.5% 点"), QStringLiteral("99.5% 点"),
       QStringLiteral("最悪値 下限"), QStringLiteral("最悪値 上限")});
  TableSpread->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  TableSpread->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TableSpread->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  TableSpread->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableSpread->setSelectionMode(QAbstractItemView::NoSelection);
  TableSpread->setFocusPolicy(Qt::NoFocus);
  TableSpread->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TableSpread->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height covers the header, the frame on both sides and every row's size hint, so all eight
  // rows show with the scroll bars off.
  int height = TableSpread->horizontalHeader()->sizeHint().height() + 2 * TableSpread->frameWidth();
  for (int row = 0; row < RowCount; ++row)
    height += TableSpread->verticalHeader()->sectionSizeHint(row);
  TableSpread->setFixedHeight(height);
  LabelNote = new QLabel;
  LabelNote->setObjectName(QStringLiteral("LabelSpreadNote"));
  LabelNote->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(entries);
  layout->addWidget(Busy);
  layout->addLayout(charts, 1);
  layout->addWidget(TableSpread);
  layout->addWidget(LabelNote);

  // Finishing an edit recalculates without forcing, so leaving an entry unchanged does not start a
  // new run; the button forces one.
  for (QLineEdit* edit : {EditRTolerance, EditCTolerance, EditSamples, EditSeed}) {
    connect(edit, &QLineEdit::editingFinished, this, [this] { Calculate(false); });
  }
  connect(ButtonRun, &QPushButton::clicked, this, [this] { Calculate(true); });
  // Dropping request_ makes the next unforced Calculate run again, instead of skipping a request
  // that matches the cancelled one.
  connect(Busy, &TBusyRow::Cancelled, this, [this] {
    request_.reset();
    Busy->SetStatus(QStringLiteral("計算を中止しました (「計算」でやり直します)"));
  });
  ClearFigures();
}

// For example, a low-pass stage gives "lpf_spread"; with no stage the stem is "spread".
QString TSpreadPage::FileStem() const {
  if (!stage_) return QStringLiteral("spread");
  return (stage_->Input.Kind == FilterKind::LowPass ? QStringLiteral("lpf")
                                                    : QStringLiteral("hpf")) +
         QStringLiteral("_spread");
}

// Empty under the same condition under which HasCsv is false: no finished outcome, or one with a
// problem.
std::string TSpreadPage::CsvText() const {
  if (!outcome_ || outcome_->Spread.Problem) return {};
  return SpreadCsv(outcome_->Spread, CheckSaveSamples->isChecked());
}

// Whether this reruns depends on Calculate: a stage with the same request keeps its figures and
// only re-sends the band.
void TSpreadPage::ShowStage(const TResponseStage& stage) {
  stage_ = stage;
  Calculate(false);
}

// Resets the stage, the request and the outcome, so the next ShowStage always starts a new run.
void TSpreadPage::ShowNothing() {
  stage_.reset();
  run_->Cancel();
  request_.reset();
  outcome_.reset();
  Busy->SetStatus(QString());
  ClearFigures();
}

void TSpreadPage::Calculate(bool force) {
  if (!stage_) return;
  ToleranceRequest request;
  request.Kind = stage_->Input.Kind;
  request.Form = stage_->Input.Form;
  request.Parts = stage_->Input.Parts;
  request.OpAmp = stage_->OpAmp;
  // ParseTolerance signals bad text with NaN, and the sample and seed parsers signal it with an
  // empty optional; the checks below rely on this.
  request.RTolerance = ParseTolerance(EditRTolerance->text().toStdU16String());
  request.CTolerance = ParseTolerance(EditCTolerance->text().toStdU16String());
  const std::optional<std::int32_t> samples =
      ParseSpreadSamples(EditSamples->text().toStdU16String());
  const std::optional<std::uint64_t> seed = ParseSpreadSeed(EditSeed->text().toStdU16String());
  QString problem;
  // Only the first bad entry is reported, in the order R tolerance, C tolerance, samples, seed.
  if (std::isnan(request.RTolerance)) {
    problem = QStringLiteral("抵抗の許容差は 0 以上 1 未満の値か 1% の形で入力してください");
  } else if (std::isnan(request.CTolerance)) {
    problem = QStringLiteral("コンデンサの許容差は 0 以上 1 未満の値か 5% の形で入力してください");
  } else if (!samples) {
    problem = QStringLiteral("試行数は 1 から 1000000 までの整数で入力してください");
  } else if (!seed) {
    problem = QStringLiteral("乱数の種は 0 以上の整数で入力してください");
  }
  // On a bad entry, any run is stopped and everything shown is cleared; the empty band makes the
  // gain chart drop its old band.
  if (!problem.isEmpty()) {
    run_->Cancel();
    request_.reset();
    outcome_.reset();
    Busy->SetStatus(problem);
    ClearFigures();
    emit BandChanged({});
    return;
  }
  request.Samples = *samples;
  request.Seed = *seed;
  // An unchanged request keeps the figures already shown, or leaves the matching run going.
  if (!force && request_ && SameRequest(*request_, request)) {
    // The same figures stand; the gain chart, drawn anew for the stage, gets its band back.
    if (outcome_) emit BandChanged(outcome_->Band);
    return;
  }
  // request_ is set before the run starts, so Request() reports the running request; resetting
  // outcome_ makes HasCsv false while the run lasts.
  request_ = request;
  outcome_.reset();
  ClearFigures();
  emit BandChanged({});
  Busy->SetStatus(QStringLiteral("計算中…"));
  // The band covers the gain chart's whole sweep; a zoom shows a part of it.
  const std::vector<double> frequencies = DefaultSweepFrequencies(stage_->Result);
  run_->Start<TOutcome>(
      [request, frequencies](const std::atomic<bool>& stop) {
        TOutcome outcome;
        outcome.Spread = CalcToleranceSpread(request, &stop);
        // The band is computed only when the spread has no problem, was not stopped, and the stop
        // flag is still clear.
        if (!outcome.Spread.Problem && !outcome.Spread.Stopped && !stop) {
          outcome.Band = CalcGainBand(request, frequencies, &stop);
        }
        return outcome;
      },
      [this](const TOutcome& outcome) { ShowOutcome(outcome); });
}

void TSpreadPage::ShowOutcome(const TOutcome& outcome) {
  // Kept even when the spread has a problem; HasCsv and CsvText check Problem, so nothing is saved
  // in that case.
  outcome_ = outcome;
  const ToleranceSpread& s = outcome.Spread;
  if (s.Problem) {
    Busy->SetStatus(QStringLiteral("この部品ではばらつきを計算できません"));
    ClearFigures();
    return;
  }
  FillColumn(TableSpread, ColumnFo, s.Fo, s.Worst.Fo, QStringLiteral("Hz"));
  FillColumn(TableSpread, ColumnQ, s.Q, s.Worst.Q, QString());
  FillColumn(TableSpread, ColumnH, s.H, s.Worst.H, QString());
  ChartFo->ShowHistogram(
      CalcHistogram(FigureValues(s.Values, &TransferParameters::Fo), kHistogramBins), s.Nominal.Fo);
  ChartQ->ShowHistogram(
      CalcHistogram(FigureValues(s.Values, &TransferParameters::Q), kHistogramBins), s.Nominal.Q);

  const ToleranceRequest& r = *request_;
  // The tolerances as read, so that a ratio typed without % shows what it was taken for.
  QString status = QStringLiteral("許容差 R %1、C %2、試行 %3 回、乱数の種 %4")
                       .arg(TolerancePercentText(r.RTolerance), TolerancePercentText(r.CTolerance))
                       .arg(s.Samples)
                       .arg(s.Seed);
  // The count of samples left out is added only when at least one was excluded.
  if (s.InvalidSamples > 0) {
    status += QStringLiteral(" (不安定などで除いた試行 %1 回)").arg(s.InvalidSamples);
  }
  Busy->SetStatus(status);
  // The note begins with the op-amp the samples used: ideal, or single-pole with the given GBW.
  QString note = r.OpAmp.IsIdeal()
                     ? QStringLiteral("理想オペアンプ。")
                     : QStringLiteral("GBW ") + FigureText(r.OpAmp.GbwHz, QStringLiteral("Hz")) +
                           QStringLiteral(" の単極オペアンプ。");
  note += QStringLiteral("最悪値は許容差の範囲の全ての角 (と Q の極大点) から求めた値");
  // When the worst case is not proven from the corners, the note says it also includes the sample
  // range.
  if (!s.Worst.Proven) note += QStringLiteral("で、試行の範囲も含めたもの");
  note += QStringLiteral("。破線は公称値、ゲインのグラフの帯は試行の範囲です。");
  if (s.Worst.Unstable) note += QStringLiteral("\n許容差の範囲で発振するおそれがあります。");
  LabelNote->setText(note);
  emit BandChanged(outcome.Band);
  emit ContentChanged();
}

// Clears only the table, the charts and the note; the status row, request_ and outcome_ are left
// to the callers.
void TSpreadPage::ClearFigures() {
  for (int row = 0; row < RowCount; ++row) {
    for (int column = 0; column < ColumnCount; ++column)
      SetCell(TableSpread, row, column, QString());
  }
  ChartFo->ShowNothing();
  ChartQ->ShowNothing();
  LabelNote->clear();
  emit ContentChanged();
}

// Acts only while a run is going. Dropping request_ makes ResumeRun's unforced Calculate start
// again instead of matching the stopped request.
void TSpreadPage::StopRun() {
  if (!run_->Running()) return;
  run_->Cancel();
  request_.reset();
  stoppedOnClose_ = true;
  Busy->SetStatus(QStringLiteral("計算を中止しました (ウィンドウを閉じたため)"));
}

// Resumes only after StopRun actually stopped a run; the flag is cleared first, so a second call
// does nothing.
void TSpreadPage::ResumeRun() {
  if (!stoppedOnClose_) return;
  stoppedOnClose_ = false;
  Calculate(false);
}
