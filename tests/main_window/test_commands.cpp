// The design and analysis commands driven through the window: the order of their checks, their
// messages, what they leave in the fields and in CalcState, and the E-series reading.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <memory>

#include "engine/calculator/calc_state.h"
#include "engine/calculator/stage_design.h"
#include "engine/numeric/eng_value.h"
#include "tests/support/window_test_support.h"
#include "ui/main/commands.h"
#include "ui/main/form_main.h"

namespace {

// An empty text stands for "no box expected". The checks turn it into an empty list, so a row with
// NoMessage fails if any box appears at all.
const QString NoMessage;
// This is the single message expected when rounding leaves no usable circuit. The \r\n is part of
// the text, so the comparison only matches if the command builds the two lines the same way.
const QString NotRealisable =
    QStringLiteral("回路を実現できません\r\nE系列指定値を大きくしてみてください");
// This warning comes after a design that still succeeds. The rows that expect it also expect
// ResultValid, output offered and all nine result texts filled.
const QString QErrorTooLarge =
    QStringLiteral("Q の誤差が大き過ぎます\r\nE系列指定値を大きくしてみてください");

// The nine result fields in the order fo, Q, H, C1, C2, R1, R2, R3, R4.
QStringList ResultTexts() {
  // The order must match the QStringList columns of the data rows and the nine empty strings in
  // designWithoutAResult, or the comparisons pair the wrong fields.
  QStringList texts;
  for (const QLineEdit* edit :
       {FormMain->EditFor, FormMain->EditQr, FormMain->EditHr, FormMain->EditC1, FormMain->EditC2,
        FormMain->EditR1, FormMain->EditR2, FormMain->EditR3, FormMain->EditR4}) {
    texts << edit->text();
  }
  return texts;
}

// Fills the four request edits through the support helper TypeInto. z goes into EditStdR, the
// reference impedance, which the checks test after fo and Q.
void SetRequest(const QString& fo, const QString& q, const QString& h, const QString& z) {
  TypeInto(FormMain->EditFo, fo);
  TypeInto(FormMain->EditQ, q);
  TypeInto(FormMain->EditH, h);
  TypeInto(FormMain->EditStdR, z);
}

// The texts are set on the series combos, not chosen by index. seriesTextsReachTheDesign relies on
// a text outside the list, such as "7", still reaching ReadESeries.
void SetSeries(const QString& r, const QString& c) {
  FormMain->ComboBoxER->setCurrentText(r);
  FormMain->ComboBoxEC->setCurrentText(c);
}

// Print and Copy are expected to switch together. A mismatch logs a warning and then counts as not
// offered, so any positive check on output also fails.
bool OutputOffered() {
  const bool print = FormMain->ButtonPrint->isEnabled();
  if (print != FormMain->ButtonCopy->isEnabled()) qWarning("Print and Copy disagree");
  return print && FormMain->ButtonCopy->isEnabled();
}

// A successful design first, so that a stop shows that it disables Print and Copy and keeps the
// earlier result texts.
void DesignSomething() {
  // These are the same texts as the "start values" row of designResults. After this design the
  // result fields are filled and output is offered, which the stop tests need as a starting point.
  SetRequest("1k", "1.0", "1.0", "10K");
  Click(FormMain->ButtonCalc);
}

}  // namespace

// Each slot drives FormMain by clicks and typing, then reads three things: the edits, the boxes
// gathered in Recorder, and CalcState.
class TestCommands : public TMainWindowTest {
  Q_OBJECT

 private slots:

