// The design-aid tabs of the response window, driven through the main window: the best part sets
// with the design's own rounding beside them and "適用" back into the main window, the tolerance
// spread with its histograms, table and band on the gain chart, the sensitivities with the
// op-amp bandwidth the stage needs, and the runs off the window's thread (cancelled, and a late
// result that must not overwrite a newer one). Every figure is checked against the engine.

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <cmath>
#include <memory>
#include <string>

#include "engine/aids/needed_gbw.h"
#include "engine/aids/part_search.h"
#include "engine/aids/sensitivity.h"
#include "engine/numeric/eng_value.h"
#include "engine/numeric/figure_text.h"
#include "engine/numeric/histogram.h"
#include "engine/response/stage_response.h"
#include "engine/stage/stage_transfer.h"
#include "engine/tolerance/spread_band.h"
#include "engine/tolerance/tolerance_spread.h"
#include "tests/support/window_test_support.h"
#include "ui/main/form_main.h"
#include "ui/main/report_output.h"
#include "ui/main/response_window_host.h"

namespace {

constexpr int kLongWaitMs = 60000;  // a run of a million samples under the sanitizers
// A bound on the time a stopped calculation takes to return, ten times what it may take: the
// runs stopped would go on for seconds.
constexpr int kStoppedRunBoundMs = 1000;

QWidget* Response() { return ResponseWindowWidget(); }

template <typename T>
T* Find(const char* name) {
  return Response() != nullptr ? Response()->findChild<T*>(QLatin1String(name)) : nullptr;
}

template <typename T>
T* FindOn(const char* page, const char* name) {
  QWidget* owner = Find<QWidget>(page);
  return owner != nullptr ? owner->findChild<T*>(QLatin1String(name)) : nullptr;
}

double Field(const QLineEdit* edit) { return ParseEngValue(edit->text().toStdU16String()); }

StageParts FieldParts(StageForm form) {
  const TFormMain& f = *FormMain;
  StageParts parts{Field(f.EditR1), Field(f.EditR2), Field(f.EditR3),
                   Field(f.EditR4), Field(f.EditC1), Field(f.EditC2)};
  if (form == StageForm::Follower) parts.R3 = parts.R4 = kNoValue;
  return parts;
}

// A figure as the window shows it: frequencies with a prefix, Q and H as plain numbers.
QString ShownFigure(double value, const char* unit) {
  const std::string u = unit;
  return QString::fromStdString(u == "Hz" ? EngFigureText(value, u) : FixedFigureText(value, 3, u));
}

QString FieldText(double value) { return QString::fromStdU16String(FormatEngValue(value, 8, 3)); }

QString Cell(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item != nullptr ? item->text() : QString();
}

void Design(const QString& fo, const QString& q, const QString& h) {
  TypeInto(FormMain->EditFo, fo);
  TypeInto(FormMain->EditQ, q);
  TypeInto(FormMain->EditH, h);
  Click(FormMain->ButtonCalc);
}

void OpenResponseWindow() { ShowResponseWindow(); }

void Enter(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  TypeInto(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// Columns of the table of sets and rows and columns of the spread and sensitivity tables.
enum { ColR1, ColR2, ColR3, ColR4, ColC1, ColC2, ColFo, ColQ, ColH, ColFoErr, ColQErr, ColHErr };
enum { RowMean, RowStdDev, RowMin, RowMax, RowLow, RowHigh, RowWorstMin, RowWorstMax };
enum { ColumnFo, ColumnQ, ColumnH };

QTableWidget* SetsTable() { return FindOn<QTableWidget>("PageSearch", "TableSets"); }
QTableWidget* SpreadTable() { return Find<QTableWidget>("TableSpread"); }
QProgressBar* SpreadProgress() { return FindOn<QProgressBar>("PageSpread", "Progress"); }
QLabel* SpreadStatus() { return FindOn<QLabel>("PageSpread", "LabelStatus"); }

bool SetsShown() { return SetsTable() != nullptr && SetsTable()->rowCount() > 1; }
bool SpreadShown() { return !Cell(SpreadTable(), RowMean, ColumnFo).isEmpty(); }

// The row of a set as the table should show it.
QStringList RowTexts(const PartSet& set) {
  const auto part = [](double value, const char* unit) {
    if (!std::isfinite(value)) return QStringLiteral("—");
    // The engineering text without trailing zeros.
    QString text = QString::fromStdString(EngText(value, 3));
    qsizetype end = text.size();
    while (end > 0 && !text[end - 1].isDigit()) --end;
    QString number = text.left(end);
    while (number.contains(QLatin1Char('.')) && number.endsWith(QLatin1Char('0'))) number.chop(1);
    if (number.endsWith(QLatin1Char('.'))) number.chop(1);
    return number + text.mid(end) + QString::fromUtf8(unit);
  };
  const auto percent = [](double fraction, bool sign) {
    if (!std::isfinite(fraction)) return QStringLiteral("—");
    const double value = sign ? fraction * 100 : std::fabs(fraction) * 100;
    QString text = QString::number(value, 'f', 3);
    if (text == QLatin1String("-0.000")) text = QStringLiteral("0.000");
    if (sign && text != QLatin1String("0.000") && value > 0) text.prepend(QLatin1Char('+'));
    return text + QLatin1Char('%');
  };
  const StageParts& p = set.Parts;
  return {part(p.R1, "Ω"),
          part(p.R2, "Ω"),
          part(p.R3, "Ω"),
          part(p.R4, "Ω"),
          part(p.C1, "F"),
          part(p.C2, "F"),
          ShownFigure(set.Result.Fo, "Hz"),
          ShownFigure(set.Result.Q, ""),
          ShownFigure(set.Result.H, ""),
          percent(set.FoError, true),
          percent(set.QError, true),
          percent(set.HError, true),
          part(p.C3, "F")};  // C3, the last column, shown after C2 where a circuit has one
}

QStringList TableRow(const QTableWidget* table, int row) {
  QStringList texts;
  for (int column = 0; column < table->columnCount(); ++column) texts << Cell(table, row, column);
  return texts;
}

struct TFormCase {
  const char* Name;
  bool HighPass;
  bool Equal;
  const char* Q;
  const char* H;
  StageForm Form;
};

const TFormCase kFormCases[] = {
    {"low-pass follower", false, false, "0.707", "1", StageForm::Follower},
    {"high-pass gain stage", true, false, "1.2", "2", StageForm::Gain},
    {"low-pass equal components", false, true, "0.8", "1", StageForm::EqualComponents},
};

void DesignCase(const TFormCase& c) {
  if (c.HighPass) QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
  if (c.Equal) QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
  Design(QStringLiteral("1.5k"), QString::fromLatin1(c.Q), QString::fromLatin1(c.H));
}

// The search the tab runs after DesignCase: the main window's E24 / E12 and 10 kΩ.
PartSearchRequest SearchRequest(const TFormCase& c) {
  PartSearchRequest r;
  r.Kind = c.HighPass ? FilterKind::HighPass : FilterKind::LowPass;
  r.Form = c.Form;
  r.Fo = 1.5e3;
  r.Q = QString::fromLatin1(c.Q).toDouble();
  r.H = c.Form == StageForm::EqualComponents ? 3 - 1 / r.Q : QString::fromLatin1(c.H).toDouble();
  r.ESeriesR = 24;
  r.ESeriesC = 12;
  r.ReferenceZ = 10e3;
  r.Top = 10;
  return r;
}

QString FiguresCell(int row, int column) {
  return Cell(Find<QTableWidget>("TableFigures"), row, column);
}

// The points of the dashed request curve on the gain chart.
qsizetype RequestPoints() {
  for (QAbstractSeries* series : Find<QChartView>("ChartGain")->chart()->series()) {
    if (series->name().startsWith(QStringLiteral("指定値"))) {
      return qobject_cast<QLineSeries*>(series)->count();
    }
  }
  return -1;
}

QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of line `line` (from 0) of CSV text.
QStringList CsvFields(const QByteArray& csv, int line) {
  const QList<QByteArray> lines = csv.split('\n');
  if (line >= lines.size()) return {};
  return QString::fromUtf8(lines[line]).split(QLatin1Char(','));
}

}  // namespace

void AddFormRows() {
  QTest::addColumn<int>("index");
  for (int i = 0; i < static_cast<int>(std::size(kFormCases)); ++i) {
    QTest::newRow(kFormCases[i].Name) << i;
  }
}

class TestResponseAids : public TMainWindowTest {
  Q_OBJECT

 private slots:

  void theWindowHasTheThreeNewTabs() {
    OpenResponseWindow();
    auto* tabs = Find<QTabWidget>("Tabs");
    QCOMPARE(tabs->count(), 6);
    QCOMPARE(tabs->tabText(3), QStringLiteral("部品探索"));
    QCOMPARE(tabs->tabText(4), QStringLiteral("ばらつき"));
    QCOMPARE(tabs->tabText(5), QStringLiteral("感度"));
  }

  // The N best sets for the form the main window analyses, best first, under the design's own
  // rounding of each part; the columns of parts the form lacks are hidden.
  void searchShowsTheBestSetsUnderTheDesign_data() { AddFormRows(); }
  void searchShowsTheBestSetsUnderTheDesign() {
    QFETCH(int, index);
    const TFormCase& c = kFormCases[index];
    OpenResponseWindow();
    DesignCase(c);
    QVERIFY(Recorder->Boxes.empty());
    QTRY_VERIFY_WITH_TIMEOUT(SetsShown(), kLongWaitMs);
    const PartSearchRequest request = SearchRequest(c);
    const PartSearchResult expected = SearchPartSets(request);
    QCOMPARE(expected.Sets.size(), std::size_t{10});
    QTableWidget* table = SetsTable();
    QCOMPARE(table->rowCount(), 11);
    for (int row = 1; row <= 10; ++row) {
      const PartSet& set = expected.Sets[static_cast<std::size_t>(row - 1)];
      QCOMPARE(TableRow(table, row), RowTexts(set));
      QCOMPARE(table->verticalHeaderItem(row)->text(), QString::number(row));
      // The error that ranks the set is the one in bold, and the row tells its size.
      int bold = -1;
      for (int column = ColFoErr; column <= ColHErr; ++column) {
        if (table->item(row, column)->font().bold()) bold = column;
      }
      const double ranking[] = {set.FoError, set.QError, set.HError};
      QVERIFY(bold >= 0);
      QCOMPARE(std::fabs(ranking[bold - ColFoErr]), set.Error);
      QCOMPARE(table->item(row, ColR1)->toolTip(), QStringLiteral("最大の誤差 ") +
                                                       QString::number(set.Error * 100, 'f', 3) +
                                                       QLatin1Char('%'));
    }
    // The reference row: the parts of the design, rated as the search rates a set.
    QCOMPARE(table->verticalHeaderItem(0)->text(), QStringLiteral("設計"));
    QCOMPARE(TableRow(table, 0), RowTexts(RatePartSet(request, FieldParts(c.Form))));
    // The best set comes at least as close as the design's rounding.
    QVERIFY(expected.Sets.front().Error <= RatePartSet(request, FieldParts(c.Form)).Error);

    const bool gainResistors = c.Form != StageForm::Follower;
    QCOMPARE(table->isColumnHidden(ColR3), !gainResistors);
    QCOMPARE(table->isColumnHidden(ColR4), !gainResistors);
    QCOMPARE(table->isColumnHidden(ColHErr), c.Form != StageForm::Gain);
    QVERIFY(
        FindOn<QLabel>("PageSearch", "LabelStatus")->text().contains(QStringLiteral("E24 / E12")));
    // Nothing is chosen yet, and the reference row cannot be applied.
    auto* apply = FindOn<QPushButton>("PageSearch", "ButtonApply");
    QVERIFY(!apply->isEnabled());
    table->selectRow(0);
    QVERIFY(!apply->isEnabled());
    table->selectRow(1);
    QVERIFY(apply->isEnabled());
  }

  // The count of sets, and a new design, search again.
  void searchFollowsTheCountAndTheRequest() {
    OpenResponseWindow();
    Design(QStringLiteral("1.5k"), QStringLiteral("0.707"), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(SetsShown(), kLongWaitMs);
    FindOn<QSpinBox>("PageSearch", "SpinTop")->setValue(3);
    QTRY_COMPARE_WITH_TIMEOUT(SetsTable()->rowCount(), 4, kLongWaitMs);
    PartSearchRequest r = SearchRequest(kFormCases[0]);
    r.Top = 3;
    QCOMPARE(TableRow(SetsTable(), 3), RowTexts(SearchPartSets(r).Sets[2]));

    Design(QStringLiteral("3.3k"), QStringLiteral("0.707"), QStringLiteral("1"));
    r.Fo = 3.3e3;
    const PartSearchResult expected = SearchPartSets(r);
    QTRY_COMPARE_WITH_TIMEOUT(TableRow(SetsTable(), 1), RowTexts(expected.Sets[0]), kLongWaitMs);
  }

  // Without a series (∞) there is nothing to search; without a design there is no request.
  void searchNeedsADesignWithASeries() {
    OpenResponseWindow();
    TypeInto(FormMain->EditR1, QStringLiteral("10k"));
    TypeInto(FormMain->EditR2, QStringLiteral("10k"));
    TypeInto(FormMain->EditC1, QStringLiteral("22n"));
    TypeInto(FormMain->EditC2, QStringLiteral("10n"));
    Click(FormMain->ButtonTF);
    QVERIFY(
        FindOn<QLabel>("PageSearch", "LabelStatus")->text().contains(QStringLiteral("定数計算")));
    QCOMPARE(SetsTable()->rowCount(), 1);

    FormMain->ComboBoxER->setCurrentText(QStringLiteral("∞"));
    Design(QStringLiteral("1k"), QStringLiteral("0.707"), QStringLiteral("1"));
    QVERIFY(FindOn<QLabel>("PageSearch", "LabelStatus")->text().contains(QStringLiteral("∞")));
    QCOMPARE(SetsTable()->rowCount(), 1);
  }

  // "適用" writes the chosen set into the main window's fields and analyses it there as the form
  // it was searched for: the results, the state and the report are those of the set; the sets
  // stay, and the reference row now shows the main window's parts, the set.
  void applyWritesTheSetAndAnalysesIt_data() { AddFormRows(); }
  void applyWritesTheSetAndAnalysesIt() {
    QFETCH(int, index);
    const TFormCase& c = kFormCases[index];
    OpenResponseWindow();
    DesignCase(c);
    QTRY_VERIFY_WITH_TIMEOUT(SetsShown(), kLongWaitMs);
    const PartSet set = SearchPartSets(SearchRequest(c)).Sets[1];
    const QStringList rows = TableRow(SetsTable(), 2);
    SetsTable()->selectRow(2);
    Click(FindOn<QPushButton>("PageSearch", "ButtonApply"));
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join(QLatin1Char('\n'))));

    TFormMain& f = *FormMain;
    QCOMPARE(f.EditR1->text(), FieldText(set.Parts.R1));
    QCOMPARE(f.EditR2->text(), FieldText(set.Parts.R2));
    QCOMPARE(f.EditC1->text(), FieldText(set.Parts.C1));
    QCOMPARE(f.EditC2->text(), FieldText(set.Parts.C2));
    if (c.Form != StageForm::Follower) {
      QCOMPARE(f.EditR3->text(), FieldText(set.Parts.R3));
      QCOMPARE(f.EditR4->text(), FieldText(set.Parts.R4));
    }
    // Analysed as the form of the set: a gain set's H is 1 + R4/R3, a follower's 1.
    const TCalcState& s = CalcState;
    QVERIFY(s.ResultValid);
    QVERIFY(!s.FromDesign);
    QCOMPARE(s.R1Raw, Field(f.EditR1));
    QCOMPARE(s.C2Raw, Field(f.EditC2));
    QVERIFY(std::fabs(s.FoOut / set.Result.Fo - 1) < 1e-12);
    QVERIFY(std::fabs(s.QOut / set.Result.Q - 1) < 1e-12);
    QVERIFY(std::fabs(s.HOut / set.Result.H - 1) < 1e-12);
    QCOMPARE(f.EditFor->text(), FieldText(set.Result.Fo));
    QCOMPARE(f.EditQr->text(), FieldText(set.Result.Q));
    QCOMPARE(f.EditHr->text(), FieldText(set.Result.H));
    // Print and Copy offer the report of the set.
    QVERIFY(f.ButtonPrint->isEnabled());
    QVERIFY(f.ButtonCopy->isEnabled());
    const QString report = BuildReportText();
    QVERIFY2(report.contains(f.EditR1->text().trimmed()), qPrintable(report));

    // The same request keeps its sets; the reference row is the applied set.
    QCOMPARE(SetsTable()->rowCount(), 11);
    QCOMPARE(TableRow(SetsTable(), 2), rows);
    QCOMPARE(SetsTable()->verticalHeaderItem(0)->text(), QStringLiteral("現在"));
    QCOMPARE(TableRow(SetsTable(), 0), rows);
    // The curves follow the main window.
    const auto* gain = Find<QChartView>("ChartGain");
    QVERIFY(gain != nullptr);
  }

  // A set is applied only as the form the main window analyses: if the main window's state no
  // longer matches the search (a design of another gain before the sets are redrawn), the apply
  // is refused and nothing is written; a mode switch empties the sets at once.
  void applyIsRefusedForAnotherForm() {
    OpenResponseWindow();
    Design(QStringLiteral("1.5k"), QStringLiteral("1.2"), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(SetsShown(), kLongWaitMs);
    const QString r1 = FormMain->EditR1->text();
    // The analysis would now take the parts for a follower.
    CalcState.HIn = 1;
    SetsTable()->selectRow(1);
    Click(FindOn<QPushButton>("PageSearch", "ButtonApply"));
    QCOMPARE(Recorder->Boxes.size(), std::size_t{1});
    QCOMPARE(Recorder->Boxes.front().Icon, QMessageBox::Warning);
    QVERIFY(Recorder->Boxes.front().Text.contains(QStringLiteral("適用できません")));
    QCOMPARE(FormMain->EditR1->text(), r1);
    QVERIFY(CalcState.FromDesign);

    CalcState.HIn = 2;
    QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    QCOMPARE(SetsTable()->rowCount(), 1);
    QVERIFY(!FindOn<QPushButton>("PageSearch", "ButtonApply")->isEnabled());
  }

  // The spread for the entries, with the window's GBW: the table, the histograms and the band on
  // the gain chart are those of the engine's run.
  void spreadShowsTheEnginesFigures_data() {
    QTest::addColumn<QString>("gbw");
    QTest::addColumn<QString>("rTolerance");
    QTest::addColumn<QString>("cTolerance");
    QTest::addColumn<QString>("samples");
    QTest::addColumn<QString>("seed");
    QTest::newRow("defaults") << ""
                              << "1%"
                              << "5%"
                              << "10000"
                              << "5489";
    QTest::newRow("other entries") << ""
                                   << "0.02"
                                   << "10%"
                                   << "2000"
                                   << "7";
    QTest::newRow("100 kHz op-amp") << "100k"
                                    << "1%"
                                    << "5%"
                                    << "3000"
                                    << "5489";
  }
  void spreadShowsTheEnginesFigures() {
    QFETCH(QString, gbw);
    QFETCH(QString, rTolerance);
    QFETCH(QString, cTolerance);
    QFETCH(QString, samples);
    QFETCH(QString, seed);
    OpenResponseWindow();
    Design(QStringLiteral("2k"), QStringLiteral("2"), QStringLiteral("2"));
    if (!gbw.isEmpty()) Enter(Find<QLineEdit>("EditGbw"), gbw);
    Enter(Find<QLineEdit>("EditRTolerance"), rTolerance);
    Enter(Find<QLineEdit>("EditCTolerance"), cTolerance);
    Enter(Find<QLineEdit>("EditSamples"), samples);
    Enter(Find<QLineEdit>("EditSeed"), seed);
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown() && SpreadStatus()->text().contains(samples),
                             kLongWaitMs);

    ToleranceRequest r;
    r.Kind = FilterKind::LowPass;
    r.Form = StageForm::Gain;
    r.Parts = FieldParts(StageForm::Gain);
    r.RTolerance = rTolerance.endsWith(QLatin1Char('%')) ? rTolerance.chopped(1).toDouble() / 100
                                                         : rTolerance.toDouble();
    r.CTolerance = cTolerance.chopped(1).toDouble() / 100;
    r.Samples = samples.toInt();
    r.Seed = seed.toULongLong();
    if (!gbw.isEmpty()) r.OpAmp = OpAmpModel::SinglePole(100e3);
    const ToleranceSpread spread = CalcToleranceSpread(r);
    QVERIFY(!spread.Problem);
    QTableWidget* table = SpreadTable();
    const auto column = [&](int col, const SpreadFigures& f, const ValueRange& w,
                            const char* unit) {
      const QStringList expected{ShownFigure(f.Mean, unit), ShownFigure(f.StdDev, unit),
                                 ShownFigure(f.Min, unit),  ShownFigure(f.Max, unit),
                                 ShownFigure(f.Low, unit),  ShownFigure(f.High, unit),
                                 ShownFigure(w.Min, unit),  ShownFigure(w.Max, unit)};
      QStringList shown;
      for (int row = RowMean; row <= RowWorstMax; ++row) shown << Cell(table, row, col);
      QCOMPARE(shown, expected);
    };
    column(ColumnFo, spread.Fo, spread.Worst.Fo, "Hz");
    column(ColumnQ, spread.Q, spread.Worst.Q, "");
    column(ColumnH, spread.H, spread.Worst.H, "");
    QVERIFY(SpreadStatus()->text().contains(QStringLiteral("乱数の種 ") + seed));
    // The tolerances as they were read: a bare ratio is shown as its percentage.
    QVERIFY2(SpreadStatus()->text().contains(
                 QStringLiteral("R %1%、C %2%").arg(r.RTolerance * 100).arg(r.CTolerance * 100)),
             qPrintable(SpreadStatus()->text()));

    // The histogram of fo: its bars count every valid sample.
    std::vector<double> fo;
    for (const TransferParameters& v : spread.Values) fo.push_back(v.Fo);
    const Histogram histogram = CalcHistogram(fo, 40);
    auto* bars =
        qobject_cast<QAreaSeries*>(Find<QChartView>("ChartSpreadFo")->chart()->series().front());
    QVERIFY(bars != nullptr);
    const QList<QPointF> outline = bars->upperSeries()->points();
    QCOMPARE(outline.size(), qsizetype(2 * 40 + 2));
    double counted = 0;
    for (qsizetype i = 1; i + 1 < outline.size(); i += 2) counted += outline[i].y();
    QCOMPARE(counted, double(r.Samples - spread.InvalidSamples));
    QCOMPARE(outline[1].y(), double(histogram.Counts.front()));

    // The band on the gain chart: the envelope of the samples' curves over the chart's sweep.
    const auto nominal = StageTransferFromParts(r.Kind, r.Form, r.Parts, r.OpAmp);
    const std::vector<double> frequencies = DefaultSweepFrequencies(*nominal);
    const GainBand band = CalcGainBand(r, frequencies);
    QAreaSeries* shownBand = nullptr;
    for (QAbstractSeries* series : Find<QChartView>("ChartGain")->chart()->series()) {
      if (series->name() == QStringLiteral("ばらつき"))
        shownBand = qobject_cast<QAreaSeries*>(series);
    }
    QVERIFY(shownBand != nullptr);
    QVERIFY(shownBand->isVisible());
    const QList<QPointF> upper = shownBand->upperSeries()->points();
    const QList<QPointF> lower = shownBand->lowerSeries()->points();
    QCOMPARE(upper.size(), qsizetype(frequencies.size()));
    for (std::size_t i = 0; i < frequencies.size(); i += 40) {
      const auto at = static_cast<qsizetype>(i);
      QCOMPARE(upper[at].y(), band.MaxDb[i]);
      QCOMPARE(lower[at].y(), band.MinDb[i]);
      QVERIFY(std::fabs(upper[at].x() - std::log10(frequencies[i])) < 1e-12);
    }
  }

  // Entries that are no tolerance, count or seed say so and show nothing, the band included.
  void spreadRejectsBadEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("tolerance of 100 %") << "EditRTolerance"
                                        << "100%"
                                        << "許容差";
    QTest::newRow("negative tolerance") << "EditCTolerance"
                                        << "-1%"
                                        << "許容差";
    // A bare number is a ratio, as on the command line: 5 is no tolerance, and the message
    // says how to write one.
    QTest::newRow("bare 5") << "EditRTolerance"
                            << "5"
                            << "抵抗の許容差は 0 以上 1 未満の値か 1% の形で入力してください";
    QTest::newRow("bare 1") << "EditCTolerance"
                            << "1"
                            << "コンデンサの許容差は 0 以上 1 未満の値か 5% の形で";
    QTest::newRow("no samples") << "EditSamples"
                                << "0"
                                << "試行数";
    QTest::newRow("samples no number") << "EditSamples"
                                       << "many"
                                       << "試行数";
    QTest::newRow("seed no number") << "EditSeed"
                                    << "-3"
                                    << "乱数の種";
    // The engine's one rule for the window and the command line: no sign, nothing past 2^64 − 1,
    // no more than a million samples.
    QTest::newRow("seed with a plus sign") << "EditSeed"
                                           << "+3"
                                           << "乱数の種";
    QTest::newRow("seed of 30 digits") << "EditSeed"
                                       << "123456789012345678901234567890"
                                       << "乱数の種";
    QTest::newRow("samples past the limit") << "EditSamples"
                                            << "1000001"
                                            << "試行数";
  }
  void spreadRejectsBadEntries() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, message);
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown(), kLongWaitMs);
    Enter(Response()->findChild<QLineEdit*>(entry), text);
    QVERIFY(SpreadStatus()->text().contains(message));
    QVERIFY(!SpreadShown());
    for (QAbstractSeries* series : Find<QChartView>("ChartGain")->chart()->series()) {
      if (series->name() == QStringLiteral("ばらつき")) QVERIFY(!series->isVisible());
    }
    QVERIFY(Recorder->Boxes.empty());
  }

  // A long run shows that it is busy and can be cancelled: its figures never appear, also once
  // the calculation has finished in the background; "計算" runs it again.
  void aLongRunCanBeCancelled() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown(), kLongWaitMs);
    Find<QTabWidget>("Tabs")->setCurrentWidget(Find<QWidget>("PageSpread"));
    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("1000000"));
    QVERIFY(!SpreadShown());
    QTRY_VERIFY_WITH_TIMEOUT(SpreadProgress()->isVisible(), kLongWaitMs);
    auto* cancel = FindOn<QPushButton>("PageSpread", "ButtonCancel");
    QVERIFY(cancel->isVisible());
    // The window answers while the run goes on.
    QVERIFY(!SpreadShown());
    Click(cancel);
    QVERIFY(!SpreadProgress()->isVisible());
    QVERIFY(!cancel->isVisible());
    QVERIFY(SpreadStatus()->text().contains(QStringLiteral("中止")));
    // The calculation itself stops: it returns long before its million samples are through.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(kStoppedRunBoundMs));
    QTest::qWait(50);
    QVERIFY(!SpreadShown());
    QVERIFY(SpreadStatus()->text().contains(QStringLiteral("中止")));

    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("500"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown(), kLongWaitMs);
  }

  // A request made while an earlier one still runs wins: the earlier result, arriving late, is
  // thrown away.
  void aNewerRequestWinsOverALateResult() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown(), kLongWaitMs);
    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("1000000"));
    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("700"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown(), kLongWaitMs);
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    QVERIFY(!SpreadProgress()->isVisible());
    QVERIFY(SpreadStatus()->text().contains(QStringLiteral("試行 700 回")));
    ToleranceRequest r;
    r.Kind = FilterKind::LowPass;
    r.Form = StageForm::Gain;
    r.Parts = FieldParts(StageForm::Gain);
    r.Samples = 700;
    QCOMPARE(Cell(SpreadTable(), RowMean, ColumnFo),
             ShownFigure(CalcToleranceSpread(r).Fo.Mean, "Hz"));
  }

  // The sensitivities of the parts in the main window and the bandwidth the stage needs.
  void sensitivityShowsTheEnginesFigures_data() { AddFormRows(); }
  void sensitivityShowsTheEnginesFigures() {
    QFETCH(int, index);
    const TFormCase& c = kFormCases[index];
    OpenResponseWindow();
    DesignCase(c);
    const FilterKind kind = c.HighPass ? FilterKind::HighPass : FilterKind::LowPass;
    const StageParts parts = FieldParts(c.Form);
    const StageSensitivities s = CalcSensitivities(kind, c.Form, parts);
    QVERIFY(s.Valid);
    auto* table = Find<QTableWidget>("TableSensitivity");
    const auto text = [](double v) {
      if (!std::isfinite(v)) return QStringLiteral("—");
      QString t = QString::number(v, 'f', 3);
      if (t == QLatin1String("-0.000")) t = QStringLiteral("0.000");
      return v > 0 && t != QLatin1String("0.000") ? QLatin1Char('+') + t : t;
    };
    const auto column = [&](int col, const PartSensitivities& p) {
      QStringList shown;
      for (int row = 0; row < 6; ++row) shown << Cell(table, row, col);
      QCOMPARE(shown, (QStringList{text(p.R1), text(p.R2), text(p.R3), text(p.R4), text(p.C1),
                                   text(p.C2)}));
    };
    column(ColumnFo, s.Fo);
    column(ColumnQ, s.Q);
    column(ColumnH, s.H);
    // fo follows each of R1, R2, C1, C2 with S = -1/2.
    QCOMPARE(Cell(table, 0, ColumnFo), QStringLiteral("-0.500"));
    QCOMPARE(table->isRowHidden(2), c.Form == StageForm::Follower);
    const NeededGbw gbw = CalcNeededGbws(kind, c.Form, parts);
    QCOMPARE(Find<QLabel>("LabelGbw1")->text(), ShownFigure(gbw.Gbw1Percent, "Hz"));
    QCOMPARE(Find<QLabel>("LabelGbw5")->text(), ShownFigure(gbw.Gbw5Percent, "Hz"));
    QVERIFY(gbw.Gbw1Percent > gbw.Gbw5Percent);
  }

  // After "適用" the result is the set's, beside the last design's request: the request column
  // and the dashed curve stay while the parts are the applied set (a changed fo field does not
  // matter then) or while the request fields hold that request; other parts with other request
  // fields are an analysis of their own, with no request.
  void applyKeepsTheRequestBesideTheSet() {
    OpenResponseWindow();
    Design(QStringLiteral("1.5k"), QStringLiteral("0.707"), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(SetsShown(), kLongWaitMs);
    const QString requestFo = FiguresCell(0, 0);
    QCOMPARE(requestFo, QStringLiteral("1.500kHz"));
    SetsTable()->selectRow(2);
    Click(FindOn<QPushButton>("PageSearch", "ButtonApply"));
    QVERIFY(CalcState.ResultValid && !CalcState.FromDesign);
    QCOMPARE(FiguresCell(0, 0), requestFo);
    QVERIFY(RequestPoints() > 0);
    // The reference row still tells the main window's parts, not the design's.
    QCOMPARE(SetsTable()->verticalHeaderItem(0)->text(), QStringLiteral("現在"));

    // The applied set analysed again with another fo typed: still the set.
    TypeInto(FormMain->EditFo, QStringLiteral("2k"));
    Click(FormMain->ButtonTF);
    QCOMPARE(FiguresCell(0, 0), requestFo);
    QVERIFY(RequestPoints() > 0);

    // Other parts and another fo: no request.
    TypeInto(FormMain->EditC2, QStringLiteral("4.7n"));
    Click(FormMain->ButtonTF);
    QVERIFY(CalcState.ResultValid);
    QCOMPARE(FiguresCell(0, 0), QStringLiteral("—"));
    QCOMPARE(RequestPoints(), qsizetype(0));

    // The fo field back at the request: the request is kept beside these parts too.
    TypeInto(FormMain->EditFo, QStringLiteral("1.5k"));
    Click(FormMain->ButtonTF);
    QCOMPARE(FiguresCell(0, 0), requestFo);
    QVERIFY(RequestPoints() > 0);
  }

  // CSV保存 on the aid tabs saves the tab's table: the sets with their errors, the spread
  // figures (with the samples when asked), the sensitivities with the needed GBW. The numbers
  // read back to the engine's; no field holds "nan" or "inf".
  void csvSaveSavesTheTabsTable_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("samples");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("part search") << "PageSearch" << false << "part_search.csv";
    QTest::newRow("spread") << "PageSpread" << false << "lpf_spread.csv";
    QTest::newRow("spread with samples") << "PageSpread" << true << "lpf_spread.csv";
    QTest::newRow("sensitivity") << "PageSensitivity" << false << "sensitivity.csv";
  }
  void csvSaveSavesTheTabsTable() {
    QFETCH(QString, page);
    QFETCH(bool, samples);
    QFETCH(QString, suggested);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString chosen = folder.filePath(QStringLiteral("table.csv"));
    QString offered;
    SetSaveFileNameHook([&](const QString& name) {
      offered = name;
      return chosen;
    });
    OpenResponseWindow();
    auto* save = Find<QPushButton>("ButtonSaveCsv");
    Find<QTabWidget>("Tabs")->setCurrentWidget(Find<QWidget>(qPrintable(page)));
    QVERIFY(!save->isEnabled());  // nothing to save before a result
    Design(QStringLiteral("1.5k"), QStringLiteral("0.707"), QStringLiteral("2"));
    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("300"));
    QTRY_VERIFY_WITH_TIMEOUT(SetsShown() && SpreadShown(), kLongWaitMs);
    Find<QCheckBox>("CheckSaveSamples")->setChecked(samples);
    QVERIFY(save->isEnabled());
    Click(save);
    SetSaveFileNameHook({});
    QCOMPARE(offered, suggested);
    QVERIFY2(Recorder->Boxes.empty(), qPrintable(Recorder->Texts().join(QLatin1Char('\n'))));
    const QByteArray csv = ReadAll(chosen);
    QVERIFY(csv.endsWith('\n'));
    QVERIFY(!csv.contains("nan") && !csv.contains("inf"));
    const StageParts parts = FieldParts(StageForm::Gain);
    const auto number = [](const QStringList& fields, int i) { return fields.value(i).toDouble(); };
    if (page == QLatin1String("PageSearch")) {
      PartSearchRequest r = SearchRequest(kFormCases[0]);
      r.Form = StageForm::Gain;
      r.H = 2;
      const PartSearchResult expected = SearchPartSets(r);
      QCOMPARE(CsvFields(csv, 0).front(), QStringLiteral("rank"));
      QCOMPARE(csv.count('\n'), qsizetype(expected.Sets.size() + 1));
      const QStringList best = CsvFields(csv, 1);
      QCOMPARE(best.value(0), QStringLiteral("1"));
      QCOMPARE(number(best, 1), expected.Sets[0].Parts.R1);
      QCOMPARE(number(best, 6), expected.Sets[0].Parts.C2);
      QCOMPARE(number(best, 10), expected.Sets[0].FoError);
      QCOMPARE(number(best, 13), expected.Sets[0].Error);
    } else if (page == QLatin1String("PageSpread")) {
      ToleranceRequest r;
      r.Kind = FilterKind::LowPass;
      r.Form = StageForm::Gain;
      r.Parts = parts;
      r.Samples = 300;
      const ToleranceSpread spread = CalcToleranceSpread(r);
      const QStringList fo = CsvFields(csv, 1);
      QCOMPARE(fo.value(0), QStringLiteral("fo_hz"));
      QCOMPARE(number(fo, 1), spread.Nominal.Fo);
      QCOMPARE(number(fo, 2), spread.Fo.Mean);
      QCOMPARE(number(fo, 9), spread.Worst.Fo.Max);
      QCOMPARE(CsvFields(csv, 3).value(0), QStringLiteral("h"));
      QCOMPARE(csv.count('\n'), qsizetype(samples ? 4 + 2 + 300 : 4));
      if (samples) {
        QCOMPARE(CsvFields(csv, 5).join(QLatin1Char(',')), QStringLiteral("sample,fo_hz,q,h"));
        const QStringList last = CsvFields(csv, 5 + 300);
        QCOMPARE(last.value(0), QStringLiteral("300"));
        QCOMPARE(number(last, 2), spread.Values.back().Q);
      }
    } else {
      const StageSensitivities s = CalcSensitivities(FilterKind::LowPass, StageForm::Gain, parts);
      const NeededGbw gbw = CalcNeededGbws(FilterKind::LowPass, StageForm::Gain, parts);
      QCOMPARE(CsvFields(csv, 0).join(QLatin1Char(',')), QStringLiteral("part,s_fo,s_q,s_h"));
      QCOMPARE(CsvFields(csv, 1).value(0), QStringLiteral("R1"));
      QCOMPARE(number(CsvFields(csv, 1), 2), s.Q.R1);
      QCOMPARE(CsvFields(csv, 6).value(0), QStringLiteral("C2"));
      QCOMPARE(number(CsvFields(csv, 6), 1), s.Fo.C2);
      QCOMPARE(number(CsvFields(csv, 9), 1), gbw.Gbw1Percent);
      QCOMPARE(number(CsvFields(csv, 10), 1), gbw.Gbw5Percent);
    }
  }

  // Closing the window stops a spread run at once instead of leaving it to run unseen; showing
  // the window again runs it anew.
  void closingTheWindowStopsTheRun() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown() && SetsShown(), kLongWaitMs);
    Find<QTabWidget>("Tabs")->setCurrentWidget(Find<QWidget>("PageSpread"));
    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("1000000"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadProgress()->isVisible(), kLongWaitMs);
    Response()->close();
    QVERIFY(SpreadStatus()->text().contains(QStringLiteral("閉じた")));
    // A million samples take many seconds; the stopped run ends at its next look at the flag.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(kStoppedRunBoundMs));
    QVERIFY(!SpreadShown());

    OpenResponseWindow();
    QVERIFY(SpreadStatus()->text().contains(QStringLiteral("計算中")));
    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("400"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown(), kLongWaitMs);
  }

  // While a run goes on the histograms are bare frames: no axes with count labels or grid, no
  // bars, no nominal line.
  void emptyHistogramsShowABareFrame() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown(), kLongWaitMs);
    for (const char* name : {"ChartSpreadFo", "ChartSpreadQ"}) {
      QChart* chart = Find<QChartView>(name)->chart();
      QVERIFY(chart->axes(Qt::Vertical).front()->isVisible());
    }
    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("1000000"));
    for (const char* name : {"ChartSpreadFo", "ChartSpreadQ"}) {
      QChart* chart = Find<QChartView>(name)->chart();
      for (QAbstractAxis* axis : chart->axes()) QVERIFY(!axis->isVisible());
      for (QAbstractSeries* series : chart->series()) QVERIFY(!series->isVisible());
    }
    Enter(Find<QLineEdit>("EditSamples"), QStringLiteral("200"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown(), kLongWaitMs);
    QVERIFY(Find<QChartView>("ChartSpreadQ")->chart()->series().front()->isVisible());
  }

  // At the window's default size every column of the sets of a gain stage shows its whole text,
  // the H error included, also beside the scroll bar of a long list; a part far beyond the
  // prefixes is written with a power of ten.
  void theSetsFitAndHugeValuesStayShort() {
    // A screen with room for the window's default size (it opens shrunk to a smaller one).
    TMessageBoxHooks hooks;
    hooks.Monitors = [] {
      return std::vector<TMonitorInfo>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
    };
    Recorder.reset();
    Recorder = std::make_unique<TMessageRecorder>(hooks);
    OpenResponseWindow();
    Find<QTabWidget>("Tabs")->setCurrentWidget(Find<QWidget>("PageSearch"));
    // Wide texts: fo in the hundreds of kilohertz, errors of whole percents in the gain form.
    Design(QStringLiteral("150k"), QStringLiteral("1.2"), QStringLiteral("2.2"));
    QTRY_VERIFY_WITH_TIMEOUT(SetsShown(), kLongWaitMs);
    // More sets than rows in view: the vertical scroll bar takes its width from the columns.
    FindOn<QSpinBox>("PageSearch", "SpinTop")->setValue(40);
    QTRY_COMPARE_WITH_TIMEOUT(SetsTable()->rowCount(), 41, kLongWaitMs);
    QTableWidget* table = SetsTable();
    QVERIFY(QTest::qWaitForWindowExposed(Response()));
    const QFontMetrics metrics(table->font());
    for (int row = 0; row < table->rowCount(); ++row) {
      for (int column = 0; column < table->columnCount(); ++column) {
        if (table->isColumnHidden(column)) continue;
        const QString text = Cell(table, row, column);
        QVERIFY2(table->columnWidth(column) > metrics.horizontalAdvance(text) + 4,
                 qPrintable(QStringLiteral("column %1: %2").arg(column).arg(text)));
        const int right =
            table->horizontalHeader()->sectionViewportPosition(column) + table->columnWidth(column);
        QVERIFY2(right <= table->viewport()->width(), qPrintable(QString::number(column)));
      }
    }

    // The main window's parts in the reference row: a follower with R1 of 1e300 Ω.
    Design(QStringLiteral("1.5k"), QStringLiteral("0.707"), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(SetsShown(), kLongWaitMs);
    TypeInto(FormMain->EditR1, QStringLiteral("1e300"));
    TypeInto(FormMain->EditR2, QStringLiteral("1.4"));
    TypeInto(FormMain->EditC1, QStringLiteral("7e-15"));
    TypeInto(FormMain->EditC2, QStringLiteral("7e-15"));
    Click(FormMain->ButtonTF);
    if (!CalcState.ResultValid) QSKIP("the analysis refuses parts this far apart");
    QCOMPARE(Cell(table, 0, ColR1), QStringLiteral("1e300Ω"));
    QCOMPARE(Cell(table, 0, ColC1), QStringLiteral("7e-15F"));
  }

  // Without a result the tabs are empty and nothing runs.
  void theTabsEmptyWithoutAResult() {
    OpenResponseWindow();
    Design(QStringLiteral("1k"), QStringLiteral("1"), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(SpreadShown() && SetsShown(), kLongWaitMs);
    Click(FormMain->ButtonClr);
    QVERIFY(!SpreadShown());
    QCOMPARE(SetsTable()->rowCount(), 1);
    QCOMPARE(Cell(Find<QTableWidget>("TableSensitivity"), 0, ColumnFo), QString());
    QCOMPARE(Find<QLabel>("LabelGbw1")->text(), QString());
  }

 private:
};

QTEST_MAIN(TestResponseAids)
#include "test_response_aids.moc"
