/*
 * Builds two pages that sit beside the cascade curves. The first runs a Monte Carlo spread of the
 * parts off the window's thread and shows the yield, the spread figures and a histogram of the -3
 * dB frequency. The second shows the op-amp GBW that the whole design needs. The window drives
 * both pages through ShowCascade when a design arrives and ShowNothing when there is none. On the
 * spread page those two calls store or drop the design and cancel any run. Calculate then checks
 * the entries and starts a TBackgroundRun, whose result comes back through ShowSpread. The GBW
 * page works out its text at once and keeps only the file stem.
 */
#include "ui/response/cascade/cascade_aid_pages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/filter/cascade_gbw.h"
#include "engine/numeric/eng_value.h"
#include "engine/numeric/histogram.h"
#include "engine/tolerance/spread_inputs.h"
#include "engine/tolerance/tolerance_text.h"
#include "ui/response/background_run.h"
#include "ui/response/busy_row.h"
#include "ui/response/cascade/cascade_curves.h"
#include "ui/response/figures_table.h"
#include "ui/response/histogram_chart.h"

namespace {

// CalcHistogram splits the finite cutoffs of a run into this many bins.
constexpr std::int32_t kHistogramBins = 40;

// The entry has no parent yet. The grid layout that receives it makes the page its parent.
QLineEdit* MakeEntry(const char* name, const QString& text, const QString& hint) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QLatin1String(name));
  edit->setToolTip(hint);
  return edit;
}

// Puts all four figures on one line with the same unit, as "caption: 平均 m  σ s  最小 a  最大 b". Each
// figure is formatted by FigureText.
QString SpreadLine(const QString& caption, const SpreadFigures& f, const QString& unit) {
  return caption + QStringLiteral(": 平均 ") + FigureText(f.Mean, unit) + QStringLiteral("  σ ") +
         FigureText(f.StdDev, unit) + QStringLiteral("  最小 ") + FigureText(f.Min, unit) +
         QStringLiteral("  最大 ") + FigureText(f.Max, unit);
}

// The stage is a zero-based index, so stage 2 reads "(段 3 で決まります)". A negative stage adds no note.
QString GbwLine(const QString& caption, double gbw, int stage) {
  QString line = caption + FigureText(gbw, QStringLiteral("Hz"));
  if (stage >= 0) line += QStringLiteral("  (段 %1 で決まります)").arg(stage + 1);
  return line;
}

}  // namespace

// The entries start at 1 %, 5 %, 1000 samples, seed 1 and a 0.5 dB margin. The busy row is tied to
// run_, so its bar and its 中止 button follow the run's BusyChanged signal.
TCascadeSpreadPage::TCascadeSpreadPage(QWidget* parent) : TResponsePage(parent) {
  EditRTolerance =
      MakeEntry("EditRTolerance", QStringLiteral("1%"), QStringLiteral("抵抗の許容差"));
  EditCTolerance =
      MakeEntry("EditCTolerance", QStringLiteral("5%"), QStringLiteral("コンデンサの許容差"));
  EditSamples = MakeEntry("EditSamples", QStringLiteral("1000"), QStringLiteral("試行数"));
  EditSeed = MakeEntry("EditSeed", QStringLiteral("1"), QStringLiteral("乱数の種"));
  EditMargin = MakeEntry("EditMargin", QStringLiteral("0.5"),
                         QStringLiteral("通過域の利得がリップルの外に出てよい幅 [dB]。"
                                        "この範囲内で、fs の減衰量も満たせば合格"));
  ButtonRun = new QPushButton(QStringLiteral("計算"));
  ButtonRun->setObjectName(QStringLiteral("ButtonRunSpread"));
  ButtonRun->setAutoDefault(false);
  // The run is a child of the page, so it is destroyed with the page.
  run_ = new TBackgroundRun(this);
  run_->setObjectName(QStringLiteral("RunSpread"));
  Busy = new TBusyRow(run_);
  Busy->setObjectName(QStringLiteral("BusySpread"));
  LabelFigures = new QLabel;
  LabelFigures->setObjectName(QStringLiteral("LabelSpreadFigures"));
  LabelFigures->setWordWrap(true);
  Histogram = new THistogramChart(QStringLiteral("-3dB 周波数 [Hz]"));
  Histogram->setObjectName(QStringLiteral("ChartCutoffHistogram"));

  auto* entries = new QGridLayout;
  entries->addWidget(new QLabel(QStringLiteral("R 許容差")), 0, 0);
  entries->addWidget(EditRTolerance, 0, 1);
  entries->addWidget(new QLabel(QStringLiteral("C 許容差")), 0, 2);
  entries->addWidget(EditCTolerance, 0, 3);
  entries->addWidget(new QLabel(QStringLiteral("通過域の余裕 [dB]")), 0, 4);
  entries->addWidget(EditMargin, 0, 5);
  entries->addWidget(new QLabel(QStringLiteral("試行数")), 1, 0);
  entries->addWidget(EditSamples, 1, 1);
  entries->addWidget(new QLabel(QStringLiteral("乱数の種")), 1, 2);
  entries->addWidget(EditSeed, 1, 3);
  entries->addWidget(ButtonRun, 1, 5);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(entries);
  layout->addWidget(Busy);
  layout->addWidget(LabelFigures);
  layout->addWidget(Histogram, 1);

  // The busy row has already cancelled the run by the time Cancelled arrives. The page only
  // changes the status text.
  connect(ButtonRun, &QPushButton::clicked, this, [this] { Calculate(); });
  connect(Busy, &TBusyRow::Cancelled, this,
          [this] { Busy->SetStatus(QStringLiteral("中止しました")); });
  // Called last, so 計算 stays disabled until a design arrives.
  ShowNothing();
}