  // The rows are ordered to expose the order of the checks. "fo and Q empty" reports only fo, and
  // "fo zero" with an empty Z reports the sign error, so fo comes before Q and the sign check
  // comes before the reference Z check.
  void designStopsAtTheFirstFailingCheck_data() {
    QTest::addColumn<QString>("fo");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("z");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("message");
    // Converts the UTF-8 literals once, so each row reads as one call.
    const auto row = [](const char* name, const char* fo, const char* q, const char* z, bool equal,
                        const char* message) {
      QTest::newRow(name) << QString::fromUtf8(fo) << QString::fromUtf8(q) << QString::fromUtf8(z)
                          << equal << QString::fromUtf8(message);
    };
    row("fo empty", "", "1.0", "10K", false, "foに値を入力してください");
    row("fo and Q empty", "", "", "", false, "foに値を入力してください");
    // An unreadable fo gives the same message as an empty one. A text that fails to parse counts
    // as missing, not as invalid.
    row("fo unreadable", "k", "1.0", "10K", false, "foに値を入力してください");
    row("Q empty", "1k", "", "", false, "Qに値を入力してください");
    row("fo zero", "0", "1.0", "", false, "ゼロ以下の伝達関数パラメータは不正です");
    row("fo negative", "-1k", "1.0", "10K", false, "ゼロ以下の伝達関数パラメータは不正です");
    row("Q zero", "1k", "0", "10K", false, "ゼロ以下の伝達関数パラメータは不正です");
    row("reference Z empty", "1k", "1.0", "", false, "参照Z に値を入力してください");
    row("reference Z zero", "1k", "1.0", "0", false, "参照Z に正の値を入力してください");
    // The box is ticked here, yet the Z message still wins. This shows that the reference Z check
    // runs before the equal-component Q rule.
    row("reference Z negative", "1k", "1.0", "-10k", true, "参照Z に正の値を入力してください");
    // Only this row reaches the equal-component rule: with R1=R2 and C1=C2 the check refuses Q
    // 0.49, just below 0.5, even though every input is positive.
    row("equal components, Q below 0.5", "1k", "0.49", "10K", true,
        "回路を実現できません\r\nR1=R2,C1=C2 の場合 Q<0.5 は実現できません");
  }
  void designStopsAtTheFirstFailingCheck() {
    QFETCH(QString, fo);
    QFETCH(QString, q);
    QFETCH(QString, z);
    QFETCH(bool, equal);
    QFETCH(QString, message);
    // The box is ticked before the earlier design, so that design already runs in equal-component
    // mode. The stop then happens in the same mode.
    if (equal) QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    DesignSomething();
    QVERIFY(OutputOffered());
    // The texts are captured to prove that a stop leaves the nine result fields untouched, in
    // contrast to designWithoutAResult, which blanks them.
    const QStringList earlier = ResultTexts();
    QVERIFY(!earlier.first().isEmpty());
    // A full copy, so that the parts kept in CalcState can be compared after the stop.
    const TCalcState before = CalcState;
    SetRequest(fo, q, "1.0", z);
    // Clears any box left by the earlier design, so that only the stop's own message is counted.
    Recorder->Boxes.clear();

    Click(FormMain->ButtonCalc);

    // Exactly one box: the first failing check ends the command before any later check can show
    // its own message.
    QCOMPARE(Recorder->Texts(), QStringList{message});
    const TShownBox& box = Recorder->Boxes.front();
    QCOMPARE(box.Title, QStringLiteral("警告"));
    QCOMPARE(box.Icon, QMessageBox::Warning);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A stop withdraws Print and Copy and clears ResultValid. FromDesign stays set, because the
    // command that stopped was a design.
    QVERIFY(!OutputOffered());
    QVERIFY(!CalcState.ResultValid);
    QVERIFY(CalcState.FromDesign);
    QCOMPARE(ResultTexts(), earlier);
    // No part was designed.
    QCOMPARE(CalcState.R1, before.R1);
    QCOMPARE(CalcState.C1, before.C1);
  }

  // Parsing runs before the checks. fo keeps its negative value, the unreadable Q is stored as NaN
  // and H is stored, although the design stops at the sign check.
  void aStopKeepsWhatWasParsed() {
    SetRequest("-5", "abc", "1.0", "10K");
    Click(FormMain->ButtonCalc);
    QCOMPARE(CalcState.FoIn, -5.0);
    QVERIFY(std::isnan(CalcState.QIn));
    QCOMPARE(CalcState.HIn, 1.0);
  }

