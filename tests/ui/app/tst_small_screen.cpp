// On a screen of 800 × 600, the size of the smallest window the program
// supports: the main window and its dialogs open within the screen, and a
// dialog's focused default button is drawn whole. The program makes that
// screen itself (the offscreen platform's screen from a configuration file),
// so it has a main of its own.
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "support/ui/widget_steps.h"
#include "ui/app/main_window.h"
#include "ui/base/screen_fit.h"
#include "ui/base/focus_ring.h"
#include "ui/base/theme.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using layout::PageTemplateChoice;
using layout::showPageTemplateChooser;

namespace {

// Used both for the screen that main() describes to the platform and for the check in
// initTestCase, so the two cannot drift apart.
constexpr QSize kScreen(800, 600);

// Asked anew on each call and always about the primary screen; the second screen's area is read
// from the widget shown there.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A child's geometry() is relative to its parent, so the corner is mapped to the screen instead.
// For a window this leaves out the frame; use frameGeometry() there.
QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

// The sandbox is a member, so it is created with the test object, which main() makes after the
// QApplication.
class TestSmallScreen : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void initTestCase()
    {
        // If the platform did not take the configured screen, the size is wrong and no test
        // function runs, rather than passing on a larger screen.
        QCOMPARE(QGuiApplication::primaryScreen()->size(), kScreen);
        // Applied before any window is made; the colour comparison further down relies on the
        // theme.
        applyTheme(*qApp);
    }

