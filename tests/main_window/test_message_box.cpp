// Message boxes: centred over the window, pulled into the work area of the window's screen, and
// built as a warning with one OK button. Screens and window positions come from the test.

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "tests/support/window_test_support.h"
#include "ui/common/message_box.h"

// Registers TScreenRect with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// they can carry it in data rows.
Q_DECLARE_METATYPE(TScreenRect)

namespace {

// Each monitor is its full rectangle followed by its WorkArea, as Left, Top, Right, Bottom with
// Right and Bottom exclusive. The strip cut from the bottom is 40 px here, 30 px on the right-hand
// screen and 40 px on the left-hand one.
const TMonitorInfo Primary = {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
const TMonitorInfo RightOfPrimary = {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1050}};
const TMonitorInfo LeftOfPrimary = {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}};

// The lambdas capture by value, so they outlive this call. WindowRect reports the same rectangle
// whatever widget it is asked about.
TMessageBoxHooks Screens(std::vector<TMonitorInfo> monitors, TScreenRect windowRect) {
  TMessageBoxHooks hooks;
  hooks.Monitors = [monitors] { return monitors; };
  hooks.WindowRect = [windowRect](const QWidget&) { return windowRect; };
  return hooks;
}

int Warn(const QString& text, QWidget* window) {
  return CenteredMessageDlg(text, QMessageBox::Warning, QMessageBox::Ok, 0, window);
}

}  // namespace

class TestMessageBox : public QObject {
  Q_OBJECT

 private slots:
  // Clears the hooks and the main window after every test, so no test sees a previous test's
  // screens, recorder or window.
  void cleanup() {
    SetMessageBoxHooks({});
    SetApplicationMainWindow(nullptr);
  }

  // Box position is window.Left + (window width - box width) / 2, with C++ integer division, then
  // pulled into the work area. For "truncates toward zero": 0 + (361 - 366) / 2 = -2, where floor
  // would give -3, and 0 + (401 - 106) / 2 = 147.
  void placement_data() {
    QTest::addColumn<TScreenRect>("window");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<TScreenRect>("workArea");
    QTest::addColumn<QPoint>("expected");
    const TScreenRect fullHd = Primary.WorkArea;
    QTest::newRow("middle of the screen: centres coincide")
        << TScreenRect{780, 300, 1140, 700} << QSize(200, 100) << fullHd << QPoint(860, 450);
    QTest::newRow("centring truncates toward zero")
        << TScreenRect{0, 0, 361, 401} << QSize(366, 106) << TScreenRect{-100, -100, 1000, 1000}
        << QPoint(-2, 147);
    QTest::newRow("window half off the left edge")
        << TScreenRect{-180, 300, 180, 700} << QSize(400, 100) << fullHd << QPoint(0, 450);
    QTest::newRow("window low: bottom edge on the task bar")
        << TScreenRect{500, 800, 860, 1193} << QSize(300, 120) << fullHd << QPoint(530, 920);
    QTest::newRow("monitor left of the primary")
        << TScreenRect{-1000, 200, -640, 593} << QSize(200, 100) << LeftOfPrimary.WorkArea
        << QPoint(-920, 346);
    // (393 - 1200) / 2 = -403 lies above the top, but pulling it down to 0 would put the bottom at
    // 1200, below 1040. The bottom edge is what stays inside: 1040 - 1200 = -160. The next row
    // keeps the right edge the same way: 1920 - 2000 = -80.
    QTest::newRow("taller than the work area: bottom inside, top above")
        << TScreenRect{0, 0, 360, 393} << QSize(300, 1200) << fullHd << QPoint(30, -160);
    QTest::newRow("wider than the work area: right edge inside")
        << TScreenRect{0, 0, 360, 393} << QSize(2000, 100) << fullHd << QPoint(-80, 146);
  }
  void placement() {
    QFETCH(TScreenRect, window);
    QFETCH(QSize, box);
    QFETCH(TScreenRect, workArea);
    QFETCH(QPoint, expected);
    QCOMPARE(PlaceCentredInWorkArea(window, box.width(), box.height(), workArea), expected);
  }

  // The monitor sharing the largest area with the window wins. With no overlap, the nearest one
  // wins.
  void nearestMonitor_data() {
    QTest::addColumn<TScreenRect>("window");
    QTest::addColumn<int>("expected");  // index into {Primary, RightOfPrimary}
    QTest::newRow("inside the primary") << TScreenRect{100, 100, 460, 493} << 0;
    QTest::newRow("straddling, larger part right") << TScreenRect{1800, 100, 2160, 493} << 1;
    QTest::newRow("straddling, larger part left") << TScreenRect{1700, 100, 2060, 493} << 0;
    // 180 px falls on each side of x = 1920, and the tie goes to the earlier monitor in the list.
    QTest::newRow("straddling evenly: first wins") << TScreenRect{1740, 100, 2100, 493} << 0;
    QTest::newRow("off every screen, right") << TScreenRect{4000, 100, 4360, 493} << 1;
    QTest::newRow("off every screen, above left") << TScreenRect{-500, -600, -140, -207} << 0;
  }
  void nearestMonitor() {
    QFETCH(TScreenRect, window);
    QFETCH(int, expected);
    const std::vector<TMonitorInfo> monitors = {Primary, RightOfPrimary};
    // Comparing addresses checks that the result points into the vector that was passed in, not at
    // a copy.
    QCOMPARE(NearestMonitor(window, monitors), &monitors[static_cast<std::size_t>(expected)]);
    QVERIFY(NearestMonitor(window, {}) == nullptr);
  }

