#include "ui/response/cascade/stage_diagram.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// The drawing's own units: 264 × 150, scaled into the widget.
constexpr double kWidth = 264;
constexpr double kHeight = 150;

// The op-amp: its left edge, its inputs (the upper and the lower) and its output.
constexpr double kAmpLeft = 170;
constexpr double kUpperInput = 68;
constexpr double kLowerInput = 92;
const QPointF kAmpOutput(214, 80);
constexpr double kOutputRail = 234;  // where the feedback comes down to the output

class Sketch {
 public:
  explicit Sketch(QPainter& p) : p_(p) {}

  void Wire(std::initializer_list<QPointF> points) {
    p_.drawPolyline(QPolygonF(QList<QPointF>(points)));
  }

  void Dot(QPointF at) {
    p_.save();
    p_.setBrush(p_.pen().color());
    p_.drawEllipse(at, 2, 2);
    p_.restore();
  }

  // A resistor from a to b (a horizontal or vertical run): a box in the middle of the run.
  void Resistor(QPointF a, QPointF b, const QString& name) {
    Part(a, b, name, [this](QPointF mid, bool horizontal) {
      const QSizeF size = horizontal ? QSizeF(22, 8) : QSizeF(8, 22);
      p_.save();
      p_.setBrush(p_.background());
      p_.drawRect(QRectF(mid - QPointF(size.width() / 2, size.height() / 2), size));
      p_.restore();
      return (horizontal ? size.width() : size.height()) / 2;
    });
  }

  // A capacitor from a to b: two plates across the run in its middle.
  void Capacitor(QPointF a, QPointF b, const QString& name) {
    Part(a, b, name, [this](QPointF mid, bool horizontal) {
      constexpr double gap = 3;
      constexpr double half = 8;
      for (const double side : {-gap, gap}) {
        if (horizontal) {
          p_.drawLine(QLineF(mid.x() + side, mid.y() - half, mid.x() + side, mid.y() + half));
        } else {
          p_.drawLine(QLineF(mid.x() - half, mid.y() + side, mid.x() + half, mid.y() + side));
        }
      }
      return gap;
    });
  }

  void Ground(QPointF at) {
    for (int i = 0; i < 3; ++i) {
      const double w = 8 - 3 * i;
      const double y = at.y() + 3 * i;
      p_.drawLine(QLineF(at.x() - w, y, at.x() + w, y));
    }
  }

  // The op-amp with its inverting input on top or below, and its output to the output rail.
  void OpAmp(bool invertingOnTop) {
    const QPolygonF body({QPointF(kAmpLeft, 56), QPointF(kAmpLeft, 104), kAmpOutput});
    p_.drawPolygon(body);
    const QString upper = invertingOnTop ? QStringLiteral("−") : QStringLiteral("+");
    const QString lower = invertingOnTop ? QStringLiteral("+") : QStringLiteral("−");
    p_.drawText(QPointF(kAmpLeft + 3, kUpperInput + 4), upper);
    p_.drawText(QPointF(kAmpLeft + 3, kLowerInput + 4), lower);
    Wire({kAmpOutput, QPointF(kWidth - 4, kAmpOutput.y())});
    Dot(QPointF(kOutputRail, kAmpOutput.y()));
  }

  void Text(QPointF at, const QString& text) { p_.drawText(at, text); }

 private:
  template <class Body>
  void Part(QPointF a, QPointF b, const QString& name, Body&& body) {
    const bool horizontal = std::abs(a.y() - b.y()) < std::abs(a.x() - b.x());
    const QPointF mid = (a + b) / 2;
    const double half = body(mid, horizontal);
    const QPointF step = horizontal ? QPointF(half, 0) : QPointF(0, half);
    const QPointF towardsB = (horizontal ? b.x() > a.x() : b.y() > a.y()) ? step : -step;
    p_.drawLine(QLineF(a, mid - towardsB));
    p_.drawLine(QLineF(mid + towardsB, b));
    const QFontMetricsF metrics(p_.font());
    const QPointF label = horizontal
                              ? QPointF(mid.x() - metrics.horizontalAdvance(name) / 2, mid.y() - 9)
                              : QPointF(mid.x() + 9, mid.y() + metrics.ascent() / 2 - 1);
    p_.drawText(label, name);
  }

  QPainter& p_;
};

