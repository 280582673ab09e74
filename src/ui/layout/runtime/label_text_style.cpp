#include "ui/layout/runtime/label_text_style.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout {

QFont LabelTextStyle::font(const QFont &base) const
{
    QFont font = base;
    if (fontSize && *fontSize > 0)
        font.setPixelSize(std::max(1, int(std::lround(*fontSize))));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

LabelTextStyle buildLabelTextStyle(bool bold, const QColor &color, std::optional<double> fontSize, bool italic,
                                   bool underline, double lineHeight)
{
    return LabelTextStyle{color, fontSize, bold ? 700 : 400, italic, underline, lineHeight};
}

namespace {

double linearChannel(double srgb)
{
    return srgb <= 0.03928 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF())
           + 0.0722 * linearChannel(rgb.blueF());
}

QColor resolvedLabelColor(const QColor &background, const std::optional<QColor> &explicitColor)
{
    if (explicitColor)
        return *explicitColor;
    return relativeLuminance(background) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace kelzo::layout
