// The response window driven through the main window: opened by a click on each circuit diagram,
// redrawn after every design and analysis, empty without a result, the op-amp's GBW, and the
// three saves with their failures. The window comes from its module, as in the program; the test
// reaches its controls by their object names.

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <memory>

#include "engine/numeric/eng_value.h"
#include "engine/numeric/figure_text.h"
#include "engine/response/response_csv.h"
#include "engine/response/response_figures.h"
#include "engine/response/spice_netlist.h"
#include "engine/response/stage_response.h"
#include "engine/response/step_response.h"
#include "tests/support/chart_test_support.h"
#include "tests/support/window_test_support.h"
#include "ui/main/form_main.h"
#include "ui/main/response_window_host.h"

namespace {

// Rows of the table of figures.
enum {
  RowFo,
  RowQ,
  RowPassBand,
  RowCutoff,
  RowPeakHz,
  RowPeakDb,
  RowPhase,
  RowOvershoot,
  RowSettling,
  RowFoShift,
  RowQShift
};
enum { ColumnRequest, ColumnResult };

QWidget* Response() { return ResponseWindowWidget(); }

template <typename T>
T* Find(const char* name) {
  return Response() != nullptr ? Response()->findChild<T*>(QLatin1String(name)) : nullptr;
}

bool ShowsResult() {
  const auto* stack = Find<QStackedWidget>("Stack");
  return stack != nullptr && stack->currentWidget() == Find<QTabWidget>("Tabs");
}

QString Figure(int row, int column) {
  const QTableWidgetItem* cell = Find<QTableWidget>("TableFigures")->item(row, column);
  return cell != nullptr ? cell->text() : QString();
}

QLineSeries* Curve(const char* chart, const QString& name) {
  for (QAbstractSeries* series : Find<QChartView>(chart)->chart()->series()) {
    if (series->name().startsWith(name)) return qobject_cast<QLineSeries*>(series);
  }
  return nullptr;
}
QLineSeries* ResultCurve(const char* chart) { return Curve(chart, QStringLiteral("結果")); }
QLineSeries* RequestCurve(const char* chart) { return Curve(chart, QStringLiteral("指定値")); }

// The x axis of a chart in its own units (log10 of hertz on a frequency axis).
const QValueAxis* AxisX(const char* chart) {
  return qobject_cast<QValueAxis*>(Find<QChartView>(chart)->chart()->axes(Qt::Horizontal).front());
}

double Field(const QLineEdit* edit) { return ParseEngValue(edit->text().toStdU16String()); }

// The parts now in the main window's fields.
StageParts FieldParts() {
  const TFormMain& f = *FormMain;
  return {Field(f.EditR1), Field(f.EditR2), Field(f.EditR3),
          Field(f.EditR4), Field(f.EditC1), Field(f.EditC2)};
}

QString Trimmed(const QLineEdit* edit) { return edit->text().trimmed(); }

void Design(const QString& fo, const QString& q, const QString& h) {
  TypeInto(FormMain->EditFo, fo);
  TypeInto(FormMain->EditQ, q);
  TypeInto(FormMain->EditH, h);
  Click(FormMain->ButtonCalc);
}

void EnterGbw(const QString& text) {
  auto* edit = Find<QLineEdit>("EditGbw");
  edit->setFocus();
  TypeInto(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

QLabel* VisibleDiagram() {
  for (QLabel* diagram :
       {FormMain->ImageLPF, FormMain->ImageLPF2, FormMain->ImageHPF, FormMain->ImageHPF2}) {
    if (diagram->isVisible()) return diagram;
  }
  return nullptr;
}

void OpenResponseWindow() { QTest::mouseClick(VisibleDiagram(), Qt::LeftButton); }

QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestResponseWindow : public TMainWindowTest {
  Q_OBJECT

 private slots:
  void init() {
    TMainWindowTest::init();
    SetSaveFileNameHook([this](const QString& suggested) {
      Suggested = suggested;
      return ChosenName;
    });
  }

  void cleanup() {
    SetSaveFileNameHook({});
    TMainWindowTest::cleanup();
    ChosenName.clear();
  }

  // Each of the four diagrams shows the hand and the hint and opens the window, which is a window
  // of its own owned by the main window and leaves the main window usable.
  void eachDiagramOpensTheWindow_data() {
    QTest::addColumn<bool>("highPass");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("diagram");
    QTest::newRow("low-pass") << false << false << "ImageLPF";
    QTest::newRow("low-pass, gain resistors") << false << true << "ImageLPF2";
    QTest::newRow("high-pass") << true << false << "ImageHPF";
    QTest::newRow("high-pass, gain resistors") << true << true << "ImageHPF2";
  }
  void eachDiagramOpensTheWindow() {
    QFETCH(bool, highPass);
    QFETCH(bool, equal);
    QFETCH(QString, diagram);
    if (highPass) QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    if (equal) QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    QLabel* shown = VisibleDiagram();
    QVERIFY(shown != nullptr);
    QCOMPARE(shown->objectName(), diagram);
    QCOMPARE(shown->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(shown->toolTip(), QStringLiteral("クリックで周波数特性を表示します"));

    QVERIFY(Response() == nullptr);  // made on first use only
    QTest::mouseClick(shown, Qt::LeftButton);
    QVERIFY(Response() != nullptr);
    QVERIFY(Response()->isVisible());
    QVERIFY(Response()->isWindow());
    QCOMPARE(Response()->parentWidget(), FormMain);
    QCOMPARE(Response()->windowTitle(), QStringLiteral("周波数特性"));
    QCOMPARE(Response()->windowModality(), Qt::NonModal);
    QVERIFY(FormMain->isEnabled());
    QVERIFY(Recorder->Boxes.empty());
    QVERIFY(!ShowsResult());  // nothing calculated yet
  }

  void everyDiagramHasTheHandAndTheHint() {
    for (QLabel* diagram :
         {FormMain->ImageLPF, FormMain->ImageLPF2, FormMain->ImageHPF, FormMain->ImageHPF2}) {
      QCOMPARE(diagram->cursor().shape(), Qt::PointingHandCursor);
      QCOMPARE(diagram->toolTip(), QStringLiteral("クリックで周波数特性を表示します"));
    }
  }

  // Parts no one sells (fo 1 kHz at Q 10⁶ asks for femtofarads) are
  // named beside the figures; a design one can build shows no such line.
  void warnsOfPartsNoOneSells() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("0.707"), QStringLiteral("1"));
    const auto* label = Find<QLabel>("LabelPartRange");
    QVERIFY(label != nullptr);
    QVERIFY(label->isHidden());
    Design(QStringLiteral("1k"), QStringLiteral("1e6"), QStringLiteral("1"));
    QVERIFY(ShowsResult());
    QVERIFY(!label->isHidden());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].startsWith(QStringLiteral("C2 (")));
    QVERIFY(lines[0].endsWith(QStringLiteral("F) は入手できる範囲 (1pF〜1F) の外です")));
    Design(QStringLiteral("1k"), QStringLiteral("0.707"), QStringLiteral("1"));
    QVERIFY(label->isHidden());
  }

