#pragma once

#include <QString>

// Number texts of the response window's design-aid tabs.

// A part value as engineering text with its unit and no trailing zeros ("10.2kΩ", "4.7nF");
// "—" for no number.
QString PartValueText(double value, const QString& unit);

// A relative error as a signed percentage with three decimals ("+0.125%", "-1.000%"); "—" for
// no number.
QString SignedPercentText(double fraction);

// A relative error's size as a percentage with three decimals ("0.125%"); "—" for no number.
QString PercentText(double fraction);

// A signed figure with three decimals ("-0.500", "+1.250", "0.000"); "—" for no number.
QString SignedFigureText(double value);
