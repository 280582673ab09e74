/*
 * Converts between hex text, HSV triples and QColor without any state beyond one constant preset
 * table. Alpha 0 counts as a single value, transparent, whatever red, green and blue lie beneath
 * it, and the display, preset and base colour functions each branch on it first. colorFromHsv and
 * hsvFromColor undo each other up to byte rounding, except that greys, black and white carry no
 * hue to recover.
 */
#include "ui/layout/shared/layout_color.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kelzo::layout {

std::optional<QColor> parseLayoutColor(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString digits = text;
    if (const qsizetype hash = digits.indexOf(QLatin1Char('#')); hash >= 0)
        digits.remove(hash, 1);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    // Checked character by character because toUInt in base 16 also takes a 0x prefix, so "0x12AB"
    // would otherwise pass as six digits.
    for (const QChar c : std::as_const(digits))
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
            return std::nullopt;
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    const quint32 argb = digits.size() == 6 ? (0xFF000000u | value) : value;
    return QColor::fromRgba(argb);
}

QColor colorFromHsv(const Hsv &hsv)
{
    // h is the place on the six-sided colour wheel, with 360 folded to 0. Hue 210 at full
    // saturation and value gives h 3.5, chroma 1 and x 0.5, so case 3 yields 0, 128, 255.
    const double h = std::fmod(std::clamp(hsv.hue, 0.0, 360.0), 360.0) / 60.0;
    const double s = std::clamp(hsv.saturation, 0.0, 1.0);
    const double v = std::clamp(hsv.value, 0.0, 1.0);
    const double chroma = v * s;
    const double x = chroma * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    const double m = v - chroma;
    const auto byte = [m](double channel) { return int(std::lround((channel + m) * 255)); };
    return QColor(byte(r), byte(g), byte(b));
}

Hsv hsvFromColor(const QColor &color)
{
    const double r = color.red() / 255.0, g = color.green() / 255.0, b = color.blue() / 255.0;
    const double maximum = std::max({r, g, b});
    const double minimum = std::min({r, g, b});
    const double chroma = maximum - minimum;
    double hue = 0;
    if (chroma > 0) {
        if (maximum == r)
            hue = 60 * std::fmod((g - b) / chroma, 6.0);
        else if (maximum == g)
            hue = 60 * ((b - r) / chroma + 2);
        else
            hue = 60 * ((r - g) / chroma + 4);
        // A red maximum with more blue than green gives a negative angle: 255, 0, 128 comes to
        // about -30 and is stored as about 330.
        if (hue < 0)
            hue += 360;
    }
    return {hue, maximum > 0 ? chroma / maximum : 0, maximum};
}

bool layoutColorIsTransparent(const QColor &color)
{
    return color.alpha() == 0;
}

QColor opaqueRgbForHsv(const QColor &color)
{
    // The stored channels of a transparent colour are often black, on which hue and saturation
    // would have no visible effect.
    if (layoutColorIsTransparent(color))
        return QColor::fromRgba(0xFF2196F3u);
    return QColor(color.red(), color.green(), color.blue());
}

QColor colorWithAlpha(const QColor &color, double opacity)
{
    QColor result(color.red(), color.green(), color.blue());
    // An opacity below about 0.002 rounds to alpha 0, which the functions here then treat as
    // transparent.
    result.setAlpha(int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)));
    return result;
}

QString hexForDisplay(const QColor &color)
{
    if (layoutColorIsTransparent(color))
        return QString();
    if (color.alpha() == 255)
        return QStringLiteral("%1").arg(color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

QString opacityPercentText(double opacity)
{
    return QString::number(std::lround(opacity * 100)) + QLatin1Char('%');
}

const QList<QColor> &layoutColorPresets()
{
    // The picker pairs its swatches with this list by index, so the order here is also the order
    // on screen.
    static const QList<QColor> presets{
        QColor::fromRgba(0x00000000u), QColor::fromRgba(0xFF000000u), QColor::fromRgba(0xFFFFFFFFu),
        QColor::fromRgba(0xFF2196F3u), QColor::fromRgba(0xFFF44336u), QColor::fromRgba(0xFF4CAF50u),
        QColor::fromRgba(0xFFFF9800u), QColor::fromRgba(0xFF9C27B0u), QColor::fromRgba(0xFF009688u),
        QColor::fromRgba(0xFFE91E63u), QColor::fromRgba(0xFFFFC107u), QColor::fromRgba(0xFF3F51B5u),
        QColor::fromRgba(0xFF00BCD4u), QColor::fromRgba(0xFF795548u), QColor::fromRgba(0xFF9E9E9Eu),
    };
    return presets;
}

bool presetIsCurrent(const QColor &preset, const QColor &selected)
{
    if (layoutColorIsTransparent(preset))
        return layoutColorIsTransparent(selected);
    // A partly transparent selection matches no preset, even when its red, green and blue are the
    // same.
    return !layoutColorIsTransparent(selected) && selected.alpha() == 255
           && opaqueRgbForHsv(selected).rgba() == preset.rgba();
}

} // namespace kelzo::layout
