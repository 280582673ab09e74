// The icon font: where the font package is installed the icons come from its
// TrueType file, resolve to the family they ask for (no fallback face), and
// draw the same glyphs as the face the system registers under the package's
// own family name.
#include "ui/widgets/material_icon.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;

namespace {

// Its presence decides whether the tests run; it is the file the icons are expected to come from.
const QString kIconFontFile =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// The font maps a whole name such as "add" to one glyph by ligature, so an icon is drawn as
// ordinary text. The background stays transparent, so alpha alone shows what was drawn.
QImage iconImageInFont(const QFont &font, const QString &name)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, name);
    return image;
}

// Counts pixels more than half opaque, leaving out the faint edges that smoothing adds.
int opaquePixelsOf(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

} // namespace

class TestMaterialIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and data row. A skip here keeps that test from running, so
    // machines without the font report skips, not failures.
    void init()
    {
        if (!QFile::exists(kIconFontFile))
            QSKIP("the Material Icons font is not installed");
    }

    void theIconFontResolvesToItself()
    {
        QVERIFY(materialIconsAvailable());
        const QFont font = materialIconFont(24);
        // QFontInfo describes the face really in use, so a different family here means the system
        // fell back to another font.
        QCOMPARE(QFontInfo(font).family(), font.family());
        QCOMPARE(QFontInfo(font).pixelSize(), 24);
    }

    void iconsDrawThePackagesGlyphs_data()
    {
        QTest::addColumn<QString>("name");
        // Several names contain an underscore, which must be part of the ligature for the icon to
        // appear as one glyph.
        for (const char *name : {"add", "arrow_back", "menu_book", "more_vert", "play_circle", "wifi_find"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void iconsDrawThePackagesGlyphs()
    {
        QFETCH(QString, name);
        const QImage drawn = iconImageInFont(materialIconFont(40), name);
        // Two blank images would compare equal further down, so this first makes sure that
        // something was drawn.
        QVERIFY2(opaquePixelsOf(drawn) > 40, qPrintable(name + QStringLiteral(" drew (nearly) nothing")));
        QFont packaged(QStringLiteral("Material Icons"));
        packaged.setPixelSize(40);
        // Keeps Qt from borrowing glyphs from other fonts, which could hide that the packaged face
        // lacks one.
        packaged.setStyleStrategy(QFont::NoFontMerging);
        QCOMPARE(drawn, iconImageInFont(packaged, name));

        const QPixmap pixmap = materialIconPixmap(name, 24, Qt::white);
        QCOMPARE(pixmap.size(), QSize(24, 24));
        QVERIFY(opaquePixelsOf(pixmap.toImage()) > 10);
    }

    // A control's icon is drawn when the control first shows, whenever that
    // is, and an icon it was given meanwhile is kept.
    void controlsTakeTheirIconWhenFirstShown()
    {
        QWidget window;
        auto *shown = new QToolButton(&window);
        auto *hidden = new QToolButton(&window);
        auto *ownIcon = new QToolButton(&window);
        // Hidden explicitly, so showing the window does not show this button along with the
        // others.
        hidden->setVisible(false);
        for (QToolButton *button : {shown, hidden, ownIcon})
            setMaterialIconWhenShown(button, QStringLiteral("add"), Qt::white);
        const QImage own = materialIconPixmap(QStringLiteral("share"), 24, Qt::white).toImage();
        // Set after the request for "add" but before the first show; the button must keep it when
        // it appears.
        ownIcon->setIcon(QPixmap::fromImage(own));
        QVERIFY(shown->icon().isNull());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage add = materialIconPixmap(QStringLiteral("add"), 24, Qt::white).toImage();
        QCOMPARE(shown->icon().pixmap(24, 24).toImage(), add);
        QCOMPARE(ownIcon->icon().pixmap(24, 24).toImage(), own);
        QVERIFY(hidden->icon().isNull());
        hidden->setVisible(true);
        // Checked without waiting for events: showing a child of a visible window delivers its
        // show event at once, and the icon has to be there by then.
        QCOMPARE(hidden->icon().pixmap(24, 24).toImage(), add);
        // Shown already: at once.
        auto *later = new QToolButton(&window);
        later->show();
        // The button is visible already, so no first show is left to wait for and the icon must be
        // set during the call.
        setMaterialIconWhenShown(later, QStringLiteral("add"), Qt::white);
        QCOMPARE(later->icon().pixmap(24, 24).toImage(), add);
    }
};

QTEST_MAIN(TestMaterialIcon)
#include "tst_material_icon.moc"
