// The cascade window driven as the user drives it: each way in, a design of each response with
// its stage table and figures against the engine, the entries the design refuses, the curves of
// each stage, copy and print, the saves with a failing one, and cancelling a long run. The window
// comes from the response module, as in the program; the test reaches its controls by their
// object names.

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/aids/part_search.h"
#include "engine/files/cascade_json.h"
#include "engine/filter/cascade_design.h"
#include "engine/filter/cascade_figures.h"
#include "engine/filter/cascade_gbw.h"
#include "engine/filter/cascade_netlist.h"
#include "engine/filter/cascade_problem_text.h"
#include "engine/filter/cascade_settings.h"
#include "engine/filter/cascade_spread.h"
#include "engine/filter/cascade_step.h"
#include "engine/filter/cascade_transfer.h"
#include "engine/filter/minimum_order.h"
#include "engine/numeric/eng_value.h"
#include "engine/numeric/figure_text.h"
#include "engine/numeric/number_text.h"
#include "engine/response/response_csv.h"
#include "engine/response/stage_response.h"
#include "tests/support/chart_test_support.h"
#include "tests/support/window_test_support.h"
#include "ui/main/print_text.h"
#include "ui/main/response_window_host.h"

namespace {

// Columns of the stage table and rows of the figures table.
enum { ColumnStage, ColumnForm, ColumnTargetFo, ColumnTargetQ, ColumnTargetH, ColumnR1 };
enum { ColumnR3 = 7, ColumnR4 = 8, ColumnC3 = 11, ColumnResultFo = 12 };
enum { ColumnFoError = 15, ColumnQError = 16 };
enum { RowOrder, RowGain, RowCutoff, RowRipple, RowAttenuation };

QWidget* Cascade() { return CascadeWindowWidget(); }

template <typename T>
T* Find(const char* name) {
  return Cascade() != nullptr ? Cascade()->findChild<T*>(QLatin1String(name)) : nullptr;
}

QString StageCell(int row, int column) {
  const QTableWidgetItem* cell = Find<QTableWidget>("TableStages")->item(row, column);
  return cell != nullptr ? cell->text() : QString();
}

QString Figure(int row) {
  const QTableWidgetItem* cell = Find<QTableWidget>("TableCascadeFigures")->item(row, 0);
  return cell != nullptr ? cell->text() : QString();
}

// A bound on the time a stopped calculation takes to return, ten times what it may take: the
// runs stopped would go on for seconds.
constexpr int kStoppedRunBoundMs = 1000;

QString Eng(double value, const char* unit) {
  return QString::fromStdString(EngFigureText(value, unit));
}

bool Running() {
  const auto* status = Find<QLabel>("LabelStatus");
  return status != nullptr && status->text() == QStringLiteral("計算中…");
}

// Clicks 定数計算 and waits for the design to be shown.
bool Calculate() {
  Click(Find<QPushButton>("ButtonCalc"));
  return QTest::qWaitFor([] { return !Running(); }, 20000);
}

void Type(const char* edit, const QString& text) { Find<QLineEdit>(edit)->setText(text); }

QString ReadText(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QStringList Words(const QString& text) {
  return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// A design as the window's entries ask for it and as the test asks the engine for it.
struct TDesignCase {
  const char* Name;
  FilterKind Kind;
  CascadeResponse Response;
  int Order;
  double RippleDb;
  ChebyshevCutoff Cutoff;
  const char* Fc;
  double FcHz;
};

CascadeRequest EngineRequest(const TDesignCase& c) {
  CascadeRequest r;
  r.Kind = c.Kind;
  r.Prototype.Response = c.Response;
  r.Prototype.Order = c.Order;
  if (c.Response == CascadeResponse::Chebyshev) {
    r.Prototype.RippleDb = c.RippleDb;
    r.Prototype.Cutoff = c.Cutoff;
  }
  r.FcHz = c.FcHz;
  return r;
}

void Enter(const TDesignCase& c) {
  (c.Kind == FilterKind::LowPass ? Find<QRadioButton>("RadioLpf") : Find<QRadioButton>("RadioHpf"))
      ->setChecked(true);
  Find<QComboBox>("ComboResponse")->setCurrentIndex(static_cast<int>(c.Response));
  Find<QRadioButton>("RadioOrder")->setChecked(true);
  Find<QSpinBox>("SpinOrder")->setValue(c.Order);
  Type("EditFc", QString::fromUtf8(c.Fc));
  if (c.Response == CascadeResponse::Chebyshev) {
    Type("EditRipple", QString::number(c.RippleDb));
    Find<QComboBox>("ComboCutoff")
        ->setCurrentIndex(c.Cutoff == ChebyshevCutoff::RippleEdge ? 0 : 1);
  }
}

const TDesignCase kDesigns[] = {
    {"butterworth 4 lpf", FilterKind::LowPass, CascadeResponse::Butterworth, 4, 0,
     ChebyshevCutoff::RippleEdge, "1k", 1e3},
    {"bessel 5 lpf", FilterKind::LowPass, CascadeResponse::Bessel, 5, 0,
     ChebyshevCutoff::RippleEdge, "2.2k", 2.2e3},
    {"chebyshev 6 1dB hpf, -3 dB cutoff", FilterKind::HighPass, CascadeResponse::Chebyshev, 6, 1,
     ChebyshevCutoff::ThreeDb, "500", 500},
    {"chebyshev 3 0.5dB lpf, edge", FilterKind::LowPass, CascadeResponse::Chebyshev, 3, 0.5,
     ChebyshevCutoff::RippleEdge, "10k", 10e3},
    {"linkwitz-riley 4 hpf", FilterKind::HighPass, CascadeResponse::LinkwitzRiley, 4, 0,
     ChebyshevCutoff::RippleEdge, "3k", 3e3},
};

// Filters whose stages peak far above the pass band: the 9th order of 1 dB ripple (Q 12 at the
// top), the 10th of 3 dB (Q 36, 31 dB), and one whose stages do not peak.
const TDesignCase kPeakingDesigns[] = {
    {"chebyshev 9 1dB lpf", FilterKind::LowPass, CascadeResponse::Chebyshev, 9, 1,
     ChebyshevCutoff::RippleEdge, "1k", 1e3},
    {"chebyshev 9 1dB hpf", FilterKind::HighPass, CascadeResponse::Chebyshev, 9, 1,
     ChebyshevCutoff::RippleEdge, "1k", 1e3},
    {"chebyshev 10 3dB hpf", FilterKind::HighPass, CascadeResponse::Chebyshev, 10, 3,
     ChebyshevCutoff::RippleEdge, "1k", 1e3},
    {"bessel 4 hpf", FilterKind::HighPass, CascadeResponse::Bessel, 4, 0,
     ChebyshevCutoff::RippleEdge, "1k", 1e3},
};

// A gain axis may leave out the stop band this far below the pass band (these filters' stages
// peak less than 40 dB above it, within the span of 120 dB the window shows).
constexpr double kDeepStopBandDb = 80;

// The chart's y axis covers what it draws (AxisMisfit); a gain axis the 0 dB pass band as well.
void ExpectAxisFits(const char* name) {
  const bool gain = QLatin1String(name) == QLatin1String("ChartCascadeGain");
  const QString misfit = gain ? AxisMisfit(Find<QChartView>(name)->chart(), 0, kDeepStopBandDb)
                              : AxisMisfit(Find<QChartView>(name)->chart());
  QVERIFY2(misfit.isEmpty(), qPrintable(QLatin1String(name) + QStringLiteral(": ") + misfit));
}

// What the window shows that opening a file may change: every entry, the stage and figures
// tables, the convention line and the points of every curve.
struct TWindowState {
  QStringList Texts;
  QList<QList<QPointF>> Curves;
};

TWindowState WindowState() {
  TWindowState state;
  for (const auto* edit : Cascade()->findChildren<QLineEdit*>()) {
    state.Texts << edit->objectName() + QStringLiteral("=") + edit->text();
  }
  for (const auto* list : Cascade()->findChildren<QComboBox*>()) {
    state.Texts << list->objectName() + QStringLiteral("=") + list->currentText();
  }
  for (const auto* button : Cascade()->findChildren<QAbstractButton*>()) {
    if (button->isCheckable()) {
      state.Texts << button->objectName() +
                         (button->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
  }
  for (const char* name : {"TableStages", "TableCascadeFigures"}) {
    const auto* table = Find<QTableWidget>(name);
    for (int row = 0; row < table->rowCount(); ++row) {
      for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* cell = table->item(row, column);
        state.Texts << (cell != nullptr ? cell->text() : QString());
      }
    }
  }
  state.Texts << Find<QLabel>("LabelConvention")->text();
  for (const auto* view : Cascade()->findChildren<QChartView*>()) {
    for (QAbstractSeries* series : view->chart()->series()) {
      if (const auto* curve = qobject_cast<const QXYSeries*>(series)) {
        state.Curves << curve->points();
      }
    }
  }
  return state;
}

// The x axis of a chart in its own units (log10 of hertz on a frequency axis).
const QValueAxis* AxisX(const QString& chart) {
  return qobject_cast<QValueAxis*>(
      Find<QChartView>(chart.toLatin1().constData())->chart()->axes(Qt::Horizontal).front());
}

// The points of every curve of a chart, the stages' thin ones included, in the axes' units.
QList<QList<QPointF>> ChartCurves(const QString& chart) {
  QList<QList<QPointF>> curves;
  for (QAbstractSeries* series :
       Find<QChartView>(chart.toLatin1().constData())->chart()->series()) {
    if (const auto* line = qobject_cast<const QLineSeries*>(series)) curves << line->points();
  }
  return curves;
}

QList<QPointF> ResultPoints(const QString& chart) {
  for (QAbstractSeries* series :
       Find<QChartView>(chart.toLatin1().constData())->chart()->series()) {
    if (series->name().startsWith(QStringLiteral("結果"))) {
      return qobject_cast<const QLineSeries*>(series)->points();
    }
  }
  return {};
}

bool WriteFile(const QString& name, const QByteArray& contents) {
  QFile file(name);
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A design file as the engine writes it for the settings.
QByteArray DesignFile(CascadeSettings settings) {
  const CascadeDesign design = DesignFromSettings(settings);
  return QByteArray::fromStdString(CascadeDesignFileText(settings, design));
}

// The design file changed as `change` changes its JSON.
QByteArray Changed(const QByteArray& file, const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json json = nlohmann::json::parse(file.toStdString());
  change(json);
  return QByteArray::fromStdString(json.dump());
}

#ifdef CORVANE_CLI_PROGRAM
// corvane-cli run on a file, as a script would: its exit status and its two streams.
struct TProgramRun {
  int Status = -1;
  QString Out, Err;
};

TProgramRun RunCli(const QStringList& arguments) {
  TProgramRun run;
  QProcess program;
  program.start(QStringLiteral(CORVANE_CLI_PROGRAM), arguments);
  if (program.waitForFinished(30000) && program.exitStatus() == QProcess::NormalExit) {
    run.Status = program.exitCode();
  }
  run.Out = QString::fromUtf8(program.readAllStandardOutput());
  run.Err = QString::fromUtf8(program.readAllStandardError());
  return run;
}
#endif

// A design the window does not show at opening: a Bessel high-pass of order 5 with a 1 MHz op-amp,
// E48 resistors and unrounded capacitors.
CascadeSettings OtherSettings() {
  CascadeSettings s;
  s.Design.Kind = FilterKind::HighPass;
  s.Design.Prototype.Response = CascadeResponse::Bessel;
  s.Design.Prototype.Order = 5;
  s.Design.FcHz = 2.2e3;
  s.Design.H = 2;
  s.Design.ReferenceZ = 4.7e3;
  s.Design.ESeriesR = 48;
  s.Design.ESeriesC = 0;
  s.GbwHz = 1e6;
  return s;
}

void ExpectSameStages(const std::vector<CascadeStage>& a, const std::vector<CascadeStage>& b) {
  QCOMPARE(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    QCOMPARE(a[i].Order, b[i].Order);
    QCOMPARE(a[i].Target.Fo, b[i].Target.Fo);
    QCOMPARE(a[i].Parts.R1, b[i].Parts.R1);
    QCOMPARE(a[i].Parts.R2, b[i].Parts.R2);
    QCOMPARE(a[i].Parts.C1, b[i].Parts.C1);
    QCOMPARE(a[i].Parts.C2, b[i].Parts.C2);
    QCOMPARE(a[i].Result.Fo, b[i].Result.Fo);
  }
}

}  // namespace

class TCascadeWindowTest : public TMainWindowTest {
  Q_OBJECT

 private slots:
  void cleanup() {
    SetSaveFileNameHook({});
    SetOpenFileNameHook({});
    SetPrintDialogStep({});
    TMainWindowTest::cleanup();
  }

  // The response window's button, the command line's --cascade and the launcher's action all
  // lead to the one cascade window; without --cascade no window of the module is made at start.
  void eachWayInOpensTheWindow() {
    ShowStartWindows({QStringLiteral("corvane")});
    QVERIFY(Cascade() == nullptr);
    QVERIFY(ResponseWindowWidget() == nullptr);

    ShowStartWindows({QStringLiteral("corvane"), QStringLiteral("--cascade")});
    QVERIFY(Cascade() != nullptr);
    QVERIFY(Cascade()->isVisible());
    QCOMPARE(Cascade()->windowTitle(), QStringLiteral("多段フィルタ設計"));
    QVERIFY(ResponseWindowWidget() == nullptr);
    QWidget* first = Cascade();

    Cascade()->hide();
    ShowResponseWindow();
    auto* button = ResponseWindowWidget()->findChild<QPushButton*>(QStringLiteral("ButtonCascade"));
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), QStringLiteral("多段設計…"));
    QVERIFY(button->isEnabled());  // also before the main window has a result
    Click(button);
    QCOMPARE(Cascade(), first);
    QVERIFY(Cascade()->isVisible());
    QVERIFY(Recorder->Boxes.empty());

    QSettings entry(QStringLiteral(CORVANE_DESKTOP_ENTRY), QSettings::IniFormat);
    QVERIFY(entry.value(QStringLiteral("Desktop Entry/Actions"))
                .toString()
                .contains(QStringLiteral("cascade")));
    QCOMPARE(entry.value(QStringLiteral("Desktop Action cascade/Exec")).toString(),
             QStringLiteral("corvane --cascade"));
  }

  // The ripple and the cutoff convention belong to the Chebyshev response; fs and As to the
  // order found from the stop band.
  void entriesFollowTheResponseAndTheOrderSource() {
    ShowCascadeWindow();
    auto* response = Find<QComboBox>("ComboResponse");
    for (int i = 0; i < response->count(); ++i) {
      response->setCurrentIndex(i);
      const bool chebyshev = i == static_cast<int>(CascadeResponse::Chebyshev);
      QCOMPARE(Find<QLineEdit>("EditRipple")->isEnabled(), chebyshev);
      QCOMPARE(Find<QComboBox>("ComboCutoff")->isEnabled(), chebyshev);
    }
    Find<QRadioButton>("RadioStopBand")->setChecked(true);
    QVERIFY(Find<QLineEdit>("EditFs")->isEnabled());
    QVERIFY(!Find<QSpinBox>("SpinOrder")->isEnabled());
    Find<QRadioButton>("RadioOrder")->setChecked(true);
    QVERIFY(!Find<QLineEdit>("EditAs")->isEnabled());
    QVERIFY(Find<QSpinBox>("SpinOrder")->isEnabled());
  }

  // Each response: one row per stage of the engine's design in its order, the targets, the
  // rounded parts and their results as engineering text, and the whole filter's figures.
  // The disabled cutoff list shows where fc lies for the response chosen (Linkwitz–Riley at
  // -6.02 dB); the Chebyshev choice comes back with the Chebyshev response. Every list of the
  // entries is wide enough for its longest item.
  void entryListsShowTheirWholeItems() {
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Cascade()));
    auto* response = Find<QComboBox>("ComboResponse");
    auto* cutoff = Find<QComboBox>("ComboCutoff");
    const auto shown = [cutoff] {
      return cutoff->currentIndex() >= 0 ? cutoff->currentText() : cutoff->placeholderText();
    };
    const struct {
      CascadeResponse Response;
      const char* Shown;
    } cases[] = {{CascadeResponse::Chebyshev, "-3dB"},
                 {CascadeResponse::LinkwitzRiley, "-6dB"},
                 {CascadeResponse::Butterworth, "-3dB"},
                 {CascadeResponse::Bessel, "-3dB"},
                 {CascadeResponse::Chebyshev, "-3dB"}};
    response->setCurrentIndex(static_cast<int>(CascadeResponse::Chebyshev));
    cutoff->setCurrentIndex(1);
    for (const auto& c : cases) {
      response->setCurrentIndex(static_cast<int>(c.Response));
      QCOMPARE(shown(), QString::fromUtf8(c.Shown));
    }
    QCOMPARE(cutoff->currentIndex(), 1);

    for (const char* name : {"ComboResponse", "ComboCutoff", "ComboER", "ComboEC"}) {
      auto* list = Find<QComboBox>(name);
      QStyleOptionComboBox option;
      option.initFrom(list);
      option.editable = list->isEditable();
      const int room =
          list->style()
              ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
              .width();
      for (int i = 0; i < list->count(); ++i) {
        const int needed = list->fontMetrics().horizontalAdvance(list->itemText(i));
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1: %2 needs %3 px of %4")
                                                .arg(QLatin1String(name), list->itemText(i))
                                                .arg(needed)
                                                .arg(room)));
      }
    }
  }

  void stageTableShowsTheEnginesDesign_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(std::size(kDesigns)); ++i) {
      QTest::newRow(kDesigns[i].Name) << i;
    }
  }
  void stageTableShowsTheEnginesDesign() {
    QFETCH(int, index);
    const TDesignCase& c = kDesigns[index];
    ShowCascadeWindow();
    Enter(c);
    QVERIFY(Calculate());
    QVERIFY(Recorder->Boxes.empty());

    const CascadeRequest request = EngineRequest(c);
    const CascadeDesign design = DesignCascade(request);
    QVERIFY(!design.Problem);
    QCOMPARE(Find<QTableWidget>("TableStages")->rowCount(), static_cast<int>(design.Stages.size()));
    for (int row = 0; row < static_cast<int>(design.Stages.size()); ++row) {
      const CascadeStage& stage = design.Stages[static_cast<std::size_t>(row)];
      QCOMPARE(StageCell(row, ColumnStage), QString::number(row + 1));
      QCOMPARE(StageCell(row, ColumnForm).left(2),
               stage.Order == 1 ? QStringLiteral("1次") : QStringLiteral("2次"));
      QCOMPARE(StageCell(row, ColumnTargetFo), Eng(stage.Target.Fo, "Hz"));
      QCOMPARE(StageCell(row, ColumnR1), Eng(stage.Parts.R1, "Ω"));
      QCOMPARE(StageCell(row, ColumnR1 + 4), Eng(stage.Parts.C1, "F"));
      QCOMPARE(StageCell(row, ColumnResultFo), Eng(stage.Result.Fo, "Hz"));
      if (stage.Order == 1) QCOMPARE(StageCell(row, ColumnQError), QStringLiteral("—"));
    }
    // The pairs in ascending Q after the first-order stage: the order the table promises.
    for (int row = 1; row < static_cast<int>(design.Stages.size()); ++row) {
      QVERIFY(design.Stages[static_cast<std::size_t>(row)].Order == 2);
    }
    QVERIFY(Find<QLabel>("LabelOrder")->text().contains(QStringLiteral("Q の小さい順")));

    const auto real = CascadeTransferFromParts(c.Kind, design.Stages, OpAmpModel::Ideal());
    const auto requested = CascadeTransferFromTargets(c.Kind, design.Stages);
    QVERIFY(real && requested);
    const CascadeFigures figures =
        CalcCascadeFigures(*real, *requested, c.FcHz, design.LowPass, kNoValue);
    QCOMPARE(Figure(RowOrder), QString::number(c.Order));
    QCOMPARE(Figure(RowCutoff), Eng(figures.CutoffHz, "Hz"));
    // A ripple only where the response has one.
    QCOMPARE(std::isnan(figures.RippleDb), c.Response != CascadeResponse::Chebyshev);
    QCOMPARE(Figure(RowRipple),
             std::isnan(figures.RippleDb)
                 ? QStringLiteral("—")
                 : QString::number(figures.RippleDb, 'f', 3) + QStringLiteral("dB"));
    QCOMPARE(Figure(RowAttenuation), QStringLiteral("—"));  // no fs given
  }

  // From fs and As the window takes the engine's minimum order, and shows the attenuation there.
  void stopBandSetsTheOrder() {
    ShowCascadeWindow();
    Find<QComboBox>("ComboResponse")->setCurrentIndex(static_cast<int>(CascadeResponse::Bessel));
    Find<QRadioButton>("RadioStopBand")->setChecked(true);
    Type("EditFc", QStringLiteral("1k"));
    Type("EditFs", QStringLiteral("5k"));
    Type("EditAs", QStringLiteral("40"));
    QVERIFY(Calculate());
    PrototypeRequest prototype;
    prototype.Response = CascadeResponse::Bessel;
    const MinimumOrder minimum = FindMinimumOrder(FilterKind::LowPass, prototype, 1e3, 5e3, 40);
    QVERIFY(!minimum.Problem);
    QCOMPARE(Figure(RowOrder), QString::number(minimum.Order));
    QCOMPARE(Find<QTableWidget>("TableStages")->rowCount(), (minimum.Order + 1) / 2);
    QVERIFY(Figure(RowAttenuation) != QStringLiteral("—"));
    QVERIFY(ParseEngValue(Figure(RowAttenuation).chopped(2).toStdU16String()) >= 40);
  }

  // Entries the design refuses: the engine's words in the program's message box, and no result
  // left on show.
  void refusedEntriesAreWarned_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("response");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("message");
    const auto text = [](CascadeProblem p) {
      return QString::fromStdString(CascadeProblemText(p));
    };
    const int butterworth = static_cast<int>(CascadeResponse::Butterworth);
    QTest::newRow("fc not a number")
        << "EditFc"
        << "abc" << butterworth << 4 << text(CascadeProblem::CutoffInvalid);
    QTest::newRow("fc negative") << "EditFc"
                                 << "-1k" << butterworth << 4
                                 << text(CascadeProblem::CutoffInvalid);
    QTest::newRow("odd linkwitz-riley") << "EditFc"
                                        << "1k" << static_cast<int>(CascadeResponse::LinkwitzRiley)
                                        << 3 << text(CascadeProblem::OddLinkwitzRiley);
    QTest::newRow("ripple above 3 dB") << "EditRipple"
                                       << "5" << static_cast<int>(CascadeResponse::Chebyshev) << 4
                                       << text(CascadeProblem::RippleOutOfRange);
    QTest::newRow("chebyshev of order 1") << "EditFc"
                                          << "1k" << static_cast<int>(CascadeResponse::Chebyshev)
                                          << 1 << text(CascadeProblem::OrderOutOfRange);
    QTest::newRow("gain below 1") << "EditH"
                                  << "0.5" << butterworth << 4 << text(CascadeProblem::GainInvalid);
    QTest::newRow("reference impedance empty")
        << "EditZ"
        << "" << butterworth << 4 << text(CascadeProblem::ReferenceInvalid);
    QTest::newRow("gbw negative")
        << "EditGbw"
        << "-1M" << butterworth << 4
        << QStringLiteral("GBW には正の値をセットしてください (空欄は理想オペアンプ)");
  }
  void refusedEntriesAreWarned() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(int, response);
    QFETCH(int, order);
    QFETCH(QString, message);
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    QVERIFY(Find<QTableWidget>("TableStages")->rowCount() > 0);  // the design at opening
    Find<QComboBox>("ComboResponse")->setCurrentIndex(response);
    Find<QSpinBox>("SpinOrder")->setValue(order);
    Type(edit.toLatin1().constData(), text);
    QVERIFY(Calculate());
    QCOMPARE(Recorder->Texts(), QStringList{message});
    QCOMPARE(Find<QTableWidget>("TableStages")->rowCount(), 0);
    QVERIFY(!Find<QPushButton>("ButtonSaveCsv")->isEnabled());
    QCOMPARE(Find<QLabel>("LabelStatus")->text(), message);
  }

  // The stage curves: one thin curve per stage when asked for, none otherwise.
  void stageCurvesFollowTheCheckBox() {
    ShowCascadeWindow();
    Find<QSpinBox>("SpinOrder")->setValue(5);
    QVERIFY(Calculate());
    const auto thinCurves = [](const char* chart) {
      int count = 0;
      for (QAbstractSeries* series : Find<QChartView>(chart)->chart()->series()) {
        if (series->name().startsWith(QStringLiteral("各段"))) ++count;
      }
      return count;
    };
    for (const char* chart :
         {"ChartCascadeGain", "ChartCascadePhase", "ChartCascadeStep", "ChartCascadeDelay"}) {
      QCOMPARE(thinCurves(chart), 0);
    }
    Find<QCheckBox>("CheckStages")->setChecked(true);
    for (const char* chart :
         {"ChartCascadeGain", "ChartCascadePhase", "ChartCascadeStep", "ChartCascadeDelay"}) {
      QCOMPARE(thinCurves(chart), 3);
    }
    Find<QCheckBox>("CheckStages")->setChecked(false);
    QCOMPARE(thinCurves("ChartCascadeGain"), 0);
  }

  // The axes of gain, phase, step and group delay cover every curve shown, each stage's too, with
  // the pass band in view; the phase of the filter, of its request and of each stage reads about
  // 0° in the pass band (fc/100 for a low-pass, 100·fc for a high-pass). Taking the stages away
  // fits the axes to the filter alone, and 全体表示 fits them to what is shown again.
  void axesCoverEveryCurveShown_data() {
    QTest::addColumn<int>("design");
    for (int i = 0; i < int(std::size(kPeakingDesigns)); ++i) {
      QTest::newRow(kPeakingDesigns[i].Name) << i;
    }
  }
  void axesCoverEveryCurveShown() {
    QFETCH(int, design);
    const TDesignCase& c = kPeakingDesigns[design];
    ShowCascadeWindow();
    Enter(c);
    Find<QCheckBox>("CheckStages")->setChecked(true);
    QVERIFY(Calculate());
    const auto expectFitted = [] {
      for (const char* chart :
           {"ChartCascadeGain", "ChartCascadePhase", "ChartCascadeStep", "ChartCascadeDelay"}) {
        ExpectAxisFits(chart);
      }
    };
    expectFitted();

    const QChart* gain = Find<QChartView>("ChartCascadeGain")->chart();
    const double stagesTop = ShownY(gain, QStringLiteral("各段")).Hi;
    const double filterTop = ShownY(gain, QStringLiteral("結果")).Hi;
    const bool peaking = c.Response == CascadeResponse::Chebyshev;
    QVERIFY2(!peaking || stagesTop > filterTop + 10, qPrintable(QString::number(stagesTop)));

    const bool lowPass = c.Kind == FilterKind::LowPass;
    for (QAbstractSeries* series : Find<QChartView>("ChartCascadePhase")->chart()->series()) {
      const auto* line = qobject_cast<const QLineSeries*>(series);
      if (line == nullptr || !line->isVisible()) continue;
      const QPointF passBand = lowPass ? line->points().front() : line->points().back();
      QVERIFY2(std::fabs(passBand.y()) < 45,
               qPrintable(line->name() + QStringLiteral(" ") + QString::number(passBand.y())));
    }

    // Without the stages the axes fit the filter alone.
    Find<QCheckBox>("CheckStages")->setChecked(false);
    expectFitted();

    Find<QCheckBox>("CheckStages")->setChecked(true);
    Find<QChartView>("ChartCascadeGain")->chart()->zoom(2);
    Click(Find<QPushButton>("ButtonReset"));
    expectFitted();
    QVERIFY(ChartAxis(gain, Qt::Vertical)->max() >= stagesTop);
  }

  // Zooming a chart samples its curves anew over the span in view: every curve (request, result
  // and each stage) has as many points as over the whole span, from the zoom's lower edge to its
  // upper one, with the engine's values there; the chart over the same frequencies follows, and
  // the CSV saved is the curve in view. 全体表示 brings back the whole span and its curve.
  void zoomResamplesTheCurves_data() {
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("partner");  // zoomed with the chart; empty for none
    QTest::addColumn<int>("tab");
    QTest::newRow("gain") << "ChartCascadeGain"
                          << "ChartCascadePhase" << 0;
    QTest::newRow("phase") << "ChartCascadePhase"
                           << "ChartCascadeGain" << 0;
    QTest::newRow("step") << "ChartCascadeStep" << QString() << 1;
    QTest::newRow("group delay") << "ChartCascadeDelay" << QString() << 2;
  }
  void zoomResamplesTheCurves() {
    QFETCH(QString, chart);
    QFETCH(QString, partner);
    QFETCH(int, tab);
    constexpr qsizetype kPoints = 401;
    ShowCascadeWindow();
    Find<QCheckBox>("CheckStages")->setChecked(true);
    QVERIFY(Calculate());
    Find<QTabWidget>("Tabs")->setCurrentIndex(tab);
    const double lo = AxisX(chart)->min();
    const double hi = AxisX(chart)->max();
    const QList<QPointF> whole = ResultPoints(chart);
    QCOMPARE(whole.size(), kPoints);

    QChart* plot = Find<QChartView>(chart.toLatin1().constData())->chart();
    plot->zoomIn(QRectF(plot->plotArea().center(), plot->plotArea().size() / 4));
    const double zoomedLo = AxisX(chart)->min();
    const double zoomedHi = AxisX(chart)->max();
    QVERIFY(zoomedLo > lo && zoomedHi < hi);
    const double tolerance = 1e-9 * (hi - lo);
    QStringList charts{chart};
    if (!partner.isEmpty()) charts << partner;
    for (const QString& shown : charts) {
      QCOMPARE(AxisX(shown)->min(), zoomedLo);
      QCOMPARE(AxisX(shown)->max(), zoomedHi);
      const QList<QList<QPointF>> curves = ChartCurves(shown);
      QCOMPARE(curves.size(), 2 + 2);  // request, result and the two stages
      for (const QList<QPointF>& curve : curves) {
        QCOMPARE(curve.size(), kPoints);
        QVERIFY(std::fabs(curve.front().x() - zoomedLo) < tolerance);
        QVERIFY(std::fabs(curve.back().x() - zoomedHi) < tolerance);
      }
    }

    CascadeRequest request;
    request.Prototype.Order = 4;  // the window's entries at opening
    const auto real = CascadeTransferFromParts(FilterKind::LowPass, DesignCascade(request).Stages,
                                               OpAmpModel::Ideal());
    QVERIFY(real);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("zoomed.csv"));
    SetSaveFileNameHook([&](const QString&) { return saved; });
    Click(Find<QPushButton>("ButtonSaveCsv"));
    if (tab == 1) {
      const QList<QPointF> zoomed = ResultPoints(chart);
      std::vector<double> times;
      for (const QPointF& p : zoomed) times.push_back(p.x());
      const std::vector<double> outputs = CascadeStepResponseAt(*real, times);
      QCOMPARE(outputs.size(), times.size());
      for (std::size_t i = 0; i < outputs.size(); ++i) {
        QCOMPARE(zoomed[static_cast<qsizetype>(i)].y(), outputs[i]);
      }
      const QStringList rows = ReadText(saved).split('\n', Qt::SkipEmptyParts);
      QCOMPARE(rows.size(), 1 + kPoints);
      QCOMPARE(rows[1].section(',', 0, 0).toDouble(), zoomedLo);
    } else {
      const std::vector<double> frequencies =
          LogSpacedFrequencies(std::pow(10.0, zoomedLo), std::pow(10.0, zoomedHi), 401);
      QCOMPARE(ReadText(saved),
               QString::fromStdString(ResponseCsv(SweepCascade(*real, frequencies))));
    }

    Click(Find<QPushButton>("ButtonReset"));
    QCOMPARE(AxisX(chart)->min(), lo);
    QCOMPARE(AxisX(chart)->max(), hi);
    QCOMPARE(ResultPoints(chart), whole);
  }

  // What Copy puts on the clipboard is what Print puts on paper, and it holds the request, the
  // convention, the order of the stages and every stage's parts.
  void copyAndPrintTheReport() {
    ShowCascadeWindow();
    Find<QComboBox>("ComboResponse")->setCurrentIndex(static_cast<int>(CascadeResponse::Chebyshev));
    Find<QSpinBox>("SpinOrder")->setValue(4);
    QVERIFY(Calculate());
    Click(Find<QPushButton>("ButtonCopy"));
    const QString report = QGuiApplication::clipboard()->text();
    QVERIFY(report.contains(QStringLiteral("チェビシェフ")));
    QVERIFY(report.contains(QStringLiteral("リップル帯域の端")));
    QVERIFY(report.contains(QStringLiteral("Q の小さい順")));
    QVERIFY(report.contains(QStringLiteral("DC で H")));
    QVERIFY(report.contains(QStringLiteral("段 2")));
    QVERIFY(report.contains(QStringLiteral("R1=") + StageCell(1, ColumnR1)));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("cascade.pdf"));
    SetPrintDialogStep([&pdf](QPrinter& printer) {
      printer.setOutputFileName(pdf);
      return true;
    });
    Click(Find<QPushButton>("ButtonPrint"));
    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    QCOMPARE(extract.exitCode(), 0);
    QCOMPARE(Words(QString::fromUtf8(extract.readAllStandardOutput())), Words(report));
  }

  // The three saves write what the engine gives for the design shown; a save into a folder that
  // does not exist is reported and leaves nothing behind.
  void savesWriteTheDesignAndReportAFailure() {
    ShowCascadeWindow();
    Type("EditGbw", QStringLiteral("1M"));
    QVERIFY(Calculate());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString chosen;
    QString suggested;
    SetSaveFileNameHook([&](const QString& name) {
      suggested = name;
      return chosen;
    });

    CascadeRequest request;
    request.Prototype.Order = 4;  // the window's entries at opening
    const CascadeDesign design = DesignCascade(request);
    const OpAmpModel opAmp = OpAmpModel::SinglePole(1e6);
    const auto real = CascadeTransferFromParts(FilterKind::LowPass, design.Stages, opAmp);
    QVERIFY(real);

    chosen = dir.filePath(QStringLiteral("curve.csv"));
    Find<QTabWidget>("Tabs")->setCurrentIndex(0);
    Click(Find<QPushButton>("ButtonSaveCsv"));
    QCOMPARE(suggested, QStringLiteral("cascade_lpf_response.csv"));
    const std::vector<double> frequencies = LogSpacedFrequencies(10, 100e3, 401);
    QCOMPARE(ReadText(chosen),
             QString::fromStdString(ResponseCsv(SweepCascade(*real, frequencies))));

    chosen = dir.filePath(QStringLiteral("cascade.cir"));
    Click(Find<QPushButton>("ButtonSaveNetlist"));
    QCOMPARE(ReadText(chosen), QString::fromStdString(*CascadeSpiceNetlist(
                                   FilterKind::LowPass, design.Stages, opAmp, 1e3)));

    chosen = dir.filePath(QStringLiteral("picture.png"));
    Find<QTabWidget>("Tabs")->setCurrentIndex(1);
    Click(Find<QPushButton>("ButtonSavePng"));
    QCOMPARE(suggested, QStringLiteral("cascade_lpf_step.png"));
    const QImage picture(chosen);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(),
             Find<QTabWidget>("Tabs")->currentWidget()->size() * Cascade()->devicePixelRatio());
    QVERIFY(Recorder->Boxes.empty());

    chosen = dir.filePath(QStringLiteral("missing/curve.csv"));
    Click(Find<QPushButton>("ButtonSaveCsv"));
    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    QVERIFY(Recorder->Boxes.front().Text.startsWith(
        QStringLiteral("ファイルを保存できませんでした。\n") + chosen));
    QVERIFY(!QFile::exists(chosen));
  }

  // The save buttons save the page in front, whichever tab it is: 画像保存 the page as shown under
  // the page's own name, CSV保存 the page's table where it has one (the part search's sets) and
  // nothing where it has none.
  void savesTakeTheTabInFront_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("png");
    QTest::addColumn<QString>("csv");  // the name offered for CSV保存; empty when none is
    QTest::newRow("spread and yield") << 3 << "cascade_lpf_spread.png"
                                      << "";
    QTest::newRow("needed GBW") << 4 << "cascade_lpf_gbw.png"
                                << "";
    QTest::newRow("part search") << 5 << "part_search.png"
                                 << "part_search.csv";
  }
  void savesTakeTheTabInFront() {
    QFETCH(int, tab);
    QFETCH(QString, png);
    QFETCH(QString, csv);
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    // The part search runs on the first stage as the design is shown.
    auto* sets = Cascade()
                     ->findChild<QWidget*>(QStringLiteral("PageSearch"))
                     ->findChild<QTableWidget*>(QStringLiteral("TableSets"));
    QVERIFY(QTest::qWaitFor([sets] { return sets->rowCount() > 2; }, 30000));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString suggested;
    const QString chosen = dir.filePath(QStringLiteral("saved"));
    SetSaveFileNameHook([&](const QString& name) {
      suggested = name;
      return chosen;
    });
    auto* tabs = Find<QTabWidget>("Tabs");
    tabs->setCurrentIndex(tab);

    Click(Find<QPushButton>("ButtonSavePng"));
    QCOMPARE(suggested, png);
    const QImage picture(chosen, "PNG");
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), tabs->currentWidget()->size() * Cascade()->devicePixelRatio());
    QVERIFY(QFile::remove(chosen));

    suggested.clear();
    // CSV保存 is offered only where there is a CSV to save.
    QCOMPARE(Find<QPushButton>("ButtonSaveCsv")->isEnabled(), !csv.isEmpty());
    Click(Find<QPushButton>("ButtonSaveCsv"));
    QCOMPARE(suggested, csv);
    if (csv.isEmpty()) {
      QVERIFY(!QFile::exists(chosen));
      return;
    }
    CascadeRequest request;
    request.Prototype.Order = 4;  // the window's entries at opening
    const CascadeStage stage = DesignCascade(request).Stages[0];
    PartSearchRequest search;
    search.Form = stage.Form;
    search.Fo = stage.Target.Fo;
    search.Q = stage.Target.Q;
    search.H = stage.Target.H;
    const std::vector<PartSet> found = SearchPartSets(search).Sets;
    QVERIFY(!found.empty());
    const QStringList rows = ReadText(chosen).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), static_cast<qsizetype>(found.size()) + 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("rank,r1_ohm,")), qPrintable(rows[0]));
    QVERIFY2(rows[1].startsWith(QStringLiteral("1,") +
                                QString::fromStdString(ShortestNumberText(found[0].Parts.R1)) +
                                QStringLiteral(",")),
             qPrintable(rows[1]));
    QVERIFY(Recorder->Boxes.empty());
  }

  // 設計を保存 writes the engine's design file for the entries (the stop band's order and the
  // op-amp included), which reads back to the same request and stages; a save into a folder that
  // does not exist is reported and leaves nothing behind; without a design there is nothing to
  // save.
  void designSavedReadsBack() {
    ShowCascadeWindow();
    Find<QComboBox>("ComboResponse")->setCurrentIndex(static_cast<int>(CascadeResponse::Chebyshev));
    Find<QRadioButton>("RadioHpf")->setChecked(true);
    Find<QRadioButton>("RadioStopBand")->setChecked(true);
    Type("EditFc", QStringLiteral("2k"));
    Type("EditFs", QStringLiteral("500"));
    Type("EditAs", QStringLiteral("30"));
    Type("EditRipple", QStringLiteral("0.25"));
    Type("EditGbw", QStringLiteral("10M"));
    QVERIFY(Calculate());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString chosen = dir.filePath(QStringLiteral("design.json"));
    QString suggested;
    SetSaveFileNameHook([&](const QString& name) {
      suggested = name;
      return chosen;
    });
    auto* save = Find<QPushButton>("ButtonSaveDesign");
    QCOMPARE(save->text(), QStringLiteral("設計を保存…"));
    Click(save);
    QCOMPARE(suggested, QStringLiteral("cascade.json"));
    QVERIFY(Recorder->Boxes.empty());

    CascadeSettings expected;
    expected.Design.Kind = FilterKind::HighPass;
    expected.Design.Prototype.Response = CascadeResponse::Chebyshev;
    expected.Design.Prototype.RippleDb = 0.25;
    expected.Design.FcHz = 2e3;
    expected.FsHz = 500;
    expected.AttenuationDb = 30;
    expected.GbwHz = 10e6;
    const QString text = ReadText(chosen);
    QCOMPARE(text, QString::fromUtf8(DesignFile(expected)));
    const CascadeFileRead read = ReadCascadeDesignFile(text.toStdString());
    QVERIFY(!read.Problem);
    QCOMPARE(read.Settings.FsHz, 500.0);
    QCOMPARE(read.Settings.GbwHz, 10e6);
    QCOMPARE(Find<QTableWidget>("TableStages")->rowCount(),
             static_cast<int>(read.Design.Stages.size()));
    ExpectSameStages(read.Design.Stages, DesignFromSettings(expected).Stages);

    chosen = dir.filePath(QStringLiteral("missing/design.json"));
    Click(save);
    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    QVERIFY(Recorder->Boxes.front().Text.startsWith(
        QStringLiteral("ファイルを保存できませんでした。\n") + chosen));
    QVERIFY(!QFile::exists(chosen));

    Type("EditFc", QStringLiteral("abc"));
    QVERIFY(Calculate());
    QVERIFY(!save->isEnabled());
    QVERIFY(Find<QPushButton>("ButtonOpenDesign")->isEnabled());
  }

  // 回路形式 多重帰還: the stages are the engine's multiple-feedback design, the table shows
  // the parts they have (C3 of the high-pass, no R4), the diagram their circuit, and a saved
  // design opens with its topology.
  void multipleFeedbackStages() {
    ShowCascadeWindow();
    auto* topology = Find<QComboBox>("ComboTopology");
    QVERIFY(topology != nullptr);
    QCOMPARE(topology->count(), 2);
    QCOMPARE(topology->itemText(0), QStringLiteral("サレン・キー"));
    QCOMPARE(topology->itemText(1), QStringLiteral("多重帰還"));
    const auto* diagram = Find<QWidget>("StageDiagram");
    QVERIFY(diagram != nullptr);
    const auto drawing = [diagram] { return diagram->property("drawing").toString(); };
    QVERIFY(Calculate());
    QCOMPARE(drawing(), QStringLiteral("sk-lpf"));
    QVERIFY(Find<QTableWidget>("TableStages")->isColumnHidden(ColumnC3));
    QVERIFY(Find<QCheckBox>("CheckEqual")->isEnabled());

    const TDesignCase c{"bessel 5 hpf",
                        FilterKind::HighPass,
                        CascadeResponse::Bessel,
                        5,
                        0,
                        ChebyshevCutoff::RippleEdge,
                        "2.2k",
                        2.2e3};
    Enter(c);
    topology->setCurrentIndex(1);
    QVERIFY(!Find<QCheckBox>("CheckEqual")->isEnabled());
    QVERIFY(Calculate());
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join('\n')));
    QCOMPARE(drawing(), QStringLiteral("mfb-hpf"));

    CascadeRequest request = EngineRequest(c);
    request.Topology = "mfb";
    const CascadeDesign design = DesignCascade(request);
    QVERIFY(!design.Problem);
    auto* table = Find<QTableWidget>("TableStages");
    QVERIFY(!table->isColumnHidden(ColumnC3));
    QCOMPARE(table->rowCount(), static_cast<int>(design.Stages.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
      const CascadeStage& stage = design.Stages[static_cast<std::size_t>(row)];
      const bool pair = stage.Order == 2;
      QCOMPARE(StageCell(row, ColumnForm).contains(QStringLiteral("多重帰還")), pair);
      QCOMPARE(StageCell(row, ColumnTargetH), pair ? QStringLiteral("-1") : QStringLiteral("1"));
      QCOMPARE(StageCell(row, ColumnR1), Eng(stage.Parts.R1, "Ω"));
      QCOMPARE(StageCell(row, ColumnR3), QStringLiteral("—"));
      QCOMPARE(StageCell(row, ColumnR4), QStringLiteral("—"));
      QCOMPARE(StageCell(row, ColumnC3), pair ? Eng(stage.Parts.C3, "F") : QStringLiteral("—"));
    }

    // The search page searches the chosen stage through its own circuit: the engine's sets,
    // with C3, and 適用 puts the second into the stage.
    auto* page = Find<QWidget>("PageSearch");
    auto* sets = page->findChild<QTableWidget*>(QStringLiteral("TableSets"));
    table->selectRow(1);
    QVERIFY(QTest::qWaitFor([sets] { return sets->rowCount() > 2; }, 30000));
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("LabelRequest"))
                ->text()
                .startsWith(QStringLiteral("HPF (多重帰還)")));
    const CascadeStage& searchedStage = design.Stages[1];
    CircuitSearchRequest search;
    search.Target = {searchedStage.Target.Fo, searchedStage.Target.Q,
                     std::abs(searchedStage.Target.H)};
    const CircuitSearch found = CircuitOf(searchedStage, FilterKind::HighPass)
                                    .SearchParts(StageResponse::HighPass, search, nullptr);
    QCOMPARE(sets->rowCount(), static_cast<int>(found.Sets.size()) + 1);
    enum { SetR1 = 0, SetC3 = 12 };  // the page's columns (C3 last, shown after C2)
    QVERIFY(!sets->isColumnHidden(SetC3));
    // The page's short values (three digits at most: "3.6kΩ") read back to the engine's parts.
    const auto shown = [sets](int column) {
      QString text = sets->item(2, column)->text();
      text.remove(QStringLiteral("Ω")).remove(QLatin1Char('F'));
      return ParseEngValue(text.toStdU16String());
    };
    QCOMPARE(shown(SetR1), found.Sets[1].Parts.R1);
    QCOMPARE(shown(SetC3), found.Sets[1].Parts.C3);
    sets->selectRow(2);
    Click(page->findChild<QPushButton*>(QStringLiteral("ButtonApply")));
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join('\n')));
    QCOMPARE(StageCell(1, ColumnR1), Eng(found.Sets[1].Parts.R1, "Ω"));
    QCOMPARE(StageCell(1, ColumnC3), Eng(found.Sets[1].Parts.C3, "F"));
    QCOMPARE(StageCell(1, ColumnResultFo), Eng(found.Sets[1].Result.Fo, "Hz"));
    // Its CSV names the circuit's own parts.
    Find<QTabWidget>("Tabs")->setCurrentWidget(page);
    QTemporaryDir csvDir;
    const QString csvName = csvDir.filePath(QStringLiteral("sets.csv"));
    SetSaveFileNameHook([&](const QString&) { return csvName; });
    Click(Find<QPushButton>("ButtonSaveCsv"));
    QVERIFY(ReadText(csvName).startsWith(
        QStringLiteral("rank,r1_ohm,r2_ohm,c1_f,c2_f,c3_f,fo_hz,q,h,")));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("mfb.json"));
    SetSaveFileNameHook([&](const QString&) { return name; });
    Click(Find<QPushButton>("ButtonSaveDesign"));
    QVERIFY(ReadText(name).contains(QStringLiteral("\"topology\":\"mfb\"")));
    const TWindowState saved = WindowState();

    topology->setCurrentIndex(0);
    QVERIFY(Calculate());
    QCOMPARE(drawing(), QStringLiteral("sk-hpf"));
    SetOpenFileNameHook([&](const QString&) { return name; });
    Click(Find<QPushButton>("ButtonOpenDesign"));
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join('\n')));
    QCOMPARE(topology->currentIndex(), 1);
    QCOMPARE(drawing(), QStringLiteral("mfb-hpf"));
    // The same stages and figures (the entries show the request's numbers in their own text).
    QCOMPARE(WindowState().Texts.last(), saved.Texts.last());
    QCOMPARE(WindowState().Curves, saved.Curves);
    // The applied set came back with the file.
    QCOMPARE(StageCell(1, ColumnC3), Eng(found.Sets[1].Parts.C3, "F"));
    QCOMPARE(StageCell(2, ColumnC3), Eng(design.Stages[2].Parts.C3, "F"));
  }

  // 設計を開く puts the file's request into the entries and designs again from it: the stage
  // table is the engine's design of that request, and 定数計算 on the entries as they now stand
  // gives the same table.
  void openedDesignTakesItsRequest() {
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("other.json"));
    const CascadeSettings settings = OtherSettings();
    QVERIFY(WriteFile(name, DesignFile(settings)));
    SetOpenFileNameHook([&](const QString&) { return name; });
    auto* open = Find<QPushButton>("ButtonOpenDesign");
    QCOMPARE(open->text(), QStringLiteral("設計を開く…"));
    Click(open);
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join('\n')));

    QVERIFY(Find<QRadioButton>("RadioHpf")->isChecked());
    QCOMPARE(Find<QComboBox>("ComboResponse")->currentIndex(),
             static_cast<int>(CascadeResponse::Bessel));
    QVERIFY(Find<QRadioButton>("RadioOrder")->isChecked());
    QCOMPARE(Find<QSpinBox>("SpinOrder")->value(), 5);
    QCOMPARE(Find<QLineEdit>("EditFc")->text(), QStringLiteral("2.2k"));
    QCOMPARE(Find<QLineEdit>("EditH")->text(), QStringLiteral("2"));
    QCOMPARE(Find<QLineEdit>("EditZ")->text(), QStringLiteral("4.7k"));
    QCOMPARE(Find<QComboBox>("ComboER")->currentText(), QStringLiteral("48"));
    QCOMPARE(Find<QComboBox>("ComboEC")->currentText(), QStringLiteral("∞"));
    QCOMPARE(Find<QLineEdit>("EditGbw")->text(), QStringLiteral("1M"));

    CascadeSettings engine = settings;
    const CascadeDesign design = DesignFromSettings(engine);
    QCOMPARE(Find<QTableWidget>("TableStages")->rowCount(), static_cast<int>(design.Stages.size()));
    for (int row = 0; row < static_cast<int>(design.Stages.size()); ++row) {
      const CascadeStage& stage = design.Stages[static_cast<std::size_t>(row)];
      QCOMPARE(StageCell(row, ColumnTargetFo), Eng(stage.Target.Fo, "Hz"));
      QCOMPARE(StageCell(row, ColumnR1), Eng(stage.Parts.R1, "Ω"));
      QCOMPARE(StageCell(row, ColumnR1 + 4), Eng(stage.Parts.C1, "F"));
    }
    const TWindowState opened = WindowState();
    QVERIFY(Calculate());
    QCOMPARE(WindowState().Texts, opened.Texts);
  }

  // Files that are no design this program reads: each is named in a warning with its reason,
  // and the entries, the tables and the curves stay as they were.
  void badDesignFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("contents");  // empty: no file at all
    QTest::addColumn<QString>("reason");
    const QByteArray good = DesignFile(OtherSettings());
    auto replaced = [&](const char* from, const char* to) {
      QByteArray text = good;
      return text.replace(from, to);
    };
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("ファイルを読めません");
    QTest::newRow("malformed json")
        << good.left(good.size() / 2) << QStringLiteral("JSON として読めないファイルです");
    QTest::newRow("another format") << replaced("corvane-cascade", "corvane-stage")
                                    << QStringLiteral("多段フィルタの設計ファイルではありません");
    QTest::newRow("later version") << replaced("\"version\":1", "\"version\":2")
                                   << QStringLiteral("この版では読めない設計ファイルです");
    QTest::newRow("unknown response")
        << replaced("\"bessel\"", "\"elliptic\"")
        << QStringLiteral("設計ファイルの \"response\" の値が正しくありません");
    QTest::newRow("series out of range")
        << replaced("\"eseries_r\":48", "\"eseries_r\":7")
        << QString::fromStdString(CascadeProblemText(CascadeProblem::SeriesInvalid));
    QTest::newRow("fc out of range")
        << replaced("\"fc\":2200", "\"fc\":-2200")
        << QString::fromStdString(CascadeProblemText(CascadeProblem::CutoffInvalid));
    QByteArray large = good;
    large.insert(1, QByteArray(static_cast<qsizetype>(kMostCascadeFileBytes), ' '));
    QTest::newRow("too large") << large << QStringLiteral("ファイルが大き過ぎます (64 KiB まで)");
    QTest::newRow("key named twice")
        << replaced("\"order\":5", "\"order\":3,\"order\":5")
        << QStringLiteral("設計ファイルに同じキー \"order\" が二度あります");
    QTest::newRow("a stage fewer")
        << Changed(good, [](nlohmann::json& j) { j["stages"].erase(2); })
        << QStringLiteral("設計ファイルの段 3 が条件から設計される段と合いません");
    QTest::newRow("stages out of order")
        << Changed(good, [](nlohmann::json& j) { std::swap(j["stages"][1], j["stages"][2]); })
        << QStringLiteral("設計ファイルの段 2 が条件から設計される段と合いません");
    QTest::newRow("parts that give another result") << Changed(good, [](nlohmann::json& j) {
      j["stages"][1]["parts"]["c2"] = j["stages"][1]["parts"]["c2"].get<double>() * 1.1;
    }) << QStringLiteral("設計ファイルの段 2 の部品が保存された結果 (fo, Q, H) になりません");
  }
  void badDesignFilesAreRefused() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    ShowCascadeWindow();
    Find<QRadioButton>("RadioHpf")->setChecked(true);
    Find<QSpinBox>("SpinOrder")->setValue(6);
    QVERIFY(Calculate());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("bad.json"));
    if (!contents.isEmpty()) QVERIFY(WriteFile(name, contents));
    SetOpenFileNameHook([&](const QString&) { return name; });
    const TWindowState before = WindowState();

    Click(Find<QPushButton>("ButtonOpenDesign"));
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    const QString shown = Recorder->Boxes.front().Text;
    QVERIFY2(shown.startsWith(QStringLiteral("設計ファイルを開けませんでした。\n") + name +
                              QStringLiteral("\n") + reason),
             qPrintable(shown));
    const TWindowState after = WindowState();
    QCOMPARE(after.Texts, before.Texts);
    QVERIFY(!before.Curves.isEmpty());
    QVERIFY(after.Curves == before.Curves);

    // corvane-cli refuses the same file for the same reason.
