// The version record: stored by the build in the program's file and read back from it.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "engine/calculator/calc_state.h"
#include "ui/main/form_main.h"
#include "ui/main/version_info.h"

class TestVersion : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a word with its text: the high 16 bits give the major part and the low 16 bits
  // the minor part, with the minor part written with at least two digits, so 0x0001000C gives
  // "1.12" and 0x00020064 gives "2.100".
  void versionText_data() {
    QTest::addColumn<quint32>("word");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.2") << quint32{0x00010002} << "1.02";
    QTest::newRow("1.12") << quint32{0x0001000C} << "1.12";
    QTest::newRow("2.100") << quint32{0x00020064} << "2.100";
    QTest::newRow("10.0") << quint32{0x000A0000} << "10.00";
    QTest::newRow("no record") << quint32{0xFFFFFFFF} << "65535.65535";
  }
  void versionText() {
    QFETCH(quint32, word);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdU16String(VersionTextFromWord(word)), text);
  }

  // The running test program must carry the record 1.2, the word 0x00010002.
  void recordOfThisProgram() { QCOMPARE(ReadFileVersionMS("/proc/self/exe"), quint32{0x00010002}); }

  void filesWithoutARecord_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << "/nonexistent/corvane";
    QTest::newRow("same program, record removed") << QStringLiteral(CORVANE_PROGRAM_WITHOUT_RECORD);
    QTest::newRow("not a program") << QStringLiteral(CORVANE_TEST_SOURCE);
    QTest::newRow("directory") << "/";
  }
  // Every case must read as 0xFFFFFFFF, the word that prints as "65535.65535" above.
  void filesWithoutARecord() {
    QFETCH(QString, path);
    QCOMPARE(ReadFileVersionMS(path.toStdString()), quint32{0xFFFFFFFF});
  }

  // A copy of only the program's first 4096 bytes must also read as having no record.
  void truncatedProgram() {
    QFile self(QStringLiteral("/proc/self/exe"));
    QVERIFY(self.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("head"));
    QFile head(path);
    QVERIFY(head.open(QIODevice::WriteOnly));
    head.write(self.read(4096));
    head.close();
    QCOMPARE(ReadFileVersionMS(path.toStdString()), quint32{0xFFFFFFFF});
  }

  // Run twice by the test suite: as built, and as a copy without the record.
  void titleShowsTheVersionOfTheOwnFile() {
    // The suffix defaults to "1.02" for the program as built; the copy without the record sets its
    // own expected text through the environment.
    const QString expected = qEnvironmentVariable("CORVANE_EXPECTED_VERSION", "1.02");
    // The calculator state is reset before the form is built, so every run starts from the same
    // default state.
    CalcState = TCalcState{};
    TFormMain form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Corvane Ver") + expected);
  }
};

QTEST_MAIN(TestVersion)
#include "test_version.moc"
