#include "ui/response/aids_text.h"

#include <cmath>

#include "engine/eng_value.h"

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
  QString text = QString::fromStdU16String(FormatEngValue(value, 0, 3)).trimmed();
  // "10.200k" to "10.2k", "100.000k" to "100k": the digits before the prefix letter.
  qsizetype end = text.size();
  while (end > 0 && !text[end - 1].isDigit()) --end;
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
