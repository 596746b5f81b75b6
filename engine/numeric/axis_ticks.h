#pragma once

#include <span>
#include <string>
#include <vector>

// Where an axis of the response window puts its labelled ticks, and what the labels say. Plain
// values in and out; the chart draws them.

// How the steps between ticks are chosen: 1, 2 or 5 times a power of ten, or (for angles in
// degrees) also 15, 30, 45, 90 and 180.
enum class TickSteps { Decimal, Degrees };

// Ticks at whole multiples of a round step from lo to hi (both ends included where they fall on
// a step), about `target` of them. Nothing unless lo < hi.
std::vector<double> LinearTickValues(double lo, double hi, int target,
                                     TickSteps steps = TickSteps::Decimal);

// Ticks of a logarithmic axis spanning 10^lo10 to 10^hi10, as values (not logarithms): each
// decade over three decades or more (every second or more over wide spans), 1, 2 and 5 of each
// decade over one to three, and round linear steps within a narrower span.
std::vector<double> LogTickValues(double lo10, double hi10);

// The values as engineering text with an SI prefix letter ("1k", "2.5m", "-40", "800\u00B5"),
// each with as few decimals (at most three) as give the value back.
std::vector<std::u16string> EngTickLabels(std::span<const double> values);

// A range widened outwards to whole multiples of the step LinearTickValues picks for it.
struct TickRange {
  double Lo = 0;
  double Hi = 0;
};
TickRange RoundOutToTicks(double lo, double hi, int target, TickSteps steps = TickSteps::Decimal);
