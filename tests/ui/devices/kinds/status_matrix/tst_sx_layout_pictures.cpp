// The pictures of the thirty factory layouts, drawn at the details' sizes of
// the smallest and the widest window: each is drawn, and no two of one
// category look the same.
#include "support/test_env.h"
#include "ui/devices/kinds/status_matrix/layout_picture.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::sxmatrix;

// Renders each catalogue entry through LayoutPicture::render() at two sizes, compares the images
// pairwise, then tries the same class as a widget. The size comes from pictures_data(), and
// pictures() keeps its images in catalogue order, so an index into that list is also an index into
// layoutCatalog() for the category check. The images also go onto one sheet that is saved as a
// screenshot.
class TestSxLayoutPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600 details") << QSize(180, 110);
        QTest::newRow("1920x1080 details") << QSize(560, 340);
    }
    void pictures()
    {
        QFETCH(QSize, size);
        QList<QImage> drawn;
        for (const LayoutEntry &entry : layoutCatalog()) {
            const QImage image = LayoutPicture::render(entry, size);
            QCOMPARE(image.size(), size);
            // The screens cover a good part of every picture.
            int drawnPixels = 0;
            // Every second pixel in both directions is sampled and counts as four. At 180x110 that
            // is 90 x 55 samples, so a fully drawn picture gives 19800 and the check needs more
            // than 1980.
            for (int y = 0; y < size.height(); y += 2)
                for (int x = 0; x < size.width(); x += 2)
                    drawnPixels += qAlpha(image.pixel(x, y)) > 0 ? 4 : 0;
            QVERIFY2(drawnPixels > size.width() * size.height() / 10, qPrintable(entry.title));
            drawn << image;
        }
        for (int a = 0; a < drawn.size(); ++a)
            for (int b = a + 1; b < drawn.size(); ++b)
                if (layoutCatalog()[a].category == layoutCatalog()[b].category)
                    QVERIFY2(drawn[a] != drawn[b], qPrintable(QStringLiteral("%1 and %2 look the same").arg(a).arg(b)));
        // A sheet of all thirty, to look at.
        const int columns = 6;
        // Six columns by five rows give thirty cells. Picture 7 lands in column 1 of row 1; an
        // index of 30 would fall below the sheet.
        QImage sheet(QSize(size.width() * columns, size.height() * 5), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0xFF121212));
        QPainter painter(&sheet);
        for (int n = 0; n < drawn.size(); ++n)
            painter.drawImage(QPoint((n % columns) * size.width(), (n / columns) * size.height()), drawn[n]);
        // The painter has to let go of the image before it is turned into a pixmap.
        painter.end();
        auto *holder = new QLabel;
        holder->setPixmap(QPixmap::fromImage(sheet));
        holder->resize(sheet.size());
        QVERIFY(!test::saveScreenshot(holder, QStringLiteral("sx_layout_pictures_%1x%2").arg(size.width()).arg(size.height())).isEmpty());
        delete holder;
    }

    void widgetFollowsItsEntry()
    {
        LayoutPicture picture;
        picture.resize(320, 180);
        QVERIFY(!picture.entry());
        picture.setEntry(layoutEntry(17));
        QCOMPARE(picture.entry()->title, QStringLiteral("(F) 2x1"));
        QCOMPARE(picture.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).size(), QSize(320, 180));
    }
};

QTEST_MAIN(TestSxLayoutPictures)
#include "tst_sx_layout_pictures.moc"
