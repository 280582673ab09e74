/*
 * Checks the main window's opening geometry and background, and pins four colours of the scheme to
 * exact values.
 */
#include "support/test_env.h"
#include "support/sandbox.h"
#include "ui/app/main_window.h"
#include "ui/base/theme.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

using namespace kelzo;

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // At its designed size, or, as on the test's screen of 800 × 800, at the
    // screen's, frame and all.
    void opensDarkAtDesignedSize()
    {
        // The theme goes on before the window is built, so the palette and the painted pixel
        // checked below come from it.
        applyTheme(*qApp);
        test::Sandbox sandbox;
        MainWindow window(sandbox.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        // boundedTo() takes the smaller value for width and height separately: in an 800 × 800
        // area, a width of, say, 1000 would become 800 while a height of 700 stayed.
        QCOMPARE(window.frameGeometry(), QRect(area.topLeft(), QSize(MainWindow::kDesignedWidth, MainWindow::kDesignedHeight)
                                                                   .boundedTo(area.size())));
        QCOMPARE(window.palette().color(QPalette::Window), colorScheme().surface);
        const QImage shot = window.grab().toImage();
        QCOMPARE(QColor(shot.pixel(5, 5)), colorScheme().surface);
        test::saveScreenshot(&window, QStringLiteral("main_window"));
    }

    void colourRoles()
    {
        const ColorScheme c = colorScheme();
        // rgba() packs alpha first: 0xFF2196F3 is opaque, with red 33, green 150 and blue 243.
        QCOMPARE(c.primary.rgba(), 0xFF2196F3u);
        QCOMPARE(c.errorContainer.rgba(), 0xFF5C2B2Bu);
        QCOMPARE(c.onErrorContainer.rgba(), 0xFFFFDAD6u);
        QCOMPARE(c.primaryContainer.rgba(), 0xFF212121u);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
