#include "ui/layout/model/layout_icon_glyph.h"
#include "ui/widgets/material_icon.h"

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
        for (const LayoutIcon &icon : layoutIconConstants()) {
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
