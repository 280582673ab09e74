/*
 * Derives the missing tones by mixing scheme colours into the surface; the verified colours keep
 * their fixed defaults.
 */
#include "ui/tools/provisioning/bench/bench_palette.h"

namespace kelzo::provisioning {

namespace {

// Mixes each channel linearly and returns an opaque colour, ignoring input alpha. White over black
// at a share of 0.2 gives 0.2 per channel, a dark grey.
QColor benchBlend(const QColor &over, const QColor &under, qreal share)
{
    return QColor::fromRgbF(float(over.redF() * share + under.redF() * (1 - share)),
                            float(over.greenF() * share + under.greenF() * (1 - share)),
                            float(over.blueF() * share + under.blueF() * (1 - share)));
}

} // namespace

BenchPalette BenchPalette::current()
{
    BenchPalette p;
    p.scheme = colorScheme();
    const QColor surface = p.scheme.surface;
    p.outlineVariant = benchBlend(p.scheme.outline, surface, 0.55);
    p.secondaryContainer = benchBlend(p.scheme.secondary, surface, 0.32);
    p.tertiaryContainer = benchBlend(p.scheme.tertiary, surface, 0.26);
    p.surfaceLowest = benchBlend(p.scheme.onSurface, surface, 0.04);
    p.surfaceHighest = benchBlend(p.scheme.onSurface, surface, 0.2);
    return p;
}

QColor BenchPalette::withOpacity(QColor color, qreal opacity)
{
    // Scales the existing alpha instead of replacing it: 0.5 at opacity 0.45 becomes 0.225.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace kelzo::provisioning
