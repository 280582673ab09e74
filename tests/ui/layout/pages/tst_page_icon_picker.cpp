// The page icon picker of the page configuration: every tile draws its icon
// from the installed icon font (most of the set's names are no ligature of
// that font), the current icon is marked, a tap answers its code point, and
// the picker fits the window; its look is saved over a window of each size.
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/model/layout_icon_glyph.h"
#include "ui/layout/pages/configure_pages_page.h"
#include "ui/widgets/material_icon.h"

#include "support/ui/widget_steps.h"
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::shownWindow;
using test::waitTask;

namespace {

bool drawsSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// The window with the picker drawn over its middle, as the user sees it.
void saveOver(QWidget *window, QWidget *dialog, const QString &name)
{
    test::settle(dialog);
    QPixmap canvas = window->grab();
    {
        QPainter painter(&canvas);
        const QPixmap shot = dialog->grab();
        painter.drawPixmap((canvas.width() - shot.width()) / 2, (canvas.height() - shot.height()) / 2, shot);
    }
    const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    QVERIFY(canvas.save(dir + u'/' + name + QStringLiteral(".png")));
}

} // namespace

class TestPageIconPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTheme(*qApp);
        if (!materialIconsAvailable())
            QSKIP("the Material Icons font is not installed");
    }

    void everyTileDrawsItsIcon_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void everyTileDrawsItsIcon()
    {
        QFETCH(QSize, size);
        QWidget window;
        window.setObjectName(QStringLiteral("pickerHost"));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const LayoutIcon current = layoutIconConstants().at(7);
        QCoro::Task<std::optional<std::optional<qint64>>> picking =
            showPageNavIconPicker(&window, qint64(current.codePoint));
        auto *picker = shownWindow(QStringLiteral("pageIconPicker"));
        QVERIFY(picker);
        QVERIFY2(picker->width() <= size.width() && picker->height() <= size.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(picker->width()).arg(picker->height())));

        const QFontMetrics metrics(materialIconFont(24));
        for (const LayoutIcon &icon : layoutIconConstants()) {
            auto *tile = picker->findChild<QToolButton *>(QStringLiteral("icon_") + icon.name);
            QVERIFY2(tile, qPrintable(icon.name));
            const QString glyph = layoutIconGlyph(icon);
            QVERIFY2(!glyph.isEmpty() && metrics.inFontUcs4(glyph.toUcs4().value(0)), qPrintable(icon.name));
            QVERIFY2(drawsSomething(tile->icon().pixmap(tile->iconSize()).toImage()), qPrintable(icon.name));
            QCOMPARE(tile->isChecked(), icon == current);
        }
        saveOver(&window, picker, QStringLiteral("page_icon_picker_%1x%2").arg(size.width()).arg(size.height()));

        const LayoutIcon chosen = layoutIconConstants().at(12);
        QTest::mouseClick(picker->findChild<QToolButton *>(QStringLiteral("icon_") + chosen.name), Qt::LeftButton);
        const std::optional<std::optional<qint64>> pick = waitTask(std::move(picking));
        QCOMPARE(pick, std::optional<std::optional<qint64>>(qint64(chosen.codePoint)));
    }
};

QTEST_MAIN(TestPageIconPicker)
#include "tst_page_icon_picker.moc"
