#pragma once

// The caption style of every labelled runtime control: the text style made
// from a component's typography, and a readable label colour on a background
// when the component names none.
#include <QColor>
#include <QFont>
#include <optional>

namespace kelzo::layout {

struct LabelTextStyle
{
    QColor color;
    // None: the toolkit's size.
    std::optional<double> fontSize;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    double lineHeight = 1.1;

    // The base font with this style's size, weight, slant and underline.
    QFont font(const QFont &base) const;
};

LabelTextStyle buildLabelTextStyle(bool bold, const QColor &color, std::optional<double> fontSize, bool italic,
                                   bool underline, double lineHeight = 1.1);

// WCAG 2 relative luminance of the colour taken fully opaque.
double relativeLuminance(const QColor &color);

// The explicit colour when given; else black on a background lighter than
// 0.5 luminance, white otherwise.
QColor resolvedLabelColor(const QColor &background, const std::optional<QColor> &explicitColor);

} // namespace kelzo::layout
