// The help window: its text, its box, where it first opens and how the "Help" label shows it.

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "tests/support/window_test_support.h"
#include "ui/common/message_box.h"
#include "ui/main/form_help.h"
#include "ui/main/form_main.h"

Q_DECLARE_METATYPE(TScreenRect)

namespace {

QStringList MemoLines() { return FormHelp->Memo1->toPlainText().split(QLatin1Char('\n')); }

void ClickHelp() { QTest::mouseClick(FormMain->Label19, Qt::LeftButton); }

TScreenRect FrameOf(const QWidget* window) {
  const QRect r = window->frameGeometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

class TestFormHelp : public TMainWindowTest {
  Q_OBJECT

 private slots:
  void init() {
    TMainWindowTest::init();
    FormHelp = new TFormHelp(FormMain);
  }

  void cleanup() {
    TMainWindowTest::cleanup();  // the main window takes the help window with it
    FormHelp = nullptr;
  }

  void textLineByLine_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    const QStringList lines = {
        u"２次のSallen-Key LPFおよびHPFの定数と伝達関数の計算を行います。"_qs,
        QString(),
        u"【回路定数の計算】"_qs,
        u"「LPF」、「HPF」ラジオボタンで回路形式を選択します。"_qs,
        u"数値の入力には補助単位  n, u, m, K, M, G, T を付けて入力できます( 1.2e-6 "
        u"の様な指数表現も可)。"_qs,
        u"最初に目的の伝達関数のパラメータ fo, Q, H を入力します。"_qs,
        u"「参照Z」に回路インピーダンスの参照値を設定します。"_qs,
        u"「定数計算」ボタンをクリックすると回路定数を計算し、結果の伝達関数を逆算して表示します。"_qs,
        u"「印刷」ボタンで結果をテキストで印刷します。"_qs,
        u"「コピー」ボタンで結果をテキストでクリップボードにコピーします。"_qs,
        QString(),
        u"伝達関数の結果の誤差を小さくしたい場合。"_qs,
        u"CRのE系列値を大きな値にするか「参照Z」を微調整して再計算します。"_qs,
        u"E系列値に「∞」を指定した場合は計算値をそのまま出力します。"_qs,
        QString(),
        u"【伝達関数の計算】"_qs,
        u"R1, R2, C1, C2 (および R3, R4) に値を入力して「伝達関数」ボタンをクリックすると結果の "
        u"fo, Q, H を表示します。"_qs,
        u"回路定数の微調整および素子感度の確認も可能です。"_qs,
    };
    for (int i = 0; i < lines.size(); ++i) {
      QTest::addRow("line %02d", i + 1) << i << lines[i];
    }
  }

  void textLineByLine() {
    QFETCH(int, line);
    QFETCH(QString, text);
    const QStringList lines = MemoLines();
    QCOMPARE(lines.size(), 18);
    QCOMPARE(lines[line], text);
  }

  // The characters that are easy to get wrong, by code point.
  void textKeepsItsSpecialCharacters() {
    const QStringList lines = MemoLines();
    QCOMPARE(lines[0].front(), QChar(0xFF12));  // full-width digit two
    QVERIFY(lines[4].contains(u"単位\u0020\u0020n, u"_qs));
    QVERIFY(!lines[4].contains(u"単位\u0020\u0020\u0020"_qs));
    QVERIFY(lines[13].contains(QChar(0x221E)));  // infinity sign
  }

  void windowAndBoxSettings() {
    QCOMPARE(FormHelp->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(FormHelp->size(), QSize(558, 280));
    QVERIFY(FormHelp->isWindow());
    QCOMPARE(FormHelp->parentWidget(), FormMain);  // owned: no taskbar button, kept in front
    QVERIFY(!FormHelp->isVisible());               // created hidden
    QVERIFY(FormHelp->minimumSize() != FormHelp->maximumSize());  // sizeable
    const Qt::WindowFlags frame = FormHelp->windowFlags();
    QCOMPARE(frame & Qt::WindowType_Mask, Qt::Window);  // neither a dialog nor a tool window
    for (const Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint}) {
      QVERIFY2(frame.testFlag(hint), qPrintable(QString::number(int(hint), 16)));
    }
    QVERIFY(!frame.testFlag(Qt::WindowStaysOnTopHint));  // in front of its owner only
    QCOMPARE(FormHelp->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(FormHelp->font().pixelSize(), 11);
    QCOMPARE(QFontInfo(FormHelp->Memo1->font()).pixelSize(), 11);

    QPlainTextEdit* memo = FormHelp->Memo1;
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!memo->isReadOnly());
  }

  // The box fills the client area whatever its size, and a narrow window scrolls sideways to the
  // end of a long line instead of wrapping it.
  void boxFollowsTheWindowWithoutWrapping() {
    ClickHelp();
    QPlainTextEdit* memo = FormHelp->Memo1;
    QCOMPARE(memo->geometry(), FormHelp->rect());
    FormHelp->resize(240, 150);
    QTRY_COMPARE(memo->geometry(), FormHelp->rect());
    QCOMPARE(memo->document()->blockCount(), 18);
    QCOMPARE(memo->document()->lineCount(), 18);  // no block broken onto a second line
    QScrollBar* sideways = memo->horizontalScrollBar();
    QVERIFY(sideways->isVisible());
    QVERIFY(sideways->maximum() > 0);
  }

  // The pure placement: centred over the owner's frame, halves truncated toward zero, then only
  // pulled right and down into the work area.
  void placement_data() {
    QTest::addColumn<TScreenRect>("owner");
    QTest::addColumn<QSize>("help");
    QTest::addColumn<TScreenRect>("work");
    QTest::addColumn<QPoint>("expected");
    const TScreenRect screen{0, 0, 1920, 1040};
    // A 366 x 422 frame (360 x 393 client plus decoration) and a 564 x 309 help frame.
    QTest::newRow("centred") << TScreenRect{700, 300, 1066, 722} << QSize(564, 309) << screen
                             << QPoint(601, 356);
    // (366 - 564) / 2 = -99; (367 - 564) / 2 = -98.5 truncates to -98, not -99.
    QTest::newRow("odd width truncates toward zero")
        << TScreenRect{700, 300, 1067, 723} << QSize(564, 309) << screen << QPoint(602, 357);
    QTest::newRow("owner at the left edge")
        << TScreenRect{0, 300, 366, 722} << QSize(564, 309) << screen << QPoint(0, 356);
    QTest::newRow("owner above the top")
        << TScreenRect{700, -200, 1066, 222} << QSize(564, 309) << screen << QPoint(601, 0);
    QTest::newRow("work area with a bar left and top")
        << TScreenRect{40, 20, 406, 442} << QSize(564, 309) << TScreenRect{64, 32, 1920, 1080}
        << QPoint(64, 76);
    // Right and bottom are left alone: the help window may reach past them.
    QTest::newRow("owner at the bottom right")
        << TScreenRect{1554, 618, 1920, 1040} << QSize(564, 309) << screen << QPoint(1455, 674);
    QTest::newRow("second monitor left of the primary")
        << TScreenRect{-1200, 300, -834, 722} << QSize(564, 309) << TScreenRect{-1920, 0, 0, 1040}
        << QPoint(-1299, 356);
    QTest::newRow("pulled onto the left monitor's edge")
        << TScreenRect{-1920, 300, -1554, 722} << QSize(564, 309) << TScreenRect{-1920, 0, 0, 1040}
        << QPoint(-1920, 356);
  }

  void placement() {
    QFETCH(TScreenRect, owner);
    QFETCH(QSize, help);
    QFETCH(TScreenRect, work);
    QFETCH(QPoint, expected);
    QCOMPARE(PlaceHelpWindow(owner, help, work), expected);
  }

  // The first click places the window against the main window's real frame and the work area
  // that GetMonitorWorkArea reports for it.
  void firstShowingIsPlacedOverTheMainWindow_data() {
    QTest::addColumn<QPoint>("mainAt");
    QTest::addColumn<QPoint>("expected");
    // The work area below starts at (30, 25): a bar on the left and one at the top.
    QTest::newRow("in the middle") << QPoint(200, 100) << QPoint(200 + (360 - 558) / 2, 156);
    QTest::newRow("near the left edge") << QPoint(40, 100) << QPoint(30, 156);
    QTest::newRow("near the top edge") << QPoint(200, 0) << QPoint(101, 56);
    QTest::newRow("in the top-left corner") << QPoint(-50, -100) << QPoint(30, 25);
  }

  void firstShowingIsPlacedOverTheMainWindow() {
    QFETCH(QPoint, mainAt);
    QFETCH(QPoint, expected);
    TMessageBoxHooks hooks;
    hooks.Monitors = [] {
      return std::vector<TMonitorInfo>{{{0, 0, 4000, 3000}, {30, 25, 4000, 3000}}};
    };
    SetMessageBoxHooks(hooks);
    FormMain->move(mainAt);
    QTRY_COMPARE(FormMain->frameGeometry().topLeft(), mainAt);
    const QSize mainFrame = FormMain->frameGeometry().size();
    const QSize decoration = mainFrame - FormMain->size();

    ClickHelp();
    QVERIFY(FormHelp->isVisible());
    QCOMPARE(FormHelp->size(), QSize(558, 280));
    const QPoint at = PlaceHelpWindow(FrameOf(FormMain), FormHelp->size() + decoration,
                                      GetMonitorWorkArea(FormMain));
    QCOMPARE(FormHelp->frameGeometry().topLeft(), at);
    // Without window decoration (the headless platform) the rule gives these corners.
    if (decoration.isEmpty()) QCOMPARE(at, expected);
  }

  void laterShowingsKeepWhereTheUserLeftIt() {
    ClickHelp();
    QVERIFY(FormHelp->isVisible());
    FormHelp->move(15, 35);
    FormHelp->resize(420, 200);
    FormHelp->Memo1->verticalScrollBar()->setValue(5);
    FormHelp->close();
    QVERIFY(!FormHelp->isVisible());

    FormMain->move(300, 200);  // the owner moved meanwhile: the help window stays put
    ClickHelp();
    QVERIFY(FormHelp->isVisible());
    QCOMPARE(FormHelp->pos(), QPoint(15, 35));
    QCOMPARE(FormHelp->size(), QSize(420, 200));
    QCOMPARE(FormHelp->Memo1->verticalScrollBar()->value(), 5);
  }

  void secondClickBringsTheSameWindowToTheFront() {
    TFormHelp* const first = FormHelp;
    ClickHelp();
    QVERIFY(QTest::qWaitForWindowActive(FormHelp));
    FormHelp->Memo1->appendPlainText(QStringLiteral("typed by the user"));

    FormMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FormMain));
    ClickHelp();
    QCOMPARE(FormHelp, first);
    QVERIFY(QTest::qWaitForWindowActive(FormHelp));
    QCOMPARE(FormMain->findChildren<TFormHelp*>().size(), 1);
    int helpWindows = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<const TFormHelp*>(window) != nullptr && window->isVisible()) ++helpWindows;
    }
    QCOMPARE(helpWindows, 1);
    QVERIFY(FormHelp->Memo1->toPlainText().endsWith(QStringLiteral("typed by the user")));
  }

  // Minimising the main window takes an open help window off the screen with it; restoring the
  // main window brings it back where it was left, not minimised. A closed one stays closed.
  void followsTheMainWindowsMinimising_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("backAfterRestore");
    QTest::newRow("never opened") << u"never"_qs << false;
    QTest::newRow("open") << u"open"_qs << true;
    QTest::newRow("closed") << u"closed"_qs << false;
    QTest::newRow("minimised on its own") << u"minimised"_qs << true;
  }

  void followsTheMainWindowsMinimising() {
    QFETCH(QString, before);
    QFETCH(bool, backAfterRestore);
    if (before != u"never"_qs) {
      ClickHelp();
      FormHelp->move(15, 35);
    }
    if (before == u"closed"_qs) FormHelp->close();
    if (before == u"minimised"_qs) FormHelp->showMinimized();

    FormMain->showMinimized();
    QVERIFY(!FormHelp->isVisible());
    FormMain->showNormal();
    QCOMPARE(FormHelp->isVisible(), backAfterRestore);
    if (backAfterRestore) {
      QVERIFY(!FormHelp->isMinimized());
      QCOMPARE(FormHelp->pos(), QPoint(15, 35));
      QCOMPARE(FormHelp->size(), QSize(558, 280));
    }

    // The next minimising again takes along only what is on the screen.
    FormMain->showMinimized();
    QVERIFY(!FormHelp->isVisible());
    FormMain->showNormal();
    QCOMPARE(FormHelp->isVisible(), backAfterRestore);
  }

  void minimisedHelpComesBackOnClick() {
    ClickHelp();
    FormHelp->showMinimized();
    ClickHelp();
    QVERIFY(!FormHelp->isMinimized());
    QVERIFY(FormHelp->isVisible());
  }
};

QTEST_MAIN(TestFormHelp)
#include "test_form_help.moc"
