/*
 * Checks that each icon in layoutIconConstants() maps to a glyph, that the installed icon font
 * holds that glyph, and that its pixmap shows something. The mapping comes first because it needs
 * no font; the later checks are skipped where the font is not installed.
 */
#include "ui/layout/model/layout_icon_glyph.h"
#include "ui/widgets/material_icon.h"

#include <QFontMetrics>
#include <QImage>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

class TestLayoutIconGlyph : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyIconDraws()
    {
        for (const LayoutIcon &icon : layoutIconConstants())
            QVERIFY2(!layoutIconGlyph(icon).isEmpty(), qPrintable(icon.name));
        QVERIFY(layoutIconGlyph({"unknown", 1}).isEmpty());
        if (!materialIconsAvailable())
            QSKIP("the Material Icons font is not installed");
        const QFontMetrics metrics(materialIconFont(24));
        for (const LayoutIcon &icon : layoutIconConstants()) {
            // A glyph of the font itself, not the box drawn for a missing one.
            QVERIFY2(metrics.inFontUcs4(layoutIconGlyph(icon).toUcs4().value(0)), qPrintable(icon.name));
            // One pixel with alpha above zero counts as drawn, and both loops stop there.
            const QImage image = layoutIconPixmap(icon, 24, Qt::white).toImage();
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(icon.name));
        }
    }
};

QTEST_MAIN(TestLayoutIconGlyph)
#include "tst_layout_icon_glyph.moc"
