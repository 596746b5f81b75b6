// The pictures built into the program: the four circuit diagrams and the icon sizes. They are
// rendered from SVG at build time, so a missing tool, a font that is not found, a lost alpha
// channel or a wrong file in the resource list would only show on screen; these checks catch it
// first.
#include <QImage>
#include <QString>
#include <QtTest>

namespace {

struct InkCount {
  int dark = 0;     // grey below half
  int white = 0;    // pure white
  int opaque = 0;   // alpha 255
  int neutral = 0;  // red = green = blue
  int black = 0;    // near black
  int blue = 0;     // clearly blue
};

InkCount CountInk(const QImage& image) {
  InkCount count;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int r = qRed(p), g = qGreen(p), b = qBlue(p);
      count.dark += qGray(p) < 128;
      count.white += (p == qRgba(255, 255, 255, 255));
      count.opaque += qAlpha(p) == 255;
      count.neutral += (r == g && g == b);
      count.black += (r < 60 && g < 60 && b < 60);
      count.blue += (b > 150 && b > r + 80 && b > g + 40);
    }
  }
  return count;
}

QString DiagramPath(const char* name) {
  return QStringLiteral(":/diagrams/%1.png").arg(QLatin1String(name));
}

}  // namespace

class TestImages : public QObject {
  Q_OBJECT

 private slots:
  void diagramIsOpaqueBlackOnWhite_data() {
    QTest::addColumn<QString>("path");
    for (const char* name : {"lpf", "lpf2", "hpf", "hpf2"})
      QTest::newRow(name) << DiagramPath(name);
  }

  void diagramIsOpaqueBlackOnWhite() {
    QFETCH(QString, path);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(229, 113));
    // 8-bit RGBA loads as ARGB32; RGB without alpha or 16-bit channels load as other formats.
    QCOMPARE(image.format(), QImage::Format_ARGB32);

    const InkCount ink = CountInk(image);
    const int pixels = image.width() * image.height();
    QCOMPARE(ink.opaque, pixels);
    QCOMPARE(ink.neutral, pixels);
    // A line drawing: mostly background, but with real lines and labels on it.
    QVERIFY2(ink.white > pixels * 85 / 100, qPrintable(QString::number(ink.white)));
    QVERIFY2(ink.dark > 600, qPrintable(QString::number(ink.dark)));
    QCOMPARE(image.pixel(0, 0), qRgba(255, 255, 255, 255));
    QCOMPARE(image.pixel(228, 112), qRgba(255, 255, 255, 255));
  }

  void gainDiagramAddsTheDivider_data() {
    QTest::addColumn<QString>("follower");
    QTest::addColumn<QString>("withGain");
    QTest::newRow("low-pass") << DiagramPath("lpf") << DiagramPath("lpf2");
    QTest::newRow("high-pass") << DiagramPath("hpf") << DiagramPath("hpf2");
  }

  // The gain variant draws the same stage plus R3, R4 and a ground: more ink, and different
  // from the follower. Catches swapped or duplicated entries in the resource list.
  void gainDiagramAddsTheDivider() {
    QFETCH(QString, follower);
    QFETCH(QString, withGain);
    const QImage plain(follower);
    const QImage gain(withGain);
    QVERIFY(!plain.isNull() && !gain.isNull());
    QVERIFY(CountInk(gain).dark > CountInk(plain).dark + 100);
  }

  void lowPassAndHighPassDiffer() {
    QVERIFY(QImage(DiagramPath("lpf")) != QImage(DiagramPath("hpf")));
    QVERIFY(QImage(DiagramPath("lpf2")) != QImage(DiagramPath("hpf2")));
  }

  void iconShowsBothCurves_data() {
    QTest::addColumn<int>("size");
    for (const int size : {256, 48, 32, 24, 16})
      QTest::newRow(qPrintable(QString::number(size))) << size;
  }

  void iconShowsBothCurves() {
    QFETCH(int, size);
    const QString path = QStringLiteral(":/icons/corvane-%1.png").arg(size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(image.format(), QImage::Format_ARGB32);

    // The black low-pass and the blue high-pass curve each cover a few percent of the icon.
    const InkCount ink = CountInk(image);
    const int minimum = size * size / 40;
    QVERIFY2(ink.black > minimum, qPrintable(QString::number(ink.black)));
    QVERIFY2(ink.blue > minimum, qPrintable(QString::number(ink.blue)));
  }
};

QTEST_GUILESS_MAIN(TestImages)
#include "test_images.moc"