#ifdef CORVANE_CLI_PROGRAM
    const TProgramRun run = RunCli({QStringLiteral("cascade"), QStringLiteral("--open"), name});
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.startsWith(QStringLiteral("corvane-cli: ") + reason), qPrintable(run.Err));
    QVERIFY(run.Out.isEmpty());
#endif
  }

  // The needed GBW of the design shown, with the stage that sets it.
  void neededGbwOfTheDesign() {
    ShowCascadeWindow();
    Find<QSpinBox>("SpinOrder")->setValue(6);
    QVERIFY(Calculate());
    CascadeRequest request;
    request.Prototype.Order = 6;
    const CascadeDesign design = DesignCascade(request);
    const CascadeNeededGbw needed = CalcCascadeNeededGbw(FilterKind::LowPass, design.Stages, 1e3);
    const QString text = Find<QLabel>("LabelNeededGbw")->text();
    QVERIFY2(text.contains(QStringLiteral("1% 以内に収まる GBW: ") + Eng(needed.Gbw1Percent, "Hz") +
                           QStringLiteral("  (段 %1").arg(needed.Limiting1Percent + 1)),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("5% 以内に収まる GBW: ") + Eng(needed.Gbw5Percent, "Hz")));
    // An even order has no first-order stage to speak of; an odd one names it.
    QVERIFY2(!text.contains(QStringLiteral("1次")), qPrintable(text));
    Find<QSpinBox>("SpinOrder")->setValue(5);
    QVERIFY(Calculate());
    const QString odd = Find<QLabel>("LabelNeededGbw")->text();
    QVERIFY2(odd.contains(QStringLiteral("1次の段 (段 1) は")), qPrintable(odd));
  }

  // The spread and yield run as the engine runs them with the entered tolerances, samples, seed
  // and pass-band margin; entries it cannot take are named and nothing is run.
  void spreadAndYieldOfTheDesign_data() {
    QTest::addColumn<QString>("samples");
    QTest::addColumn<QString>("rTolerance");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("status");
    QTest::newRow("run") << "300"
                         << "2%"
                         << "0.3"
                         << "300 回の試行";
    QTest::newRow("no samples") << "0"
                                << "2%"
                                << "0.3"
                                << "試行数は 1 から 1000000 までの整数で入力してください";
    QTest::newRow("tolerance of 100 %") << "300"
                                        << "100%"
                                        << "0.3"
                                        << "許容差は 0% 以上 100% 未満で入力してください";
    QTest::newRow("negative margin") << "300"
                                     << "2%"
                                     << "-0.1"
                                     << "通過域の余裕は 0dB 以上で入力してください";
  }
  void spreadAndYieldOfTheDesign() {
    QFETCH(QString, samples);
    QFETCH(QString, rTolerance);
    QFETCH(QString, margin);
    QFETCH(QString, status);
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    Type("EditSamples", samples);
    Type("EditRTolerance", rTolerance);
    Type("EditMargin", margin);
    Type("EditSeed", QStringLiteral("7"));
    Click(Find<QPushButton>("ButtonRunSpread"));
    auto* label = Find<QWidget>("BusySpread")->findChild<QLabel*>(QStringLiteral("LabelStatus"));
    QVERIFY(QTest::qWaitFor([label] { return label->text() != QStringLiteral("計算中…"); }, 30000));
    QCOMPARE(label->text(), status);
    const QString figures = Find<QLabel>("LabelSpreadFigures")->text();
    if (status != QStringLiteral("300 回の試行")) {
      QVERIFY(figures.isEmpty());
      return;
    }
    CascadeRequest design;
    design.Prototype.Order = 4;  // the window's entries at opening
    CascadeSpreadRequest request;
    request.Design = DesignCascade(design);
    request.RTolerance = 0.02;
    request.Samples = 300;
    request.Seed = 7;
    request.MarginDb = 0.3;
    const CascadeSpread spread = CalcCascadeSpread(request);
    QVERIFY(figures.contains(QStringLiteral("歩留まり: ") +
                             QString::number(spread.Yield * 100, 'f', 1) +
                             QStringLiteral("% (%1 / 300)").arg(spread.Passing)));
    QVERIFY(
        figures.contains(QStringLiteral("-3dB 周波数: 平均 ") + Eng(spread.ThreeDbHz.Mean, "Hz")));
  }

  // The part search works on the stage chosen in the table (none for the first-order stage);
  // "適用" puts the chosen set into that stage, and the whole filter is drawn with it.
  void partSearchOfTheChosenStage() {
    ShowCascadeWindow();
    Find<QSpinBox>("SpinOrder")->setValue(5);
    QVERIFY(Calculate());
    auto* sets = Cascade()
                     ->findChild<QWidget*>(QStringLiteral("PageSearch"))
                     ->findChild<QTableWidget*>(QStringLiteral("TableSets"));
    Find<QTableWidget>("TableStages")->selectRow(0);  // the first-order stage
    QVERIFY(sets->rowCount() <= 1);
    QVERIFY(Cascade()
                ->findChild<QWidget*>(QStringLiteral("PageSearch"))
                ->findChild<QLabel*>(QStringLiteral("LabelRequest"))
                ->text()
                .isEmpty());
    Find<QTableWidget>("TableStages")->selectRow(2);
    QVERIFY(QTest::qWaitFor([sets] { return sets->rowCount() > 2; }, 30000));

    CascadeRequest request;
    request.Prototype.Order = 5;
    const CascadeStage stage = DesignCascade(request).Stages[2];
    PartSearchRequest search;
    search.Form = stage.Form;
    search.Fo = stage.Target.Fo;
    search.Q = stage.Target.Q;
    search.H = stage.Target.H;
    const PartSet second = SearchPartSets(search).Sets[1];
    sets->selectRow(2);
    Click(Cascade()
              ->findChild<QWidget*>(QStringLiteral("PageSearch"))
              ->findChild<QPushButton*>(QStringLiteral("ButtonApply")));
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join(QLatin1Char('\n'))));
    // The page speaks of the chosen stage's parts, not of the main window's.
    const QString note = Cascade()
                             ->findChild<QWidget*>(QStringLiteral("PageSearch"))
                             ->findChild<QLabel*>(QStringLiteral("LabelSearchNote"))
                             ->text();
    QVERIFY2(
        note.contains(QStringLiteral("選んだ段の部品")) && !note.contains(QStringLiteral("主画面")),
        qPrintable(note));
    QCOMPARE(StageCell(2, ColumnR1), Eng(second.Parts.R1, "Ω"));
    QCOMPARE(StageCell(2, ColumnR1 + 4), Eng(second.Parts.C1, "F"));
    QCOMPARE(StageCell(2, ColumnResultFo), Eng(second.Result.Fo, "Hz"));

    // Saved, and opened again after another design: the applied set is back in its stage.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("applied.json"));
    SetSaveFileNameHook([&](const QString&) { return name; });
    Click(Find<QPushButton>("ButtonSaveDesign"));
    const TWindowState applied = WindowState();
    Find<QSpinBox>("SpinOrder")->setValue(3);
    QVERIFY(Calculate());
    QCOMPARE(Find<QTableWidget>("TableStages")->rowCount(), 2);
    SetOpenFileNameHook([&](const QString&) { return name; });
    Click(Find<QPushButton>("ButtonOpenDesign"));
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join(QLatin1Char('\n'))));
    QCOMPARE(StageCell(2, ColumnR1), Eng(second.Parts.R1, "Ω"));
    QCOMPARE(StageCell(2, ColumnR1 + 1), Eng(second.Parts.R2, "Ω"));
    QCOMPARE(StageCell(2, ColumnR1 + 4), Eng(second.Parts.C1, "F"));
    QCOMPARE(StageCell(2, ColumnR1 + 5), Eng(second.Parts.C2, "F"));
    QCOMPARE(StageCell(2, ColumnResultFo), Eng(second.Result.Fo, "Hz"));
    // The same tables, figures and curves; the entries hold the same numbers, written anew.
    const auto shown = [](QStringList texts) {
      texts.removeIf([](const QString& text) { return text.startsWith(QStringLiteral("Edit")); });
      return texts;
    };
    QCOMPARE(shown(WindowState().Texts), shown(applied.Texts));
    QVERIFY(WindowState().Curves == applied.Curves);
    QCOMPARE(Find<QLineEdit>("EditH")->text(), QStringLiteral("1"));

    // A script reads the same file: the stage holds the applied set to the last bit.