  // The H rule: an empty, unreadable, zero, fractional or negative H is rewritten to the text
  // "1.0" with HIn 1.0. A value of 1 or above keeps its text as typed.
  void hRule_data() {
    QTest::addColumn<QString>("fo");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("shownH");
    QTest::addColumn<double>("hIn");
    QTest::newRow("empty") << "1k"
                           << ""
                           << "1.0" << 1.0;
    QTest::newRow("zero") << "1k"
                          << "0"
                          << "1.0" << 1.0;
    QTest::newRow("half") << "1k"
                          << "0.5"
                          << "1.0" << 1.0;
    QTest::newRow("negative") << "1k"
                              << "-2"
                              << "1.0" << 1.0;
    // The rewrite happens even though the empty fo stops the design, so the H rule runs before the
    // fo check.
    QTest::newRow("unreadable, then fo missing") << ""
                                                 << "abc"
                                                 << "1.0" << 1.0;
    // "1" stays "1", not "1.0". The field is only rewritten when the value is replaced.
    QTest::newRow("exactly one kept as typed") << "1k"
                                               << "1"
                                               << "1" << 1.0;
    QTest::newRow("gain kept") << "1k"
                               << "2.5"
                               << "2.5" << 2.5;
  }
  void hRule() {
    QFETCH(QString, fo);
    QFETCH(QString, h);
    QFETCH(QString, shownH);
    QFETCH(double, hIn);
    SetRequest(fo, "0.707", h, "10K");
    Click(FormMain->ButtonCalc);
    QCOMPARE(FormMain->EditH->text(), shownH);
    QCOMPARE(CalcState.HIn, hIn);
  }

  // With an empty reference Z the command stops before refreshing the view. H 2 would show R3 and
  // the second image, but the follower layout remains.
  void emptyReferenceStopsBeforeTheViewIsRefreshed() {
    SetRequest("1k", "1.0", "2", "");
    Click(FormMain->ButtonCalc);
    QVERIFY(!FormMain->EditR3->isVisible());
    QVERIFY(FormMain->ImageLPF->isVisible());
    // With a reference impedance the design refreshes the view before it runs.
    TypeInto(FormMain->EditStdR, QStringLiteral("10K"));
    Click(FormMain->ButtonCalc);
    QVERIFY(FormMain->EditR3->isVisible());
    // Once Z is given, H 2 selects the gain form: R3 becomes visible and ImageLPF2 replaces the
    // follower image.
    QVERIFY(FormMain->ImageLPF2->isVisible());
  }