  // The box is centred on the window's centre, ((780 + 1140) / 2, (300 + 693) / 2) = (960, 496).
  // It fits inside the work area, so nothing is pulled.
  void warningBoxCentredOverTheWindow() {
    QWidget window;
    const TScreenRect windowRect = {780, 300, 1140, 693};
    TMessageRecorder recorder(Screens({Primary}, windowRect));
    const int result = Warn(QStringLiteral("foに値を入力してください"), &window);

    QCOMPARE(result, static_cast<int>(QMessageBox::Ok));
    QCOMPARE(recorder.Boxes.size(), std::size_t{1});
    const TShownBox& box = recorder.Boxes.front();
    QCOMPARE(box.Title, QStringLiteral("警告"));
    QCOMPARE(box.Text, QStringLiteral("foに値を入力してください"));
    QCOMPARE(box.Icon, QMessageBox::Warning);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.Default, QMessageBox::Ok);
    QVERIFY(box.HasParent);
    QVERIFY(box.At.has_value());
    // Pos is where the box actually appeared and At is where it was placed; they must be equal.
    QCOMPARE(box.Pos, *box.At);
    // The size must be the laid-out size. A tiny default size would make the centring check pass
    // for the wrong reason.
    QVERIFY(box.Size.width() > 100 && box.Size.height() > 40);
    // Centres coincide within the pixel that truncation may take.
    const QPoint boxCentre = *box.At + QPoint(box.Size.width() / 2, box.Size.height() / 2);
    QVERIFY(std::abs(boxCentre.x() - 960) <= 1);
    QVERIFY(std::abs(boxCentre.y() - 496) <= 1);
  }

  void boxPulledIntoTheScreenHoldingMostOfTheWindow() {
    QWidget window;
    // Mostly on the right-hand screen and low: centred, the box would reach left onto the
    // primary screen and below the task bar.
    TMessageRecorder recorder(Screens({Primary, RightOfPrimary}, {1800, 950, 2160, 1343}));
    Warn(QStringLiteral("回路を実現できません\r\nE系列指定値を大きくしてみてください"), &window);
    const TShownBox& box = recorder.Boxes.at(0);
    // The window has 240 px on the right-hand screen against 120 px on the primary, so that
    // screen's work area applies. The box is pulled to its left edge, 1920, and up so that it ends
    // on its bottom, 1050.
    QCOMPARE(box.At->x(), 1920);
    QCOMPARE(box.At->y() + box.Size.height(), 1050);
  }

  void windowOnAMonitorLeftOfThePrimary() {
    QWidget window;
    const TScreenRect windowRect = {-1000, 200, -640, 593};
    TMessageRecorder recorder(Screens({Primary, LeftOfPrimary}, windowRect));
    Warn(QStringLiteral("Qに値を入力してください"), &window);
    const TShownBox& box = recorder.Boxes.at(0);
    // Recomputing with PlaceCentredInWorkArea from the real box size ties the dialog path to the
    // placement rows above.
    QCOMPARE(*box.At, PlaceCentredInWorkArea(windowRect, box.Size.width(), box.Size.height(),
                                             LeftOfPrimary.WorkArea));
    QVERIFY(box.At->x() < 0);
  }

  // The size the placement used is the size the box really shows with, and the box shows
  // exactly where it was placed; it is gone when the call returns.
  void placedSizeIsTheShownSize() {
    QWidget window;
    TMessageBoxHooks hooks = Screens({Primary}, {780, 300, 1140, 693});
    QSize placedSize;
    QSize shownSize;
    QPoint placedAt;
    QPoint shownAt;
    QPointer<QMessageBox> shownBox;
    // Replaces the modal run. It measures the frame before and after show(), and records the
    // position that show() gives. It does not block, and it answers OK.
    hooks.Exec = [&](QMessageBox& box, std::optional<QPoint> at) {
      placedSize = box.frameGeometry().size();
      placedAt = at.value_or(QPoint(-1, -1));
      box.show();
      shownSize = box.frameGeometry().size();
      shownAt = box.frameGeometry().topLeft();
      shownBox = &box;
      return static_cast<int>(QMessageBox::Ok);
    };
    SetMessageBoxHooks(hooks);
    Warn(QStringLiteral("ゼロ以下の伝達関数パラメータは不正です"), &window);
    QCOMPARE(shownSize, placedSize);
    QCOMPARE(shownAt, placedAt);
    // The guarded pointer is null only if the box was destroyed before Warn returned.
    QVERIFY(shownBox.isNull());
  }

  // Where the window system frames a window only as it appears, the box has no frame yet when
  // it is placed; it will be framed like the window it is centred on, and the placement counts
  // that frame in: the framed box is centred, and its client area lies inside the frame.
  void placementCountsTheFrameIn_data() {
    QTest::addColumn<TScreenRect>("window");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<int>("bottomEdge");  // where the framed box must end; 0 for no rule
    QTest::newRow("middle of the screen")
        << TScreenRect{780, 300, 1140, 693} << QMargins(4, 30, 4, 4) << 0;
    QTest::newRow("window low: framed bottom on the task bar")
        << TScreenRect{500, 900, 860, 1293} << QMargins(1, 20, 1, 1) << 1040;
    QTest::newRow("no frame at all") << TScreenRect{780, 300, 1140, 693} << QMargins() << 0;
  }
  void placementCountsTheFrameIn() {
    QFETCH(TScreenRect, window);
    QFETCH(QMargins, frame);
    QFETCH(int, bottomEdge);
    QWidget owner;
    TMessageBoxHooks hooks = Screens({Primary}, window);
    // Only the owner window reports a frame. The message box reports none, as an unframed new
    // window would, so the placement must add the frame itself.
    hooks.FrameMargins = [frame](const QWidget& framed) {
      return qobject_cast<const QMessageBox*>(&framed) != nullptr ? QMargins() : frame;
    };
    TMessageRecorder recorder(hooks);
    Warn(QStringLiteral("回路を実現できません\r\nE系列指定値を大きくしてみてください"), &owner);
    const TShownBox& box = recorder.Boxes.at(0);
    // The framed size is the client size grown by the window's margins. For the middle row, a
    // frame of (4, 30, 4, 4) adds 8 to the width and 34 to the height.
    const QSize outer = box.Client.size().grownBy(frame);
    QCOMPARE(box.Client.topLeft(), *box.At + QPoint(frame.left(), frame.top()));
    if (bottomEdge == 0) {
      const int windowCentreY = (window.Top + window.Bottom) / 2;
      // The centres may differ by 1 pixel, because both halves are truncated.
      QVERIFY(std::abs(box.At->y() + outer.height() / 2 - windowCentreY) <= 1);
      const int windowCentreX = (window.Left + window.Right) / 2;
      QVERIFY(std::abs(box.At->x() + outer.width() / 2 - windowCentreX) <= 1);
    } else {
      // 1040 is the bottom of the primary work area. The frame's 20 + 1 px height is counted in
      // before the box is pulled up.
      QCOMPARE(box.At->y() + outer.height(), bottomEdge);
    }
  }

  void lineBreakInTheMessageGivesTwoLines() {
    QWidget window;
    TMessageRecorder recorder(Screens({Primary}, {780, 300, 1140, 693}));
    Warn(QStringLiteral("回路を実現できません"), &window);
    Warn(QStringLiteral("回路を実現できません\r\nE系列指定値を大きくしてみてください"), &window);
    QCOMPARE(recorder.Boxes.at(1).Text,
             QStringLiteral("回路を実現できません\r\nE系列指定値を大きくしてみてください"));
    // The message is kept as given, \r\n included, and the second line makes the box taller than
    // the one-line box.
    QVERIFY(recorder.Boxes.at(1).Size.height() > recorder.Boxes.at(0).Size.height());
  }

  void noWindowMeansTheMainWindow() {
    QWidget mainWindow;
    SetApplicationMainWindow(&mainWindow);
    const TScreenRect windowRect = {1800, 100, 2160, 493};
    TMessageRecorder recorder(Screens({Primary, RightOfPrimary}, windowRect));
    // With no widget given, the main window set above is measured. Its rectangle is mostly on the
    // right-hand screen.
    QCOMPARE(GetMonitorWorkArea(nullptr), RightOfPrimary.WorkArea);
    Warn(QStringLiteral("text"), nullptr);
    const TShownBox& box = recorder.Boxes.at(0);
    // The box is parented to the main window even though Warn received null.
    QVERIFY(box.HasParent);
    QCOMPARE(*box.At, PlaceCentredInWorkArea(windowRect, box.Size.width(), box.Size.height(),
                                             RightOfPrimary.WorkArea));
  }

  void noWindowAtAllLeavesTheBoxToTheToolkit() {
    TMessageRecorder recorder(Screens({Primary}, {0, 0, 10, 10}));
    Warn(QStringLiteral("text"), nullptr);
    const TShownBox& box = recorder.Boxes.at(0);
    // With neither a window nor a main window there is no position and no parent, so the toolkit
    // places the box.
    QVERIFY(!box.At.has_value());
    QVERIFY(!box.HasParent);
    QCOMPARE(box.Title, QStringLiteral("警告"));
  }

  void realScreenWorkArea() {
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    // Right and Bottom are x + width and y + height, one past QRect::right() and QRect::bottom(),
    // matching the exclusive edges used above.
    QCOMPARE(GetMonitorWorkArea(&window),
             (TScreenRect{available.x(), available.y(), available.x() + available.width(),
                          available.y() + available.height()}));
  }
};

// QTEST_MAIN creates a full QApplication, which the QWidget and QMessageBox instances and the
// shown window need.
QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