void TCascadeSpreadPage::ShowCascade(const TCascadeResult& result) {
  // Cancels any run begun for the earlier design before that design is replaced. The old figures
  // and histogram are cleared below, so nothing from the earlier design stays on screen.
  run_->Cancel();
  result_ = result;
  ButtonRun->setEnabled(true);
  Busy->SetStatus(QStringLiteral("「計算」で部品のばらつきと歩留まりを求めます"));
  LabelFigures->clear();
  Histogram->ShowNothing();
}

void TCascadeSpreadPage::ShowNothing() {
  run_->Cancel();
  // With no stored design, Calculate returns at once, even though it is public and can be called
  // with the button disabled.
  result_.reset();
  ButtonRun->setEnabled(false);
  Busy->SetStatus(QString());
  LabelFigures->clear();
  Histogram->ShowNothing();
}

// Builds the request from the stored design and its settings, plus the five entries. The entries
// are checked in a fixed order, and only the first problem found is shown.
void TCascadeSpreadPage::Calculate() {
  if (!result_) return;
  CascadeSpreadRequest request;
  request.Design = result_->Design;
  request.Kind = result_->Settings.Design.Kind;
  request.FcHz = result_->Settings.Design.FcHz;
  request.OpAmp = CascadeOpAmp(result_->Settings);
  request.FsHz = result_->Settings.FsHz;
  request.AttenuationDb = result_->Settings.AttenuationDb;
  // ParseTolerance gives NaN for text it refuses, and the isnan test below turns that into the 0 %
  // to under 100 % message.
  request.RTolerance = ParseTolerance(EditRTolerance->text().toStdU16String());
  request.CTolerance = ParseTolerance(EditCTolerance->text().toStdU16String());
  // The margin test refuses NaN, negative and infinite values in one expression, because every
  // comparison with NaN is false.
  request.MarginDb = ParseEngValue(EditMargin->text().toStdU16String());
  // The sample count and the seed come back empty when the text is refused. The messages below
  // give their ranges: 1 to 1000000 samples, and a seed of 0 or more.
  const std::optional<std::int32_t> samples =
      ParseSpreadSamples(EditSamples->text().toStdU16String());
  const std::optional<std::uint64_t> seed = ParseSpreadSeed(EditSeed->text().toStdU16String());
  QString problem;
  if (std::isnan(request.RTolerance) || std::isnan(request.CTolerance)) {
    problem = QStringLiteral("許容差は 0% 以上 100% 未満で入力してください");
  } else if (!(request.MarginDb >= 0 && std::isfinite(request.MarginDb))) {
    problem = QStringLiteral("通過域の余裕は 0dB 以上で入力してください");
  } else if (!samples) {
    problem = QStringLiteral("試行数は 1 から 1000000 までの整数で入力してください");
  } else if (!seed) {
    problem = QStringLiteral("乱数の種は 0 以上の整数で入力してください");
  }
  // The old figures and histogram are cleared on both paths, so a refused entry never leaves
  // earlier figures under its message.
  LabelFigures->clear();
  Histogram->ShowNothing();
  if (!problem.isEmpty()) {
    // Also stops a run still going, so the page is left showing the problem alone.
    run_->Cancel();
    Busy->SetStatus(problem);
    return;
  }
  // These two are dereferenced only here, after the checks have proved both present.
  request.Samples = *samples;
  request.Seed = *seed;
  Busy->SetStatus(QStringLiteral("計算中…"));
  // The request is captured by value, so the worker reads its own copy and not the page's entries.
  // The stop flag lets CalcCascadeSpread end early on Cancel. The second callable hands the
  // finished spread to ShowSpread.
  run_->Start<CascadeSpread>(
      [request](const std::atomic<bool>& stop) { return CalcCascadeSpread(request, &stop); },
      [this](const CascadeSpread& spread) { ShowSpread(spread); });
}