#ifdef CORVANE_CLI_PROGRAM
    const TProgramRun run = RunCli(
        {QStringLiteral("cascade"), QStringLiteral("--open"), name, QStringLiteral("--json")});
    QCOMPARE(run.Status, 0);
    const nlohmann::json json = nlohmann::json::parse(run.Out.toStdString());
    const nlohmann::json& parts = json["stages"][2]["parts"];
    QCOMPARE(parts["r1"].get<double>(), second.Parts.R1);
    QCOMPARE(parts["r2"].get<double>(), second.Parts.R2);
    QCOMPARE(parts["c1"].get<double>(), second.Parts.C1);
    QCOMPARE(parts["c2"].get<double>(), second.Parts.C2);
    QVERIFY(parts["r3"].is_null());
    QVERIFY(json["stages"][2]["from_search"].get<bool>());
    QVERIFY(!json["stages"][1]["from_search"].get<bool>());
#endif
  }

  // The part search follows the chosen stage as it now stands: after another design, a file
  // opened or another stage chosen, nothing of the stage before is left to apply; the search
  // runs for the stage now chosen, and "適用" puts a set meeting its target into it.
  void partSearchFollowsTheChosenStage_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("fc from 1k to 2k") << "fc";
    QTest::newRow("a design of another order") << "order";
    QTest::newRow("a file opened") << "file";
    QTest::newRow("another stage chosen") << "stage";
  }
  void partSearchFollowsTheChosenStage() {
    QFETCH(QString, change);
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    Find<QSpinBox>("SpinOrder")->setValue(4);
    Type("EditFc", QStringLiteral("1k"));
    QVERIFY(Calculate());
    auto* page = Cascade()->findChild<QWidget*>(QStringLiteral("PageSearch"));
    Find<QTabWidget>("Tabs")->setCurrentWidget(page);
    auto* sets = page->findChild<QTableWidget*>(QStringLiteral("TableSets"));
    auto* request = page->findChild<QLabel*>(QStringLiteral("LabelRequest"));
    auto* apply = page->findChild<QPushButton*>(QStringLiteral("ButtonApply"));
    auto* stages = Find<QTableWidget>("TableStages");
    const auto searched = [sets] {
      return QTest::qWaitFor([sets] { return sets->rowCount() > 2; }, 30000);
    };
    QVERIFY(searched());
    QCOMPARE(stages->currentRow(), 0);
    const QString before = request->text();
    QVERIFY2(before.contains(QStringLiteral("fo ") + StageCell(0, ColumnTargetFo)),
             qPrintable(before));
    sets->selectRow(1);
    QVERIFY(apply->isEnabled());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (change == QStringLiteral("fc")) {
      Type("EditFc", QStringLiteral("2k"));
      QVERIFY(Calculate());
    } else if (change == QStringLiteral("order")) {
      Find<QSpinBox>("SpinOrder")->setValue(6);
      QVERIFY(Calculate());
    } else if (change == QStringLiteral("file")) {
      CascadeSettings settings;
      settings.Design.Prototype.Order = 4;
      settings.Design.FcHz = 2e3;
      const QString name = dir.filePath(QStringLiteral("2k.json"));
      QVERIFY(WriteFile(name, DesignFile(settings)));
      SetOpenFileNameHook([&](const QString&) { return name; });
      Click(Find<QPushButton>("ButtonOpenDesign"));
      QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
      QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join(QLatin1Char('\n'))));
    } else {
      stages->selectRow(1);
    }
    // The sets of the stage before are gone with the choice of one of them.
    QVERIFY(!apply->isEnabled());
    const int row = stages->currentRow();
    QCOMPARE(row, change == QStringLiteral("stage") ? 1 : 0);
    QVERIFY2(request->text() != before, qPrintable(request->text()));
    QVERIFY2(request->text().contains(QStringLiteral("fo ") + StageCell(row, ColumnTargetFo)),
             qPrintable(request->text()));
    QVERIFY(searched());
    sets->selectRow(1);
    Click(apply);
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join(QLatin1Char('\n'))));
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("LabelStatus"))->text(),
             QStringLiteral("1 番の組を選んだ段に適用しました"));
    // The best set of the stage's own search: close to its target, not a set of the stage
    // before (half or twice the fo, or another Q).
    for (const int column : {ColumnFoError, ColumnQError}) {
      QString error = StageCell(row, column);
      error.remove(QLatin1Char('%'));
      bool number = false;
      const double percent = error.toDouble(&number);
      QVERIFY2(number && std::fabs(percent) < 3, qPrintable(StageCell(row, column)));
    }
  }

  // A spread of a million samples of ten stages runs for seconds. 中止, closing the window and
  // destroying it each stop its calculation, not only its result: the thread pool is empty again
  // within a bound that a calculation left running would miss.
  void spreadStopsWithItsWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("中止") << "cancel";
    QTest::newRow("window closed") << "close";
    QTest::newRow("window destroyed") << "destroy";
  }
  void spreadStopsWithItsWindow() {
    QFETCH(QString, how);
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    Find<QSpinBox>("SpinOrder")->setValue(10);
    QVERIFY(Calculate());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    Find<QTabWidget>("Tabs")->setCurrentIndex(3);
    Type("EditSamples", QStringLiteral("1000000"));
    auto* busy = Find<QWidget>("BusySpread");
    auto* cancel = busy->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
    auto* status = busy->findChild<QLabel*>(QStringLiteral("LabelStatus"));
    Click(Find<QPushButton>("ButtonRunSpread"));
    QVERIFY(QTest::qWaitFor([cancel] { return cancel->isVisible(); }, 20000));
    if (how == QStringLiteral("cancel")) {
      Click(cancel);
      QCOMPARE(status->text(), QStringLiteral("中止しました"));
    } else if (how == QStringLiteral("close")) {
      Cascade()->close();
      QVERIFY(status->text().contains(QStringLiteral("閉じた")));
    } else {
      delete Cascade();
      QVERIFY(Cascade() == nullptr);
    }
    QElapsedTimer returned;
    returned.start();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(kStoppedRunBoundMs));
    qInfo("the spread's calculation returned %lld ms after it was stopped", returned.elapsed());
    QTest::qWait(50);
    if (how == QStringLiteral("destroy")) return;
    QVERIFY(Find<QLabel>("LabelSpreadFigures")->text().isEmpty());
    QVERIFY(!cancel->isVisible());
    if (how == QStringLiteral("close")) {
      ShowCascadeWindow();
      QVERIFY(status->text().contains(QStringLiteral("閉じた")));
    }
    // 計算 runs the page again.
    Type("EditSamples", QStringLiteral("20"));
    Click(Find<QPushButton>("ButtonRunSpread"));
    QVERIFY(QTest::qWaitFor([status] { return status->text().contains(QStringLiteral("20 回")); },
                            20000));
  }

  // 中止 stops the spread's calculation at once, and 計算 again, right after 中止 or during a
  // run, waits for the calculation before it to return: the page never has two on the thread
  // pool, and it shows the newest run's result only.
  void spreadRunsOneCalculationAtATime_data() {
    QTest::addColumn<bool>("cancelFirst");
    QTest::newRow("計算 right after 中止") << true;
    QTest::newRow("計算 during a run") << false;
  }
  void spreadRunsOneCalculationAtATime() {
    QFETCH(bool, cancelFirst);
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    Find<QSpinBox>("SpinOrder")->setValue(10);
    QVERIFY(Calculate());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    // Room on the pool for a second calculation, were the page to start one.
    QThreadPool::globalInstance()->setMaxThreadCount(
        std::max(4, QThreadPool::globalInstance()->maxThreadCount()));
    Find<QTabWidget>("Tabs")->setCurrentIndex(3);
    auto* run = Find<QObject>("RunSpread");
    auto* busy = Find<QWidget>("BusySpread");
    auto* cancel = busy->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
    auto* status = busy->findChild<QLabel*>(QStringLiteral("LabelStatus"));
    auto* calculate = Find<QPushButton>("ButtonRunSpread");
    const auto startLong = [&] {
      Type("EditSamples", QStringLiteral("1000000"));
      Click(calculate);
      return QTest::qWaitFor([cancel] { return cancel->isVisible(); }, 20000);
    };

    // A calculation stopped returns within a few samples' time.
    QVERIFY(startLong());
    QElapsedTimer stopping;
    stopping.start();
    cancel->click();
    QCOMPARE(status->text(), QStringLiteral("中止しました"));
    QVERIFY(
        QTest::qWaitFor([run] { return !run->property("working").toBool(); }, kStoppedRunBoundMs));
    qInfo("the spread's calculation returned %lld ms after 中止", stopping.elapsed());

    // Again, and 計算 before the stopped calculation has been seen to return.
    QVERIFY(startLong());
    if (cancelFirst) cancel->click();
    Type("EditSamples", QStringLiteral("20"));
    calculate->click();
    QVERIFY(run->property("working").toBool());
    QVERIFY(QTest::qWaitFor(
        [status] { return status->text().contains(QStringLiteral("回の試行")); }, 20000));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(kStoppedRunBoundMs));
    QTest::qWait(50);
    QCOMPARE(status->text(), QStringLiteral("20 回の試行"));
    QVERIFY2(Find<QLabel>("LabelSpreadFigures")->text().contains(QStringLiteral("/ 20)")),
             qPrintable(Find<QLabel>("LabelSpreadFigures")->text()));
    QCOMPARE(run->property("mostAtOnce").toInt(), 1);
    QVERIFY(!cancel->isVisible());
  }

  // On a screen smaller than the window it opens wholly on the screen's work area, frame and all,
  // shrunk to it, with the busy row and the stage table inside; on a large one at its own size.
  void opensWhollyOnItsScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("shrunk");  // else at its own height, 780 inside the frame
    QTest::newRow("1366 x 768, task bar 40") << QSize(1366, 768) << true;
    QTest::newRow("1600 x 1000, task bar 40") << QSize(1600, 1000) << false;
    QTest::newRow("2560 x 1440, task bar 40") << QSize(2560, 1440) << false;
  }
  void opensWhollyOnItsScreen() {
    QFETCH(QSize, screen);
    QFETCH(bool, shrunk);
    TMessageBoxHooks hooks;
    hooks.Monitors = [screen] {
      return std::vector<TMonitorInfo>{
          {{0, 0, screen.width(), screen.height()}, {0, 0, screen.width(), screen.height() - 40}}};
    };
    Recorder.reset();
    Recorder = std::make_unique<TMessageRecorder>(hooks);
    FormMain->move(screen.width() / 2, screen.height() / 2);
    QTRY_COMPARE(FormMain->frameGeometry().topLeft(),
                 QPoint(screen.width() / 2, screen.height() / 2));
    ShowCascadeWindow();
    QWidget* window = Cascade();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect frame = window->frameGeometry();
    const QRect work(0, 0, screen.width(), screen.height() - 40);
    QVERIFY2(work.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())));
    QVERIFY(window->width() >= 1180);
    if (shrunk) {
      QCOMPARE(frame.height(), work.height());
    } else {
      QCOMPARE(window->height(), 780);
    }
    // Centred over the main window as far as the work area lets it.
    const QRect owner = FormMain->frameGeometry();
    const int centredLeft = owner.center().x() - frame.width() / 2;
    QVERIFY(std::abs(frame.left() - std::clamp(centredLeft, 0, work.width() - frame.width())) <= 1);
    for (const char* name : {"BusyCascade", "TableStages", "ButtonCalc", "ButtonOpenDesign"}) {
      auto* widget = Find<QWidget>(name);
      const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
      QVERIFY2(window->rect().contains(inWindow), name);
    }
  }

  // Closing the window during a design stops it; the window shows the design it had, and why the
  // new one is missing.
  void closingStopsTheDesign() {
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    const QString firstPartBefore = StageCell(0, ColumnR1);
    Find<QSpinBox>("SpinOrder")->setValue(10);
    Find<QComboBox>("ComboER")->setCurrentText(QStringLiteral("192"));
    Find<QComboBox>("ComboEC")->setCurrentText(QStringLiteral("192"));
    Find<QCheckBox>("CheckBest")->setChecked(true);
    Click(Find<QPushButton>("ButtonCalc"));
    QVERIFY(Running());
    Cascade()->close();
    QCOMPARE(Find<QLabel>("LabelStatus")->text(), QStringLiteral("閉じたため中止しました"));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(kStoppedRunBoundMs));
    QTest::qWait(50);
    ShowCascadeWindow();
    QCOMPARE(Find<QLabel>("LabelStatus")->text(), QStringLiteral("閉じたため中止しました"));
    QCOMPARE(StageCell(0, ColumnR1), firstPartBefore);
    QVERIFY(Recorder->Boxes.empty());
  }

  // A long design (the best part sets of many stages on fine series) shows the busy bar after a
  // while and stops at 中止, leaving the design shown before.
  void longRunCanBeCancelled() {
    ShowCascadeWindow();
    QVERIFY(QTest::qWaitFor([] { return !Running(); }, 20000));
    const int rowsBefore = Find<QTableWidget>("TableStages")->rowCount();
    const QString firstPartBefore = StageCell(0, ColumnR1);
    Find<QSpinBox>("SpinOrder")->setValue(10);
    Find<QComboBox>("ComboER")->setCurrentText(QStringLiteral("192"));
    Find<QComboBox>("ComboEC")->setCurrentText(QStringLiteral("192"));
    Find<QCheckBox>("CheckBest")->setChecked(true);
    // However fast the machine, the design cannot end before its busy bar is due: the window's
    // run holds it back until the bar shows.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    auto* run = Find<QObject>("RunCascade");
    QVERIFY(run->setProperty("held", true));
    Click(Find<QPushButton>("ButtonCalc"));
    auto* cancel = Find<QPushButton>("ButtonCancel");
    const bool shown = QTest::qWaitFor([cancel] { return cancel->isVisible(); }, 5000);
    // Beside the bar and 中止 the state keeps one line.
    auto* status = Find<QWidget>("BusyCascade")->findChild<QLabel*>(QStringLiteral("LabelStatus"));
    const bool oneLine = QTest::qWaitFor(
        [status] {
          return status->width() >= status->fontMetrics().horizontalAdvance(status->text());
        },
        1000);
    const int height = status->heightForWidth(status->width());
    // The design starts now and is cancelled while it runs: its result, had it ended at once,
    // would wait for the event loop, which the click does not run.
    QVERIFY(run->setProperty("held", false));
    QVERIFY(shown);
    QVERIFY(Running());
    QVERIFY(Find<QProgressBar>("Progress")->isVisible());
    QVERIFY(oneLine);
    QVERIFY2(height < 2 * status->fontMetrics().height(), qPrintable(QString::number(height)));
    cancel->click();
    QCOMPARE(Find<QLabel>("LabelStatus")->text(), QStringLiteral("中止しました"));
    QVERIFY(!cancel->isVisible());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(kStoppedRunBoundMs));
    QTest::qWait(50);
    QCOMPARE(Find<QLabel>("LabelStatus")->text(), QStringLiteral("中止しました"));
    QCOMPARE(Find<QTableWidget>("TableStages")->rowCount(), rowsBefore);
    QCOMPARE(StageCell(0, ColumnR1), firstPartBefore);
  }
};

QTEST_MAIN(TCascadeWindowTest)
#include "test_cascade_window.moc"
