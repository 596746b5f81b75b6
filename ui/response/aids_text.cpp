#include "ui/response/aids_text.h"

#include <cmath>

#include "engine/numeric/eng_value.h"
#include "engine/numeric/figure_text.h"

namespace {

const QString kNone = QStringLiteral("—");

QString Fixed(double value) {
  return QString::fromStdU16String(FormatFixedWidth(value, 0, 3)).trimmed();
}

QString Signed(double value) {
  const QString text = Fixed(value);
  // A value that rounds to zero shows no sign.
  if (text == QLatin1String("0.000") || text == QLatin1String("-0.000")) {
    return QStringLiteral("0.000");
  }
  return value > 0 ? QLatin1Char('+') + text : text;
}

}  // namespace

QString PartValueText(double value, const QString& unit) {
  if (!std::isfinite(value)) return kNone;
  QString text = QString::fromStdString(EngText(value, 3));
  // "10.200k" to "10.2k", "100.000k" to "100k", "1.000e300" to "1e300": the digits of the
  // mantissa, before the prefix letter or the power of ten.
  qsizetype end = text.indexOf(QLatin1Char('e'));
  const bool power = end >= 0;
  if (!power) end = text.size();
  while (!power && end > 0 && !text[end - 1].isDigit()) --end;
  const QString prefix = text.mid(end);
  QString number = text.left(end);
  if (number.contains(QLatin1Char('.'))) {
    while (number.endsWith(QLatin1Char('0'))) number.chop(1);
    if (number.endsWith(QLatin1Char('.'))) number.chop(1);
  }
  return number + prefix + unit;
}

QString SignedPercentText(double fraction) {
  if (!std::isfinite(fraction)) return kNone;
  return Signed(fraction * 100) + QLatin1Char('%');
}

QString PercentText(double fraction) {
  if (!std::isfinite(fraction)) return kNone;
  return Fixed(std::fabs(fraction) * 100) + QLatin1Char('%');
}

QString SignedFigureText(double value) {
  if (!std::isfinite(value)) return kNone;
  return Signed(value);
}
