#pragma once

// How the design review writes numbers in its messages and rounds the sizes
// it proposes. Agents compare these texts, so they never depend on a locale
// or on QString::number's defaults.
#include <QString>

namespace kelzo::layout {

// Fixed-point with no decimals, halves away from zero: 80.5 -> "81",
// -0.2 -> "0". Not-a-number and the infinities as "NaN", "Infinity",
// "-Infinity".
QString designWholeText(double value);

// The shortest text that reads back as the same double, always with a
// decimal point or an exponent: 1920.0, -10.0, 0.64, 1e+21, 1e-7.
QString designDecimalText(double value);

// Rounded to the given number of decimals as its fixed-point text would
// show it (so 81.30000000000001 becomes 81.3).
double designRounded(double value, int decimals);

} // namespace kelzo::layout