  void designResults_data() {
    QTest::addColumn<bool>("hpf");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("seriesR");
    QTest::addColumn<QString>("seriesC");
    QTest::addColumn<QStringList>("results");  // fo, Q, H, C1, C2, R1, R2, R3, R4
    QTest::addColumn<QString>("message");
    // The texts use the width-8, three-decimal engineering format. A follower has no R3 or R4, so
    // those fields show "  0.000".
    QTest::newRow("start values") << false << false << "1.0"
                                  << "1.0"
                                  << "24"
                                  << "12" << QStringList{"967.512",  "  1.003",  "  1.000",
                                                         " 33.000n", "  8.200n", " 10.000k",
                                                         " 10.000k", "  0.000",  "  0.000"}
                                  << NoMessage;
    QTest::newRow("low-pass follower, E24/E6")
        << false << false << "0.707"
        << "1.0"
        << "24"
        << "6" << QStringList{"975.475",  "741.620m", "  1.000", " 22.000n", " 10.000n",
                              " 11.000k", " 11.000k", "  0.000", "  0.000"}
        << NoMessage;
    // The ∞ entry for both series turns rounding off: R1 and R2 equal the 10k reference, and fo
    // and Q come back exactly as requested, 1.000k and 707.000m.
    QTest::newRow("low-pass follower, no rounding")
        << false << false << "0.707"
        << "1.0"
        << "∞"
        << "∞" << QStringList{"  1.000k", "707.000m", "  1.000", " 22.505n", " 11.256n",
                              " 10.000k", " 10.000k", "  0.000", "  0.000"}
        << NoMessage;
    QTest::newRow("high-pass follower, E24/E6")
        << true << false << "0.707"
        << "1"
        << "24"
        << "6" << QStringList{"  1.023k", "707.107m", "  1.000", " 10.000n", " 10.000n",
                              " 11.000k", " 22.000k", "  0.000", "  0.000"}
        << NoMessage;
    // The gain row follows H = 1 + R4/R3: 1 + 8.2k/10k = 1.820, the shown H, after rounding to
    // E12.
    QTest::newRow("low-pass gain design")
        << false << false << "0.707"
        << "2"
        << "24"
        << "12" << QStringList{"968.586",  "693.320m", "  1.820",  " 15.000n", " 18.000n",
                               " 10.000k", " 10.000k", " 10.000k", "  8.200k"}
        << NoMessage;
    // With equal components the requested H 1.0 is not kept. The gain comes from Q instead, and Q
    // = 1/(3 − H) gives 1/(3 − 1.56) = 0.694444, the shown Q.
    QTest::newRow("low-pass equal components")
        << false << true << "0.707"
        << "1.0"
        << "24"
        << "6" << QStringList{"964.575",  "694.444m", "  1.560",  " 15.000n", " 15.000n",
                              " 11.000k", " 11.000k", " 10.000k", "  5.600k"}
        << NoMessage;
    // Requested Q 1.0 with equal components needs H = 3 − 1/Q = 2. R4 = R3 = 10k gives exactly
    // that: 1 + 10k/10k.
    QTest::newRow("high-pass equal components")
        << true << true << "1.0"
        << "1.0"
        << "24"
        << "12" << QStringList{"  1.061k", "  1.000",  "  2.000",  " 15.000n", " 15.000n",
                               " 10.000k", " 10.000k", " 10.000k", " 10.000k"}
        << NoMessage;
    // E3 rounds R4 to 10k, so the shown Q is exactly 1 and the ratio is the requested Q.
    QTest::newRow("requested Q exactly 1.3 times the shown: no warning")
        << true << true << "1.3"
        << "1.0"
        << "3"
        << "∞" << QStringList{"  1.000k", "  1.000",  "  2.000",  " 15.915n", " 15.915n",
                              " 10.000k", " 10.000k", " 10.000k", " 10.000k"}
        << NoMessage;
    // E3 rounds R4 to 10k, so the shown Q is exactly 1 and the ratio is the requested Q.
    QTest::newRow("requested Q just above 1.3 times the shown: warned")
        << true << true << "1.31"
        << "1.0"
        << "3"
        << "∞" << QStringList{"  1.000k", "  1.000",  "  2.000",  " 15.915n", " 15.915n",
                              " 10.000k", " 10.000k", " 10.000k", " 10.000k"}
        << QErrorTooLarge;
    // E3 rounds R4 to 10k, so the shown Q is exactly 1 and the ratio is the requested Q.
    QTest::newRow("requested Q exactly 0.76923 of the shown: no warning")
        << true << true << "0.76923"
        << "1.0"
        << "3"
        << "∞" << QStringList{"  1.000k", "  1.000",  "  2.000",  " 15.915n", " 15.915n",
                              " 10.000k", " 10.000k", " 10.000k", " 10.000k"}
        << NoMessage;
    // E3 rounds R4 to 10k, so the shown Q is exactly 1 and the ratio is the requested Q.
    QTest::newRow("requested Q just below 0.76923 of the shown: warned")
        << true << true << "0.7692"
        << "1.0"
        << "3"
        << "∞" << QStringList{"  1.000k", "  1.000",  "  2.000",  " 15.915n", " 15.915n",
                              " 10.000k", " 10.000k", " 10.000k", " 10.000k"}
        << QErrorTooLarge;
    // The requested 0.707 against the shown 1.139 gives a ratio of about 0.62, under the 0.76923
    // bound, so the warning appears while the result stays valid. Here H = 1 + 22k/10k = 3.2.
    QTest::newRow("shown Q too high: warned, results stay")
        << false << false << "0.707"
        << "2.5"
        << "3"
        << "24" << QStringList{"  1.027k", "  1.139",  "  3.200",  " 12.000n", " 20.000n",
                               " 10.000k", " 10.000k", " 10.000k", " 22.000k"}
        << QErrorTooLarge;
    // The requested 1.0 against the shown 0.709695 gives a ratio of about 1.41, over 1.3, so a
    // high-pass design with E3 rounding is warned.
    QTest::newRow("shown Q too low: warned, results stay")
        << true << false << "1.0"
        << "2.0"
        << "3"
        << "3" << QStringList{"  1.055k", "709.695m", "  3.200",  " 22.000n", " 22.000n",
                              " 10.000k", "  4.700k", " 10.000k", " 22.000k"}
        << QErrorTooLarge;
    // A Q of 1e-17 with no rounding formats to "  0.000p" and pushes C2 to 795.775M. The row still
    // expects the warning alongside a valid result.
    QTest::newRow("shown Q reads as zero: warned, results stay")
        << false << false << "1e-17"
        << "1.0"
        << "∞"
        << "∞" << QStringList{"  1.000k", "  0.000p", "  1.000", "  0.000p", "795.775M",
                              " 10.000k", " 10.000k", "  0.000", "  0.000"}
        << QErrorTooLarge;
  }
  void designResults() {
    QFETCH(bool, hpf);
    QFETCH(bool, equal);
    QFETCH(QString, q);
    QFETCH(QString, h);
    QFETCH(QString, seriesR);
    QFETCH(QString, seriesC);
    QFETCH(QStringList, results);
    QFETCH(QString, message);
    // The mode is switched by real clicks, so the window's own handlers update CalcState.IsLPF and
    // EqualMode, which the last two comparisons read.
    if (hpf) QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    if (equal) QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    SetRequest("1k", q, h, "10K");
    SetSeries(seriesR, seriesC);

    Click(FormMain->ButtonCalc);

    QCOMPARE(ResultTexts(), results);
    // At most one box: either none or the single expected warning.
    QCOMPARE(Recorder->Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(CalcState.ResultValid);
    QVERIFY(CalcState.FromDesign);
    QVERIFY(OutputOffered());
    QCOMPARE(CalcState.IsLPF, !hpf);
    QCOMPARE(CalcState.EqualMode, equal);
  }

  // The window designs what the engine designs for the same texts, bit for bit, and shows it.
  void windowShowsWhatTheEngineDesigns_data() {
    QTest::addColumn<bool>("hpf");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("h");
    QTest::newRow("lpf follower") << false << false << "1.0";
    QTest::newRow("hpf follower") << true << false << "1.0";
    QTest::newRow("lpf gain") << false << false << "2.5";
    QTest::newRow("hpf gain") << true << false << "1.7";
    QTest::newRow("lpf equal") << false << true << "1.0";
    QTest::newRow("hpf equal") << true << true << "1.0";
  }
  void windowShowsWhatTheEngineDesigns() {
    QFETCH(bool, hpf);
    QFETCH(bool, equal);
    QFETCH(QString, h);
    if (hpf) QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    if (equal) QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    SetRequest("1k", "0.707", h, "10K");
    SetSeries("24", "12");
    Click(FormMain->ButtonCalc);

    DesignRequest request;
    request.Kind = hpf ? FilterKind::HighPass : FilterKind::LowPass;
    request.Fo = 1e3;
    request.Q = 0.707;
    request.H = h.toDouble();
    request.ReferenceZ = 10e3;
    request.EqualComponents = equal;
    const DesignOutcome engine = DesignStage(request);
    QVERIFY(engine.Valid);
    QCOMPARE(CalcState.ResultValid, engine.Valid);
    const StageParts& p = engine.Parts;
    QCOMPARE(CalcState.R1, p.R1);
    QCOMPARE(CalcState.R2, p.R2);
    QCOMPARE(CalcState.C1, p.C1);
    QCOMPARE(CalcState.C2, p.C2);
    // A follower's R3 and R4 are not compared. The window may carry values left from earlier, as
    // followerDesignIgnoresANegativeR4LeftBehind shows.
    if (engine.Form != StageForm::Follower) {
      QCOMPARE(CalcState.R3, p.R3);
      QCOMPARE(CalcState.R4, p.R4);
    }
    QCOMPARE(CalcState.FoOut, engine.Result.Fo);
    QCOMPARE(CalcState.QOut, engine.Result.Q);
    QCOMPARE(CalcState.HOut, engine.Result.H);
    // Uses the same format as the result fields, width 8 with three decimals: 10000 gives "
    // 10.000k".
    const auto shown = [](double v) { return QString::fromStdU16String(FormatEngValue(v, 8, 3)); };
    QCOMPARE(FormMain->EditR1->text(), shown(p.R1));
    QCOMPARE(FormMain->EditC2->text(), shown(p.C2));
    QCOMPARE(FormMain->EditQr->text(), shown(engine.Result.Q));
    // One box for each warning the engine returned, so the window neither drops nor adds warnings.
    QCOMPARE(Recorder->Texts().size(), static_cast<qsizetype>(engine.Warnings.size()));
  }

  void seriesTextsReachTheDesign() {
    SetSeries(QStringLiteral("∞"), QStringLiteral("96"));
    Click(FormMain->ButtonCalc);
    // "∞" reaches the design as series 0, the value for no rounding, and "96" passes as 96.
    QCOMPARE(CalcState.ESeriesR, 0);
    QCOMPARE(CalcState.ESeriesC, 96);
    // A typed number outside the list is passed on as it is.
    SetSeries(QStringLiteral("7"), QStringLiteral("12a"));
    // ReadESeries is called directly, so no design is needed. StrToIntOrZero turns "12a" into 0
    // and accepts "7", even though 7 is not a listed series.
    ReadESeries();
    QCOMPARE(CalcState.ESeriesR, 7);
    QCOMPARE(CalcState.ESeriesC, 0);
  }

  void designWithoutAResult_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("h");
    // Q 10 with H 2.9 on E6: rounding moves the parts so that the damping falls below zero, and
    // the design has no result.
    QTest::newRow("rounded parts give negative damping") << "10"
                                                         << "2.9";
    // Coarse series round R4 below zero: a part that cannot be bought is no result.
    QTest::newRow("R4 rounded below zero") << "0.707"
                                           << "1.05";
  }
  // A valid design comes first, so the test can show that a failed design blanks all nine fields
  // and withdraws output. A stop, by contrast, keeps the texts.
  void designWithoutAResult() {
    QFETCH(QString, q);
    QFETCH(QString, h);
    DesignSomething();
    QVERIFY(OutputOffered());
    SetRequest("1k", q, h, "10K");
    SetSeries(QStringLiteral("6"), QStringLiteral("6"));
    Recorder->Boxes.clear();

    Click(FormMain->ButtonCalc);

    QCOMPARE(Recorder->Texts(), QStringList{NotRealisable});
    // Nine empty strings, one for each field that ResultTexts reads.
    QCOMPARE(ResultTexts(), QStringList(9, QString()));
    QVERIFY(!CalcState.ResultValid);
    QVERIFY(!OutputOffered());
  }