    // The designed size where it fits; the area itself where it does not
    // (a 1366 × 768 laptop at 150 % gives 911 × 512 logical pixels).
    void geometryWithinTheArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("geometry");
        // Both sides fit, so the window is centred: (1920 - 1280) / 2 = 320 and (1040 - 800) / 2 =
        // 120.
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QSize(1280, 800) << QRect(320, 120, 1280, 800);
        QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << QSize(1280, 800) << QRect(0, 0, 800, 600);
        // Neither side fits, so the area is taken as it is, and its top edge of 32 keeps the
        // window below the panel.
        QTest::newRow("laptop at 150 %, panel on top") << QRect(0, 32, 911, 480) << QSize(1280, 800)
                                                       << QRect(0, 32, 911, 480);
        // Each side is decided on its own: the width shrinks to 1024, while the height fits and is
        // centred at (1000 - 800) / 2 = 100.
        QTest::newRow("too narrow only") << QRect(0, 0, 1024, 1000) << QSize(1280, 800) << QRect(0, 100, 1024, 800);
        // The area's own origin is added: x stays at 1920, and y is (1024 - 800) / 2 = 112.
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize(1280, 800) << QRect(1920, 112, 1280, 800);
    }
    void geometryWithinTheArea()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, wanted);
        QFETCH(QRect, geometry);
        QCOMPARE(fittedGeometry(area, wanted), geometry);
    }

    // The window takes the screen, frame and all, and every button of the
    // first screen shows on it.
    void mainWindowFitsTheScreen()
    {
        MainWindow window(m_sandbox.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Equality, not just containment: the window must also fill the area.
        QCOMPARE(window.frameGeometry(), available());
        test::settle(&window);
        const QList<QAbstractButton *> buttons = window.findChildren<QAbstractButton *>();
        // With no buttons the loop below would pass without checking anything.
        QVERIFY(!buttons.isEmpty());
        // findChildren also returns buttons on hidden pages, whose positions mean nothing here.
        for (const QAbstractButton *button : buttons)
            if (button->isVisibleTo(&window))
                QVERIFY2(available().contains(globalRect(button)), qPrintable(button->objectName()));
        test::saveScreenshot(&window, QStringLiteral("small_screen_main_window"));
    }

    // "Start this layout" on this screen, and on a second, shorter one (a
    // laptop's at a large scale with its panel) where its content scrolls:
    // within the area, every control in reach.
    void dialogsOpenWithinTheScreen()
    {
        MainWindow window(m_sandbox.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A bare window that only serves as the chooser's parent on the second screen.
        QWidget onLaptop;
        const QList<QScreen *> screens = QGuiApplication::screens();
        // Found by the name main() gave it, which does not depend on the order of the list.
        const auto found = std::find_if(screens.begin(), screens.end(),
                                        [](const QScreen *screen) { return screen->name() == QLatin1String("display-2"); });
        QVERIFY(found != screens.end());
        QScreen *laptop = *found;
        onLaptop.setScreen(laptop);
        // 400 × 300 fits the 640 × 360 of that screen, so the window lies wholly on it.
        onLaptop.setGeometry(QRect(laptop->availableGeometry().topLeft(), QSize(400, 300)));
        onLaptop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&onLaptop));
        // Were the window on the primary screen, the loop would test the same area twice.
        QCOMPARE(onLaptop.screen(), laptop);
        for (QWidget *context : {window.centralWidget(), &onLaptop}) {
            const QRect area = context->screen()->availableGeometry();
            // The task stays pending while the dialog is open. It is kept so that its result can
            // be collected at the end of the round.
            QCoro::Task<std::optional<PageTemplateChoice>> chooser = showPageTemplateChooser(
                context, QStringLiteral("Begin blank, place a page template, or seed Page 1 from a layout kit."),
                QStringLiteral("Start this layout"),
                {PageTemplateChoice::blank, PageTemplateChoice::pageTemplate, PageTemplateChoice::kit});
            QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("pageTemplateChooser"));
            QVERIFY(dialog);
            QTRY_VERIFY(area.contains(dialog->frameGeometry()));
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
            QVERIFY(cancel);
            // The scroll area is there only if the content had to be wrapped, so its absence is no
            // failure here. Where it exists, Cancel may lie outside the visible part until
            // scrolled to.
            if (auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("dialogScreenFit")))
                scroll->ensureWidgetVisible(cancel);
            QTRY_VERIFY(area.contains(globalRect(cancel)));
            test::saveScreenshot(dialog, context == &onLaptop ? QStringLiteral("short_screen_start_layout")
                                                              : QStringLiteral("small_screen_start_layout"));
            // Closed within the round, so that the next lookup by object name cannot find this
            // dialog. Rejecting gives no choice, hence nullopt.
            dialog->reject();
            QCOMPARE(test::waitTask(std::move(chooser)), std::nullopt);
        }

        // Made from plain widgets, to show that the fitting applies to a dialog that does nothing
        // for it itself.
        QDialog tall(&window);
        tall.setObjectName(QStringLiteral("tallDialog"));
        auto *column = new QVBoxLayout(&tall);
        auto *content = new QLabel(QStringLiteral("A long text"), &tall);
        // 900 is more than the screen's 600, so the dialog cannot fit without scrolling.
        content->setMinimumSize(500, 900);
        column->addWidget(content);
        auto *done = new QPushButton(QStringLiteral("Done"), &tall);
        column->addWidget(done);
        tall.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tall));
        QVERIFY(available().contains(tall.frameGeometry()));
        // The test adds no scroll area, so finding one by this name shows that the content was
        // wrapped.
        auto *scroll = tall.findChild<QScrollArea *>(QStringLiteral("dialogScreenFit"));
        QVERIFY(scroll);
        scroll->ensureWidgetVisible(done);
        // The visible region is cut by the scroll area's viewport, so full height means that no
        // part of the button is hidden.
        QTRY_VERIFY(done->visibleRegion().boundingRect().height() == done->height());
        QVERIFY(available().contains(globalRect(done)));
        test::saveScreenshot(&tall, QStringLiteral("small_screen_tall_dialog"));
    }

    // The delete question's Cancel, the focused default, is drawn whole: the
    // keyboard focus ring on all four sides, and the button's rounded corners.
    void focusedDefaultButtonIsDrawnWhole()
    {
        MainWindow window(m_sandbox.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ConfirmationDialog question(QStringLiteral("Delete the device \u201cRack\u201d?"), &window, DialogTone::destructive);
        question.show();
        QVERIFY(QTest::qWaitForWindowExposed(&question));
        auto *cancel = question.findChild<QPushButton *>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        // The ring follows the focus, so the focus must have arrived before the tracker's target
        // is checked.
        QTRY_VERIFY(cancel->hasFocus());
        QVERIFY(cancel->isDefault());
        FocusRingTracker *tracker = FocusRingTracker::install();
        QTRY_COMPARE(tracker->target(), cancel);
        QVERIFY(!test::saveScreenshot(&question, QStringLiteral("small_screen_delete_question")).isEmpty());
        const QImage shot = question.grab().toImage();
        const qreal scale = shot.devicePixelRatio();
        // Takes a point in the dialog's coordinates and scales it to image pixels. At a ratio of
        // 1, as configured in main(), they are the same.
        const auto at = [&](QPoint point) { return shot.pixelColor((QPointF(point) * scale).toPoint()); };
        // The ring is mapped into the dialog, because the picture's origin is the dialog's corner.
        const QRect ring(tracker->ring()->mapTo(&question, QPoint(0, 0)), tracker->ring()->size());
        // Half the ring's width inwards, so that each probe hits the middle of the line and not
        // its blended edge.
        const int stroke = FocusRing::kWidth / 2;
        // One point at the middle of each side. bottom() and right() of a QRect are its last
        // pixels, so the offset is subtracted there.
        const QList<QPoint> ringEdges{QPoint(ring.center().x(), ring.top() + stroke),
                                      QPoint(ring.center().x(), ring.bottom() - stroke),
                                      QPoint(ring.left() + stroke, ring.center().y()),
                                      QPoint(ring.right() - stroke, ring.center().y())};
        // Lightness runs from 0 to 255; above 200 means the light ring was drawn at that side and
        // not cut off.
        for (const QPoint &edge : ringEdges)
            QVERIFY2(at(edge).lightness() > 200, qPrintable(QStringLiteral("ring at %1,%2").arg(edge.x()).arg(edge.y())));
        const QRect button(cancel->mapTo(&question, QPoint(0, 0)), cancel->size());
        // A quarter of the height below the centre, to miss the button's text and read the plain
        // fill.
        const QColor fill = at(button.center() + QPoint(0, cancel->height() / 4));
        QCOMPARE(fill, colorScheme().primary);
        // A rounded corner leaves its outermost pixel unfilled, so a corner in the fill colour
        // means the shape was drawn square or cut.
        for (const QPoint &corner : {button.topLeft(), button.topRight(), button.bottomLeft(), button.bottomRight()})
            QVERIFY2(at(corner) != fill, qPrintable(QStringLiteral("corner at %1,%2").arg(corner.x()).arg(corner.y())));
    }
};

// The order matters: the file must be complete and the variable set before QApplication loads the
// platform plugin.
int main(int argc, char **argv)
{
    // Declared before the application, so the folder is removed only after the application has
    // gone.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The platform takes the screens in the order of their names, the first
    // the primary one.
    file.write(QStringLiteral(R"({"screens": [{"name": "display-1", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "dpr": 1},)"
                              R"({"name": "display-2", "x": %1, "y": 0, "width": 640, "height": 360, "logicalDpi": 96, "dpr": 1}]})")
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
    // Closing writes out what is buffered. In the text %1 stands twice, so 800 is both the first
    // screen's width and the second one's x, which puts them side by side.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tst_small_screen"));
    TestSmallScreen test;
    // QTEST_MAIN would do this too; a main() written by hand has to do it itself.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_small_screen.moc"