  // Closed and opened again, the window is the same one, where the user left it and as large.
  void keepsItsPlaceAndSize() {
    OpenResponseWindow();
    QWidget* first = Response();
    first->move(first->pos() + QPoint(23, 17));
    first->resize(first->size() + QSize(31, 13));
    const QRect geometry = first->geometry();
    first->close();
    QVERIFY(!first->isVisible());
    OpenResponseWindow();
    QCOMPARE(Response(), first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->geometry(), geometry);
  }

  // A design draws the request beside the result; the figures are those of the fields.
  void followsADesign_data() {
    QTest::addColumn<bool>("highPass");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("h");
    QTest::newRow("low-pass follower") << false << "0.707"
                                       << "1";
    QTest::newRow("low-pass with gain") << false << "2"
                                        << "4";
    QTest::newRow("high-pass follower") << true << "1.5"
                                        << "1";
    QTest::newRow("high-pass with gain") << true << "0.8"
                                         << "2.5";
  }
  void followsADesign() {
    QFETCH(bool, highPass);
    QFETCH(QString, q);
    QFETCH(QString, h);
    OpenResponseWindow();
    if (highPass) QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    Design(QStringLiteral("2k"), q, h);
    QVERIFY(Recorder->Boxes.empty());
    QVERIFY(ShowsResult());

    // The request column is the request; the result column shows what the fields hold.
    QCOMPARE(Figure(RowFo, ColumnRequest), QStringLiteral("2.000kHz"));
    // Q as a plain number with three decimals, where the main window's field has a prefix.
    QCOMPARE(Figure(RowQ, ColumnRequest),
             QString::fromStdString(FixedFigureText(Field(FormMain->EditQ), 3, "")));
    QCOMPARE(Figure(RowFo, ColumnResult), Trimmed(FormMain->EditFor) + QStringLiteral("Hz"));
    QCOMPARE(Figure(RowQ, ColumnResult),
             QString::fromStdString(FixedFigureText(Field(FormMain->EditQr), 3, "")));
    QVERIFY(Find<QTableWidget>("TableFigures")->isRowHidden(RowFoShift));

    // The result curve is the engine's sweep of the parts in the fields over fo/100 .. 100·fo.
    const FilterKind kind = highPass ? FilterKind::HighPass : FilterKind::LowPass;
    const StageForm form = Field(FormMain->EditH) > 1 ? StageForm::Gain : StageForm::Follower;
    const auto transfer = StageTransferFromParts(kind, form, FieldParts(), OpAmpModel::Ideal());
    QVERIFY(transfer.has_value());
    const std::vector<ResponsePoint> expected =
        SweepResponse(*transfer, DefaultSweepFrequencies(*transfer));
    const QList<QPointF> gain = ResultCurve("ChartGain")->points();
    const QList<QPointF> phase = ResultCurve("ChartPhase")->points();
    QCOMPARE(gain.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); i += 50) {
      const auto at = static_cast<qsizetype>(i);
      QCOMPARE(gain[at].y(), expected[i].MagnitudeDb);
      QCOMPARE(phase[at].y(), expected[i].PhaseDeg);
      QVERIFY(std::fabs(gain[at].x() - std::log10(expected[i].FrequencyHz)) < 1e-12);
    }
    QVERIFY(std::fabs(AxisX("ChartGain")->min() - std::log10(transfer->NominalFoHz() / 100)) <
            1e-9);
    QVERIFY(std::fabs(AxisX("ChartPhase")->max() - std::log10(transfer->NominalFoHz() * 100)) <
            1e-9);