  void followerDesignIgnoresANegativeR4LeftBehind() {
    // A follower has no R4: whatever an earlier design left there does not reject it.
    CalcState.R4 = -470;
    SetRequest("1k", "0.707", "1", "10K");
    SetSeries(QStringLiteral("6"), QStringLiteral("6"));
    Click(FormMain->ButtonCalc);
    QVERIFY(CalcState.ResultValid);
    // -470 formats as "-470.000". The window writes R4 from CalcState even for a follower, but the
    // design does not reject it.
    QCOMPARE(FormMain->EditR4->text(), QStringLiteral("-470.000"));
    QVERIFY(Recorder->Boxes.empty());
  }

  void analysis_data() {
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QStringList>("parts");  // R1, R2, R3, R4, C1, C2
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("results");  // fo, Q, H
    const QStringList none = {"", "", ""};
    // With R1 = R2 = 10k, C1 = 22n and C2 = 10n, fo = 1/(2π·√(R1·R2·C1·C2)) = 1/(2π·1.4832e-4) ≈
    // 1073, shown as 1.073k.
    QTest::newRow("follower values") << false << QStringList{"10k", "10k", "", "", "22n", "10n"}
                                     << NoMessage << QStringList{"  1.073k", "741.620m", "  1.000"};
    // Equal 10k and 10n give fo = 1/(2π·1e-4) ≈ 1592, H = 1 + 10k/10k = 2 and Q = 1/(3 − 2) = 1.
    QTest::newRow("equal components with gain resistors")
        << true << QStringList{"10k", "10k", "10k", "10k", "10n", "10n"} << NoMessage
        << QStringList{"  1.592k", "  1.000", "  2.000"};
    // With the box unticked only four parts are required, and the message names those four.
    QTest::newRow("C2 missing") << false << QStringList{"10k", "10k", "", "", "22n", ""}
                                << QStringLiteral("R1,R2,C1,C2 に値をセットしてください") << none;
    // A ticked box makes R3 and R4 required, and the message names all six parts.
    QTest::newRow("R3 missing with the box ticked")
        << true << QStringList{"10k", "10k", "", "10k", "10n", "10n"}
        << QStringLiteral("R1,R2,R3,R4,C1,C2 に値をセットしてください") << none;
    QTest::newRow("R1 missing with the box ticked")
        << true << QStringList{"", "10k", "10k", "10k", "10n", "10n"}
        << QStringLiteral("R1,R2,R3,R4,C1,C2 に値をセットしてください") << none;
    QTest::newRow("R1 zero") << false << QStringList{"0", "10k", "", "", "22n", "10n"}
                             << QStringLiteral("回路定数値が許容範囲を超えています") << none;
    // H = 1 + 30k/10k = 4, which leaves 3 − H below zero. The analysis rejects this as out of
    // range rather than showing a negative Q.
    QTest::newRow("gain without damping")
        << true << QStringList{"10k", "10k", "10k", "30k", "10n", "10n"}
        << QStringLiteral("回路定数値が許容範囲を超えています") << none;
  }
  void analysis() {
    QFETCH(bool, equal);
    QFETCH(QStringList, parts);
    QFETCH(QString, message);
    QFETCH(QStringList, results);
    // A design first, so that CalcState holds the design's parts and output is offered. This shows
    // how the analysis changes both.
    DesignSomething();
    QVERIFY(OutputOffered());
    if (equal) QTest::mouseClick(FormMain->CheckBoxR1eqR2, Qt::LeftButton);
    const std::vector<QLineEdit*> fields = {FormMain->EditR1, FormMain->EditR2, FormMain->EditR3,
                                            FormMain->EditR4, FormMain->EditC1, FormMain->EditC2};
    for (std::size_t i = 0; i < fields.size(); ++i) {
      fields[i]->setText(parts[static_cast<qsizetype>(i)]);
    }
    // A marker text: on failure the fo, Q and H fields must end up empty, not just left as they
    // were.
    FormMain->EditFor->setText(QStringLiteral("stale"));
    const TCalcState before = CalcState;
    Recorder->Boxes.clear();

    Click(FormMain->ButtonTF);

    QCOMPARE(Recorder->Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE((QStringList{FormMain->EditFor->text(), FormMain->EditQr->text(),
                          FormMain->EditHr->text()}),
             results);
    QCOMPARE(OutputOffered(), message.isEmpty());
    QCOMPARE(CalcState.ResultValid, message.isEmpty());
    // An analysis always clears FromDesign, whether or not it succeeds.
    QVERIFY(!CalcState.FromDesign);
    // The component fields are the inputs here: never changed, and the design's parts stay.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      QCOMPARE(fields[i]->text(), parts[static_cast<qsizetype>(i)]);
    }
    // The design's parts in CalcState survive an analysis. The analysis keeps its parsed inputs in
    // the Raw fields, as R2Raw shows below.
    QCOMPARE(CalcState.R1, before.R1);
    QCOMPARE(CalcState.C2, before.C2);
    QCOMPARE(CalcState.HIn, before.HIn);
  }