void TCascadeSpreadPage::ShowSpread(const CascadeSpread& s) {
  // The figures and histogram were already cleared by Calculate, so only the status changes here.
  if (s.Problem) {
    Busy->SetStatus(QStringLiteral("この設計ではばらつきを計算できません"));
    return;
  }
  Busy->SetStatus(QStringLiteral("%1 回の試行").arg(s.Samples));
  QStringList lines;
  // Yield is a fraction. For example, 873 passing of 1000 gives Yield 0.873, shown as "87.3% (873
  // / 1000)".
  lines << QStringLiteral("歩留まり: ") + QString::number(s.Yield * 100, 'f', 1) +
               QStringLiteral("% (%1 / %2)").arg(s.Passing).arg(s.Samples);
  lines << SpreadLine(QStringLiteral("-3dB 周波数"), s.ThreeDbHz, QStringLiteral("Hz"));
  lines << SpreadLine(QStringLiteral("fc でのゲイン"), s.GainAtFcDb, QStringLiteral("dB"));
  // This line appears only when some samples were unstable or had no -3 dB point.
  if (s.InvalidSamples > 0) {
    lines << QStringLiteral("不安定か -3dB 点が求まらない試行: %1").arg(s.InvalidSamples);
  }
  LabelFigures->setText(lines.join(QLatin1Char('\n')));
  // Non-finite -3 dB frequencies are left out before binning. The nominal cutoff goes along with
  // the histogram.
  std::vector<double> cutoffs;
  for (const double f : s.ThreeDbs) {
    if (std::isfinite(f)) cutoffs.push_back(f);
  }
  Histogram->ShowHistogram(CalcHistogram(cutoffs, kHistogramBins), s.NominalCutoffHz);
}

void TCascadeSpreadPage::StopRun() {
  // With no run going, the status is left as it is.
  if (!run_->Running()) return;
  run_->Cancel();
  Busy->SetStatus(QStringLiteral("計算を中止しました (ウィンドウを閉じたため)"));
}

QString TCascadeSpreadPage::FileStem() const {
  // For example, a low-pass design gives "cascade_lpf_spread". Without a design the stem is
  // "cascade_spread".
  return result_ ? CascadeFileStem(*result_) + QStringLiteral("_spread")
                 : QStringLiteral("cascade_spread");
}

// ---------------------------------------------------------------------------------------------

TCascadeGbwPage::TCascadeGbwPage(QWidget* parent) : TResponsePage(parent) {
  // The single label has stretch 1 and top-left alignment, so its text sits at the top of the
  // page.
  LabelNeeded = new QLabel;
  LabelNeeded->setObjectName(QStringLiteral("LabelNeededGbw"));
  LabelNeeded->setWordWrap(true);
  LabelNeeded->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelNeeded, 1);
}

void TCascadeGbwPage::ShowCascade(const TCascadeResult& result) {
  // Only the stem is kept; FileStem needs nothing else from the result.
  stem_ = CascadeFileStem(result);
  // Computed at once, on the window's thread, from the kind, the stages and fc.
  const CascadeNeededGbw needed = CalcCascadeNeededGbw(
      result.Settings.Design.Kind, result.Design.Stages, result.Settings.Design.FcHz);
  QString text =
      QStringLiteral("全段に同じオペアンプを使うとき、各段の fo と Q が\n") +
      GbwLine(QStringLiteral("1% 以内に収まる GBW: "), needed.Gbw1Percent,
              needed.Limiting1Percent) +
      QStringLiteral("\n") +
      GbwLine(QStringLiteral("5% 以内に収まる GBW: "), needed.Gbw5Percent, needed.Limiting5Percent);
  // Only an odd order has a first-order stage to leave out.
  const std::vector<CascadeStage>& stages = result.Design.Stages;
  // Finds the first first-order stage and reports its position counted from one. For example,
  // index 0 is shown as "段 1".
  const auto first = std::find_if(stages.begin(), stages.end(),
                                  [](const CascadeStage& stage) { return stage.Order == 1; });
  if (first != stages.end()) {
    text +=
        QStringLiteral("\n\n(1次の段 (段 %1) は RC がオペアンプの前にあるため GBW を求めません)")
            .arg(first - stages.begin() + 1);
  }
  LabelNeeded->setText(text);
}

void TCascadeGbwPage::ShowNothing() {
  // An empty stem makes FileStem fall back to "cascade_gbw".
  stem_.clear();
  LabelNeeded->clear();
}

QString TCascadeGbwPage::FileStem() const {
  // For example, a high-pass design gives "cascade_hpf_gbw".
  return stem_.isEmpty() ? QStringLiteral("cascade_gbw") : stem_ + QStringLiteral("_gbw");
}
