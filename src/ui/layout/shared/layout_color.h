#pragma once

// The colour rules of the layout colour picker, apart from its widgets:
// reading hex text, its display form, the opaque base the hue, saturation
// and brightness controls work on, and hexcone conversions with hue 0 for
// colours without chroma.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

// "RRGGBB" (opaque) or "AARRGGBB", the first "#" ignored wherever it stands;
// none for any other length or a text that is not hexadecimal.
std::optional<QColor> parseLayoutColor(const QString &text);

struct Hsv
{
    double hue = 0;        // degrees, 0 … 360
    double saturation = 0; // 0 … 1
    double value = 0;      // 0 … 1
    bool operator==(const Hsv &other) const = default;
};

// Opaque, channels rounded to the nearest byte.
QColor colorFromHsv(const Hsv &hsv);
// The triple of the colour's red, green and blue; no chroma gives hue 0.
Hsv hsvFromColor(const QColor &color);

bool layoutColorIsTransparent(const QColor &color);
// The base of the hue, saturation and brightness controls: blue for a
// transparent colour, else the colour made opaque.
QColor opaqueRgbForHsv(const QColor &color);
// The colour's red, green and blue with the opacity clamped to 0 … 1.
QColor colorWithAlpha(const QColor &color, double opacity);
// "" for a transparent colour, RRGGBB when opaque, else AARRGGBB; upper case.
QString hexForDisplay(const QColor &color);
// The opacity as a whole percentage, halves away from zero: "46%".
QString opacityPercentText(double opacity);

// Transparent, black, white, then the palette's blue, red, green, orange,
// purple, teal, pink, amber, indigo, cyan, brown and grey.
const QList<QColor> &layoutColorPresets();
// Whether the preset shows as the current choice for the selected colour.
bool presetIsCurrent(const QColor &preset, const QColor &selected);

} // namespace kelzo::layout
