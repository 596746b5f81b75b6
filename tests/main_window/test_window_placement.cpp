// Where the windows of the response module open: over their owner and wholly in the work area of
// its screen, shrunk to it when they are larger.

#include <QTest>

#include "ui/common/window_placement.h"

Q_DECLARE_METATYPE(TScreenRect)

class TWindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void placement_data() {
    QTest::addColumn<TScreenRect>("owner");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<TScreenRect>("workArea");
    QTest::addColumn<QRect>("expected");
    // 1366 x 768 with a task bar of 40 at the bottom; a frame of 4 with a title bar of 24.
    const TScreenRect laptop{0, 0, 1366, 728};
    const QMargins frame(4, 24, 4, 4);
    const QMargins none;
    QTest::newRow("room enough: centred over the owner")
        << TScreenRect{400, 200, 1000, 600} << QSize(400, 300) << frame << laptop
        << QRect(500, 260, 400, 300);
    QTest::newRow("owner low on the screen: moved up onto it")
        << TScreenRect{400, 500, 1000, 720} << QSize(400, 300) << frame << laptop
        << QRect(500, 424, 400, 300);
    QTest::newRow("1180 x 780 on 1366 x 768: shrunk to the work area's height, frame included")
        << TScreenRect{300, 100, 700, 500} << QSize(1180, 780) << frame << laptop
        << QRect(4, 24, 1180, 700);
    QTest::newRow("wider and taller than the work area: fills it")
        << TScreenRect{300, 100, 700, 500} << QSize(1600, 900) << frame << laptop
        << QRect(4, 24, 1358, 700);
    QTest::newRow("a second screen left of the first, its task bar on the right")
        << TScreenRect{-1500, 100, -1000, 400} << QSize(1180, 780) << none
        << TScreenRect{-1920, 0, -60, 1040} << QRect(-1840, 0, 1180, 780);
    QTest::newRow("owner partly off the work area's top-left: the window is not")
        << TScreenRect{-200, -50, 200, 250} << QSize(600, 400) << none
        << TScreenRect{30, 25, 1366, 728} << QRect(30, 25, 600, 400);
    QTest::newRow("no screen known: centred, size kept")
        << TScreenRect{100, 100, 500, 400} << QSize(1180, 780) << none << TScreenRect{}
        << QRect(-290, -140, 1180, 780);
  }
  void placement() {
    QFETCH(TScreenRect, owner);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(TScreenRect, workArea);
    QFETCH(QRect, expected);
    const QRect placed = PlaceInWorkArea(owner, client, frame, workArea);
    QCOMPARE(placed, expected);
    if (workArea.Right > workArea.Left) {
      // The frame lies wholly in the work area.
      const QRect outer = placed.marginsAdded(frame);
      QVERIFY(outer.left() >= workArea.Left && outer.top() >= workArea.Top);
      QVERIFY(outer.left() + outer.width() <= workArea.Right);
      QVERIFY(outer.top() + outer.height() <= workArea.Bottom);
    }
  }
};

QTEST_MAIN(TWindowPlacementTest)
#include "test_window_placement.moc"