  // After クリア the analysis still takes the form of the last design: a gain design asks for R3
  // and R4 with the six-part message, as the equal-component box does, and leaves no result.
  void analysisAfterClearFollowsTheLastDesign_data() {
    QTest::addColumn<bool>("highPass");
    QTest::addColumn<QString>("h");          // the gain requested by the design
    QTest::addColumn<QStringList>("parts");  // R1, R2, R3, R4, C1, C2 typed after クリア
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("results");  // fo, Q, H
    const QString six = QStringLiteral("R1,R2,R3,R4,C1,C2 に値をセットしてください");
    const QString four = QStringLiteral("R1,R2,C1,C2 に値をセットしてください");
    const QStringList none = {"", "", ""};
    // High-pass with H 2 is a gain design, so after clearing, R3 and R4 are required even with the
    // box unticked.
    QTest::newRow("high-pass gain design, R3 and R4 empty")
        << true << "2" << QStringList{"10k", "10k", "", "", "10n", "10n"} << six << none;
    QTest::newRow("low-pass gain design, R4 empty")
        << false << "2" << QStringList{"10k", "10k", "10k", "", "10n", "10n"} << six << none;
    // An unreadable R4 counts as missing, as in the design checks.
    QTest::newRow("gain design, R4 unreadable")
        << true << "2" << QStringList{"10k", "10k", "10k", "k", "10n", "10n"} << six << none;
    QTest::newRow("gain design, C2 empty: all six named")
        << true << "2" << QStringList{"10k", "10k", "10k", "10k", "10n", ""} << six << none;
    // 1 + 5k/10k = 1.5 and Q = 1/(3 − 1.5) = 0.666667. With 10k and 10n, fo is again 1.592k.
    QTest::newRow("gain design, all six typed")
        << true << "2" << QStringList{"10k", "10k", "10k", "5k", "10n", "10n"} << NoMessage
        << QStringList{"  1.592k", "666.667m", "  1.500"};
    // A follower design leaves R3 and R4 optional. 10k·22k·10n·10n gives the same product as
    // 10k·10k·22n·10n, so fo is 1.073k again.
    QTest::newRow("follower design, R3 and R4 empty")
        << true << "1" << QStringList{"10k", "22k", "", "", "10n", "10n"} << NoMessage
        << QStringList{"  1.073k", "741.620m", "  1.000"};
    // The empty H is rewritten to 1.0 by the H rule, so the last design is a follower and only
    // four parts are named.
    QTest::newRow("default-gain design, C2 empty: four named")
        << false << "" << QStringList{"10k", "10k", "", "", "22n", ""} << four << none;
  }
  void analysisAfterClearFollowsTheLastDesign() {
    QFETCH(bool, highPass);
    QFETCH(QString, h);
    QFETCH(QStringList, parts);
    QFETCH(QString, message);
    QFETCH(QStringList, results);
    if (highPass) QTest::mouseClick(FormMain->RadioButtonHPF, Qt::LeftButton);
    SetRequest("1k", "0.707", h, "10K");
    Click(FormMain->ButtonCalc);
    QVERIFY(CalcState.ResultValid);
    QVERIFY(OutputOffered());
    // Clearing empties the fields, but the analysis still uses the form of the design made before
    // it.
    Click(FormMain->ButtonClr);
    const std::vector<QLineEdit*> fields = {FormMain->EditR1, FormMain->EditR2, FormMain->EditR3,
                                            FormMain->EditR4, FormMain->EditC1, FormMain->EditC2};
    for (std::size_t i = 0; i < fields.size(); ++i) {
      TypeInto(fields[i], parts[static_cast<qsizetype>(i)]);
    }
    Recorder->Boxes.clear();

    Click(FormMain->ButtonTF);

    QCOMPARE(Recorder->Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE((QStringList{FormMain->EditFor->text(), FormMain->EditQr->text(),
                          FormMain->EditHr->text()}),
             results);
    QCOMPARE(OutputOffered(), message.isEmpty());
    QCOMPARE(CalcState.ResultValid, message.isEmpty());
  }

  // R3 is unreadable and R4 is empty, so both parse to NaN. No box appears, because before any
  // design the analysis asks only for the four parts.
  void analysisWithoutTheBoxIgnoresR3AndR4() {
    // R3 and R4 are parsed even when hidden; before any design the analysis takes the stage for
    // a follower and does not ask for them.
    FormMain->EditR1->setText(QStringLiteral("10k"));
    FormMain->EditR2->setText(QStringLiteral("10k"));
    FormMain->EditR3->setText(QStringLiteral("x"));
    FormMain->EditC1->setText(QStringLiteral("22n"));
    FormMain->EditC2->setText(QStringLiteral("10n"));
    Click(FormMain->ButtonTF);
    QVERIFY(Recorder->Boxes.empty());
    QVERIFY(std::isnan(CalcState.R3Raw));
    QVERIFY(std::isnan(CalcState.R4Raw));
    QCOMPARE(CalcState.R2Raw, 10000.0);
  }

  // A number is accepted only if the whole text is decimal digits with at most one leading sign
  // and fits in 32 bits. Anything else reads as 0, which is how "∞" becomes the no-rounding
  // series.
  void strToIntOrZero_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("listed series") << "24" << 24;
    QTest::newRow("infinity entry") << "∞" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("trailing letter") << "24a" << 0;
    QTest::newRow("leading blank") << " 24" << 0;
    QTest::newRow("minus sign") << "-3" << -3;
    QTest::newRow("plus sign") << "+6" << 6;
    QTest::newRow("two signs") << "+-6" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // This is written as an expression because 2147483648 does not fit in an int before the minus
    // sign is applied.
    QTest::newRow("smallest") << "-2147483648" << (-2147483647 - 1);
    QTest::newRow("beyond 32 bits") << "2147483648" << 0;
    // Only ASCII digits count, so the full-width "２４" reads as 0.
    QTest::newRow("full-width digits") << "２４" << 0;
    QTest::newRow("decimal") << "2.4" << 0;
  }
  void strToIntOrZero() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(StrToIntOrZero(text.toStdU16String()), value);
  }

 private:
};

// Runs every private slot of TestCommands, calling the data function first for each slot that has
// one.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