    // The requested curve: the ideal second-order response, H·Q at fo.
    const QList<QPointF> request = RequestCurve("ChartGain")->points();
    QCOMPARE(request.size(), gain.size());
    QVERIFY(RequestCurve("ChartGain")->isVisible());
    QCOMPARE(RequestCurve("ChartGain")->pen().style(), Qt::CustomDashLine);
    QCOMPARE(ResultCurve("ChartGain")->pen().style(), Qt::SolidLine);
    const double passBand = 20 * std::log10(Field(FormMain->EditH));
    const QPointF farPassBand = highPass ? request.back() : request.front();
    QVERIFY2(std::fabs(farPassBand.y() - passBand) < 0.01,
             qPrintable(QString::number(farPassBand.y())));
    QVERIFY(!ResultCurve("ChartStep")->points().isEmpty());
    QVERIFY(!ResultCurve("ChartGroupDelay")->points().isEmpty());

    // Each legend names only what its chart shows: no spread band before a spread is run.
    for (const char* chart : {"ChartGain", "ChartPhase", "ChartStep", "ChartGroupDelay"}) {
      for (QLegendMarker* marker : Find<QChartView>(chart)->chart()->legend()->markers()) {
        if (!marker->isVisible()) continue;
        const QString what = QString::fromUtf8(chart) + QStringLiteral(": ") + marker->label();
        QVERIFY2(marker->series()->isVisible(), qPrintable(what));
        QVERIFY2(marker->label() != QStringLiteral("ばらつき"), qPrintable(what));
      }
    }
  }

  // An analysis draws the parts alone: there is no request to compare with.
  void followsAnAnalysis() {
    OpenResponseWindow();
    TypeInto(FormMain->EditR1, QStringLiteral("10k"));
    TypeInto(FormMain->EditR2, QStringLiteral("22k"));
    TypeInto(FormMain->EditC1, QStringLiteral("22n"));
    TypeInto(FormMain->EditC2, QStringLiteral("4.7n"));
    Click(FormMain->ButtonTF);
    QVERIFY(Recorder->Boxes.empty());
    QVERIFY(ShowsResult());
    QCOMPARE(Figure(RowFo, ColumnResult), Trimmed(FormMain->EditFor) + QStringLiteral("Hz"));
    QCOMPARE(Figure(RowQ, ColumnResult), Trimmed(FormMain->EditQr));
    QCOMPARE(Figure(RowFo, ColumnRequest), QStringLiteral("—"));
    QVERIFY(RequestCurve("ChartGain")->points().isEmpty());
    QCOMPARE(ResultCurve("ChartGain")->points().size(), qsizetype(kDefaultSweepPoints));

    // A new analysis of other parts redraws.
    const QString before = Figure(RowFo, ColumnResult);
    TypeInto(FormMain->EditC2, QStringLiteral("2.2n"));
    Click(FormMain->ButtonTF);
    QVERIFY(Figure(RowFo, ColumnResult) != before);
    QCOMPARE(Figure(RowFo, ColumnResult), Trimmed(FormMain->EditFor) + QStringLiteral("Hz"));
  }

  // After a result, whatever leaves the main window without one leaves the window without a
  // curve: a design or an analysis stopped by a check, a mode switch, the clear button.
  void showsThatThereIsNoResult_data() {
    QTest::addColumn<int>("step");
    QTest::newRow("design stopped by a check") << 0;
    QTest::newRow("analysis with a part missing") << 1;
    QTest::newRow("switch to high-pass") << 2;
    QTest::newRow("equal components ticked") << 3;
    QTest::newRow("clear") << 4;
  }
  void showsThatThereIsNoResult() {
    QFETCH(int, step);
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("1"));
    QVERIFY(ShowsResult());
    switch (step) {
      case 0:
        Design(QStringLiteral("1k"), QString(), QStringLiteral("1"));
        QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
        break;
      case 1:
        FormMain->EditC2->clear();
        Click(FormMain->ButtonTF);
        QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
        break;
      case 2:
        QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
        break;
      case 3:
        QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
        break;
      default:
        Click(FormMain->ButtonClr);
        break;
    }
    QVERIFY(!ShowsResult());
    QVERIFY(Find<QLabel>("LabelNoResult")->isVisible());
    QVERIFY(Find<QLabel>("LabelNoResult")->text().startsWith(QStringLiteral("表示できる結果")));
    QCOMPARE(Figure(RowFo, ColumnResult), QString());
    for (const char* button : {"ButtonSaveCsv", "ButtonSavePng", "ButtonSaveNetlist"}) {
      QVERIFY(!Find<QPushButton>(button)->isEnabled());
    }
    // The next result brings the curves back.
    Click(FormMain->ButtonClr);
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("2"));
    QVERIFY(ShowsResult());
  }

  // A GBW turns the result into the finite-GBW stage: its curve, its figures and the shift of fo
  // and Q; emptied, the ideal stage returns. Text that is no positive number counts as empty.
  void gbwEntry() {
    OpenResponseWindow();
    Design(QStringLiteral("10k"), QStringLiteral("2"), QStringLiteral("1"));
    const StageParts parts = FieldParts();
    const auto ideal = StageTransferFromParts(FilterKind::LowPass, StageForm::Follower, parts,
                                              OpAmpModel::Ideal());
    const auto slow = StageTransferFromParts(FilterKind::LowPass, StageForm::Follower, parts,
                                             OpAmpModel::SinglePole(1e6));
    QVERIFY(ideal && slow);
    const QString idealFo = Figure(RowFo, ColumnResult);

    EnterGbw(QStringLiteral("1M"));
    auto* table = Find<QTableWidget>("TableFigures");
    QVERIFY(!table->isRowHidden(RowFoShift));
    QVERIFY(!table->isRowHidden(RowQShift));
    const TransferParameters shifted = PolePairParameters(*slow);
    const TransferParameters unshifted = PolePairParameters(*ideal);
    const auto text = [](double value, const char* unit) {
      return QString::fromStdString(EngFigureText(value, unit));
    };
    QCOMPARE(Figure(RowFo, ColumnResult), text(shifted.Fo, "Hz"));
    QCOMPARE(Figure(RowFoShift, ColumnResult), text(shifted.Fo - unshifted.Fo, "Hz"));
    QCOMPARE(Figure(RowQShift, ColumnResult),
             QString::fromStdString(FixedFigureText(shifted.Q - unshifted.Q, 3, "")));
    QVERIFY(Figure(RowFoShift, ColumnResult).startsWith(QLatin1Char('-')));  // the op-amp slows
    const std::vector<ResponsePoint> expected =
        SweepResponse(*slow, DefaultSweepFrequencies(*slow));
    QCOMPARE(ResultCurve("ChartGain")->points().back().y(), expected.back().MagnitudeDb);
    QVERIFY(Find<QLabel>("LabelGbwNote")->text().contains(QStringLiteral("1.000MHz")));

    EnterGbw(QString());
    QCOMPARE(Figure(RowFo, ColumnResult), idealFo);
    QVERIFY(table->isRowHidden(RowFoShift));

    EnterGbw(QStringLiteral("fast"));
    QCOMPARE(Figure(RowFo, ColumnResult), idealFo);
    QVERIFY(Find<QLabel>("LabelGbwNote")->text().contains(QStringLiteral("正しくありません")));
    QVERIFY(Recorder->Boxes.empty());

    // The GBW stays for the next design.
    EnterGbw(QStringLiteral("1M"));
    Design(QStringLiteral("10k"), QStringLiteral("2"), QStringLiteral("1"));
    QCOMPARE(Figure(RowFo, ColumnResult), text(shifted.Fo, "Hz"));
  }

  // An op-amp far too slow for the stage (GBW 1 Hz under a 1 kHz gain stage): every figure is
  // the engine's for that op-amp, as the command line gives it; the fo marks stand at the fo
  // the table lists and say which fo they are; the gain chart says that the pass band lies
  // outside the frequencies shown, and stops saying so with an ideal op-amp.
  void aSlowOpAmpShowsTheEnginesFiguresAndSaysWhatIsOutOfView() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("0.707"), QStringLiteral("2"));
    EnterGbw(QStringLiteral("1"));
    const auto transfer = StageTransferFromParts(FilterKind::LowPass, StageForm::Gain, FieldParts(),
                                                 OpAmpModel::SinglePole(1));
    QVERIFY(transfer.has_value());
    const ResponseFigures f = CalcResponseFigures(*transfer);
    // Frequencies and times with a prefix, the rest as plain numbers with three decimals.
    const auto text = [](double value, const char* unit) {
      const std::string u = unit;
      return QString::fromStdString(u == "Hz" || u == "s" ? EngFigureText(value, u)
                                                          : FixedFigureText(value, 3, u));
    };
    const struct {
      int row;
      double value;
      const char* unit;
    } rows[] = {{RowFo, f.PoleFoHz, "Hz"},          {RowQ, f.PoleQ, ""},
                {RowPassBand, f.PassBandDb, "dB"},  {RowCutoff, f.CutoffHz, "Hz"},
                {RowPhase, f.PhaseAtFoDeg, "°"},    {RowOvershoot, f.OvershootPercent, "%"},
                {RowSettling, f.SettlingTimeS, "s"}};
    for (const auto& r : rows) QCOMPARE(Figure(r.row, ColumnResult), text(r.value, r.unit));
    // The stage settles in seconds behind an op-amp of 1 Hz, not at once.
    QVERIFY2(f.SettlingTimeS > 0.5 && f.SettlingTimeS < 5, qPrintable(Figure(RowSettling, 1)));

    // The result's fo marks stand at the pole pair's fo, named so in the legend.
    for (const char* chart : {"ChartPhase", "ChartGroupDelay"}) {
      QScatterSeries* marks = nullptr;
      for (QAbstractSeries* series : Find<QChartView>(chart)->chart()->series()) {
        if (series->name() == QStringLiteral("結果 (極の組) の fo")) {
          marks = qobject_cast<QScatterSeries*>(series);
        }
      }
      QVERIFY2(marks != nullptr, chart);
      QCOMPARE(marks->count(), 1);
      QVERIFY(std::fabs(marks->at(0).x() - std::log10(f.PoleFoHz)) < 1e-12);
      const auto legend = Find<QChartView>(chart)->chart()->legend()->markers(marks);
      QVERIFY(!legend.isEmpty() && legend.front()->isVisible());
    }

    // The phase chart's legend names the marks only: no curves and no band of its own.
    for (QLegendMarker* marker : Find<QChartView>("ChartPhase")->chart()->legend()->markers()) {
      QVERIFY2(!marker->isVisible() || marker->label().contains(QStringLiteral("fo")),
               qPrintable(marker->label()));
    }

    auto* gain = Find<QChartView>("ChartGain")->chart();
    QVERIFY2(gain->title().contains(QStringLiteral("範囲の外")), qPrintable(gain->title()));
    QVERIFY(gain->title().contains(text(f.PassBandDb, "dB")));
    EnterGbw(QString());
    QCOMPARE(gain->title(), QString());
  }

  // Each save writes what the engine gives under the chosen name.
  void savesTheCurveThePictureAndTheNetlist() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("0.707"), QStringLiteral("2"));
    EnterGbw(QStringLiteral("100k"));
    const StageParts parts = FieldParts();
    const OpAmpModel opAmp = OpAmpModel::SinglePole(100e3);
    const auto transfer =
        StageTransferFromParts(FilterKind::LowPass, StageForm::Gain, parts, opAmp);
    QVERIFY(transfer.has_value());

    ChosenName = folder.filePath(QStringLiteral("sweep.csv"));
    Click(Find<QPushButton>("ButtonSaveCsv"));
    QCOMPARE(Suggested, QStringLiteral("lpf_response.csv"));
    const std::string sweep =
        ResponseCsv(SweepResponse(*transfer, DefaultSweepFrequencies(*transfer)));
    QCOMPARE(ReadAll(ChosenName), QByteArray::fromStdString(sweep));
    QVERIFY(ReadAll(ChosenName).startsWith("frequency_hz,magnitude_db,phase_deg,group_delay_s\n"));

    Find<QTabWidget>("Tabs")->setCurrentIndex(1);
    ChosenName = folder.filePath(QStringLiteral("step.csv"));
    Click(Find<QPushButton>("ButtonSaveCsv"));
    QCOMPARE(Suggested, QStringLiteral("lpf_step.csv"));
    const QByteArray step = ReadAll(ChosenName);
    QVERIFY(step.startsWith("time_s,output\n0,0\n"));
    QCOMPARE(step.count('\n'), qsizetype(kDefaultStepPoints + 1));

    ChosenName = folder.filePath(QStringLiteral("picture.png"));
    Click(Find<QPushButton>("ButtonSavePng"));
    const QImage picture(ChosenName);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), Find<QTabWidget>("Tabs")->currentWidget()->size());

    ChosenName = folder.filePath(QStringLiteral("stage.cir"));
    Click(Find<QPushButton>("ButtonSaveNetlist"));
    QCOMPARE(Suggested, QStringLiteral("lpf.cir"));
    const auto netlist = SpiceNetlist(FilterKind::LowPass, StageForm::Gain, parts, opAmp);
    QVERIFY(netlist.has_value());
    QCOMPARE(ReadAll(ChosenName), QByteArray::fromStdString(*netlist));

    QVERIFY(Recorder->Boxes.empty());
    // A cancelled dialog saves nothing.
    ChosenName.clear();
    Click(Find<QPushButton>("ButtonSaveNetlist"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 4);
  }

  // A save that cannot write says so in the program's box and leaves nothing under the name:
  // a folder that takes no files, a folder that does not exist, and a name that is a folder.
  void aFailedSaveIsReportedAndLeavesNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("where");
    for (const char* button : {"ButtonSaveCsv", "ButtonSavePng", "ButtonSaveNetlist"}) {
      QTest::addRow("%s, folder not writable", button) << button << "/proc/corvane_saved";
      QTest::addRow("%s, no such folder", button) << button << "missing/corvane_saved";
      QTest::addRow("%s, the name is a folder", button) << button << "taken";
    }
  }
  void aFailedSaveIsReportedAndLeavesNothing() {
    QFETCH(QString, button);
    QFETCH(QString, where);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken")));
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("1"));
    ChosenName = QDir::isAbsolutePath(where) ? where : folder.filePath(where);
    Click(Response()->findChild<QPushButton*>(button));

    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    const TShownBox& box = Recorder->Boxes.front();
    QCOMPARE(box.Icon, QMessageBox::Warning);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box.Text.startsWith(QStringLiteral("ファイルを保存できませんでした。\n") + ChosenName));
    QVERIFY(!QFileInfo(ChosenName).isFile());
    // Nothing else was left behind in the folder either.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("taken")});
    QVERIFY(QDir(folder.filePath(QStringLiteral("taken"))).isEmpty());
  }

  // A failed save leaves an earlier file of the same name as it was.
  void aFailedSaveKeepsTheEarlierFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("1"));
    ChosenName = folder.filePath(QStringLiteral("kept.csv"));
    Click(Find<QPushButton>("ButtonSaveCsv"));
    const QByteArray earlier = ReadAll(ChosenName);
    QVERIFY(!earlier.isEmpty());
    // The folder stops taking new files: the save cannot even start its temporary file.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Design(QStringLiteral("2k"), QStringLiteral("1"), QStringLiteral("1"));
    Click(Find<QPushButton>("ButtonSaveCsv"));
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (Recorder->Boxes.empty()) QSKIP("the folder stays writable (run as root)");
    QCOMPARE(ReadAll(ChosenName), earlier);
  }

  // Zooming the gain chart zooms the phase chart with it and resamples both curves; the reset
  // button brings back fo/100 .. 100·fo.
  void zoomAndReset() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("3"), QStringLiteral("1"));
    auto* gain = Find<QChartView>("ChartGain");
    const double lo = AxisX("ChartGain")->min();
    const double hi = AxisX("ChartGain")->max();
    gain->chart()->zoomIn(
        QRectF(gain->chart()->plotArea().center(), gain->chart()->plotArea().size() / 4));
    QVERIFY(AxisX("ChartGain")->min() > lo);
    QCOMPARE(AxisX("ChartPhase")->min(), AxisX("ChartGain")->min());
    QCOMPARE(AxisX("ChartPhase")->max(), AxisX("ChartGain")->max());
    const QList<QPointF> points = ResultCurve("ChartPhase")->points();
    QCOMPARE(points.size(), qsizetype(kDefaultSweepPoints));
    QVERIFY(std::fabs(points.front().x() - AxisX("ChartGain")->min()) < 1e-9);
    Click(Find<QPushButton>("ButtonReset"));
    QCOMPARE(AxisX("ChartGain")->min(), lo);
    QCOMPARE(AxisX("ChartPhase")->max(), hi);
  }

  // A design far beyond usable parts (Q 1e6: a peak 120 dB above the pass band, a step that
  // cannot be computed) shows what can be shown: the gain axis covers the peak and the 0 dB pass
  // band, the phase and group delay axes their curves and marks, with the phase at 0° in the pass
  // band; no legend entry stands for nothing drawn; the step chart says that there is no step.
  // A usable design takes the message away again.
  void absurdPartsShowWhatCanBeShown() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1e6"), QStringLiteral("1"));
    QVERIFY(ShowsResult());
    const auto chart = [](const char* name) { return Find<QChartView>(name)->chart(); };
    for (const char* name : {"ChartGain", "ChartPhase", "ChartGroupDelay"}) {
      const QString misfit = QLatin1String(name) == QLatin1String("ChartGain")
                                 ? AxisMisfit(chart(name), 0)
                                 : AxisMisfit(chart(name));
      QVERIFY2(misfit.isEmpty(), qPrintable(name + QStringLiteral(": ") + misfit));
    }
    QVERIFY(ShownY(chart("ChartGain")).Hi > 100);
    QVERIFY(std::fabs(ResultCurve("ChartPhase")->points().front().y()) < 1);
    for (const char* name : {"ChartGain", "ChartPhase", "ChartStep", "ChartGroupDelay"}) {
      QVERIFY2(EmptyLegendEntries(chart(name)).isEmpty(),
               qPrintable(name + QStringLiteral(": ") +
                          EmptyLegendEntries(chart(name)).join(QStringLiteral(", "))));
    }
    QVERIFY(ShownY(chart("ChartStep")).Empty());
    QCOMPARE(chart("ChartStep")->title(),
             QStringLiteral("この部品ではステップ応答を計算できません"));
    QVERIFY(!ChartAxis(chart("ChartStep"), Qt::Horizontal)->isVisible());

    Design(QStringLiteral("1k"), QStringLiteral("0.707"), QStringLiteral("1"));
    QVERIFY(!ShownY(chart("ChartStep")).Empty());
    QCOMPARE(chart("ChartStep")->title(), QString());
    QVERIFY(ChartAxis(chart("ChartStep"), Qt::Horizontal)->isVisible());
    QVERIFY(EmptyLegendEntries(chart("ChartStep")).isEmpty());
  }

 private:
  QString ChosenName;
  QString Suggested;
};

QTEST_MAIN(TestResponseWindow)
#include "test_response_window.moc"