// Sallen-Key: IN –Z1– A –Z2– B to the non-inverting input; Z3 from A up and over to the output,
// Z4 from B to ground; the inverting input on the output, or on R4 and R3.
void DrawSallenKey(Sketch& s, bool lowPass, bool gain) {
  const QPointF in(8, kUpperInput);
  const QPointF a(68, kUpperInput);
  const QPointF b(128, kUpperInput);
  const auto series = [&](QPointF from, QPointF to, const QString& r, const QString& c) {
    lowPass ? s.Resistor(from, to, r) : s.Capacitor(from, to, c);
  };
  series(in, a, QStringLiteral("R1"), QStringLiteral("C1"));
  series(a, b, QStringLiteral("R2"), QStringLiteral("C2"));
  s.Wire({b, QPointF(kAmpLeft, kUpperInput)});
  s.Dot(a);
  s.Dot(b);
  // A to the output over the top.
  const QPointF top(68, 28);
  if (lowPass) {
    s.Capacitor(a, top, QStringLiteral("C1"));
  } else {
    s.Resistor(a, top, QStringLiteral("R1"));
  }
  s.Wire({top, QPointF(kOutputRail, 28), QPointF(kOutputRail, kAmpOutput.y())});
  // B to ground.
  const QPointF ground(128, 122);
  if (lowPass) {
    s.Capacitor(b, ground, QStringLiteral("C2"));
  } else {
    s.Resistor(b, ground, QStringLiteral("R2"));
  }
  s.Ground(ground);
  s.OpAmp(false);
  const QPointF n(158, 112);
  s.Wire({QPointF(kAmpLeft, kLowerInput), QPointF(n.x(), kLowerInput), n});
  if (gain) {
    s.Resistor(n, QPointF(kOutputRail, n.y()), QStringLiteral("R4"));
    s.Resistor(n, QPointF(n.x(), 140), QStringLiteral("R3"));
    s.Ground(QPointF(n.x(), 140));
    s.Dot(n);
  } else {
    s.Wire({n, QPointF(kOutputRail, n.y())});
  }
  s.Wire({QPointF(kOutputRail, n.y()), QPointF(kOutputRail, kAmpOutput.y())});
}

// Multiple feedback: IN –Z1– X –Z2– N to the inverting input; from X over the top to the output,
// from N over the lower row to the output, X to ground; the non-inverting input grounded.
void DrawMultipleFeedback(Sketch& s, bool lowPass) {
  const QPointF in(8, kUpperInput);
  const QPointF x(64, kUpperInput);
  const QPointF n(134, kUpperInput);
  const QPointF upper(64, 20);
  const QPointF lower(134, 44);
  const QPointF ground(64, 122);
  if (lowPass) {
    s.Resistor(in, x, QStringLiteral("R1"));
    s.Resistor(x, n, QStringLiteral("R3"));
    s.Resistor(upper, QPointF(kOutputRail, upper.y()), QStringLiteral("R2"));
    s.Capacitor(lower, QPointF(kOutputRail, lower.y()), QStringLiteral("C1"));
    s.Capacitor(x, ground, QStringLiteral("C2"));
  } else {
    s.Capacitor(in, x, QStringLiteral("C1"));
    s.Capacitor(x, n, QStringLiteral("C2"));
    s.Capacitor(upper, QPointF(kOutputRail, upper.y()), QStringLiteral("C3"));
    s.Resistor(lower, QPointF(kOutputRail, lower.y()), QStringLiteral("R2"));
    s.Resistor(x, ground, QStringLiteral("R1"));
  }
  s.Ground(ground);
  s.Wire({x, upper});
  s.Wire({n, lower});
  s.Wire({n, QPointF(kAmpLeft, kUpperInput)});
  s.Wire({QPointF(kOutputRail, upper.y()), QPointF(kOutputRail, kAmpOutput.y())});
  s.Dot(x);
  s.Dot(n);
  s.Dot(QPointF(kOutputRail, lower.y()));
  s.OpAmp(true);
  const QPointF plus(156, 122);
  s.Wire({QPointF(kAmpLeft, kLowerInput), QPointF(plus.x(), kLowerInput), plus});
  s.Ground(plus);
}

}  // namespace

TStageDiagram::TStageDiagram(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StageDiagram"));
  setFixedSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  setToolTip(QStringLiteral("2次の段の回路図 (部品名は段の表と同じ)"));
}

void TStageDiagram::ShowStage(const std::string& topology, FilterKind kind, bool gainResistors) {
  topology_ = topology;
  kind_ = kind;
  gain_ = topology == "sk" && gainResistors;
  drawing_ = QString::fromStdString(topology) +
             (kind == FilterKind::LowPass ? QStringLiteral("-lpf") : QStringLiteral("-hpf")) +
             (gain_ ? QStringLiteral("-gain") : QString());
  setProperty("drawing", drawing_);
  update();
}

void TStageDiagram::ShowNothing() {
  drawing_.clear();
  topology_.clear();
  setProperty("drawing", drawing_);
  update();
}

void TStageDiagram::paintEvent(QPaintEvent*) {
  if (drawing_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1.2));
  painter.setBackground(palette().brush(QPalette::Window));
  QFont font = painter.font();
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(8, font.pixelSize() * 85 / 100));
  }
  painter.setFont(font);
  painter.scale(width() / kWidth, height() / kHeight);
  Sketch sketch(painter);
  const bool lowPass = kind_ == FilterKind::LowPass;
  if (topology_ == "mfb") {
    DrawMultipleFeedback(sketch, lowPass);
  } else {
    DrawSallenKey(sketch, lowPass, gain_);
  }
}
