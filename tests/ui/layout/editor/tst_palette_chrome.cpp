// The editor's chrome around the palette: the collapsible sidebars and the
// insets that follow them, the bottom bar between them, the selection
// toolbar's tooltips, enabled states and colours, the toast, the keyboard
// path through the chrome, and the screens at the smallest and largest
// window sizes.
#include "core/layout/editor/canvas_drop_pointer.h"
#include "palette_editor_host.h"
#include "palette_layouts.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/base/focus_ring.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/canvas_palette_drop.h"
#include "ui/layout/editor/layout_canvas_zoom_bar.h"
#include "ui/layout/editor/layout_editor_sidebar_header.h"
#include "ui/layout/editor/layout_editor_toast.h"
#include "ui/layout/editor/selection_toolbar_button.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// A test that needs the whole editor calls open(); the others build the single widget they check.
// Each row of a _data slot runs the slot of the matching name once, with its own init() and
// cleanup(), so no state passes from one row to the next.
class TestPaletteChrome : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Built on the context of m_sandbox, so it must be destroyed first. Declaring it second gives
    // that order for implicit destruction too, and cleanup() keeps it explicitly.
    std::unique_ptr<test::PaletteEditorHost> m_host;

    // Dereferences without a check, so a test has to call open() before the first use.
    test::PaletteEditorHost &host() { return *m_host; }

    // Only the window size is set here; the host's other options keep their defaults. The default
    // layout text is used where a test does not care which components are on the page.
    void open(QSize size, const QString &text = test::paletteLayoutText())
    {
        m_host = std::make_unique<test::PaletteEditorHost>(m_sandbox->context(), text,
                                                           test::PaletteEditorHost::Options{.size = size});
        m_host->showAndSettle();
    }

    // QWidget::geometry() is relative to the parent, yet the tests compare it with plain window
    // numbers, which works because the canvas starts at the window's top left corner.
    QRect barGeometry() { return host().canvas().zoomBar()->geometry(); }

private Q_SLOTS:
    // Runs once, before any widget exists, so every window in the tests is built under the applied
    // theme and with focus changes already tracked.
    void initTestCase()
    {
        applyTheme(*qApp);
        FocusRingTracker::install();
    }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // QtTest calls cleanup() after failing tests as well, so the host is gone before its
        // sandbox even when a check returned early.
        m_host.reset();
        m_sandbox.reset();
    }

    void narrowWindowStartsCollapsed()
    {
        // Open sidebars would take 200 + 300 of the 700 pixels and leave the canvas 200. screens()
        // expects the left sidebar open at 800 × 600, so the width where it starts open lies
        // between the two.
        open(QSize(700, 600));
        QVERIFY(host().leftSidebar().isCollapsed());
        QVERIFY(host().rightSidebar().isCollapsed());
        // QMarginsF is left, top, right, bottom. Collapsed sidebars reserve nothing at the sides,
        // although their headers still lie over the corners; the 48 at the bottom is the height of
        // the bar.
        QCOMPARE(host().canvas().inputs().chromeInsets, QMarginsF(0, 12, 0, 48));
        // The collapsed headers stay in the top corners.
        QCOMPARE(host().leftSidebar().geometry().topLeft(), QPoint(0, 0));
        // QRect::topRight() gives the last column inside the rectangle, so the right edge of a 700
        // pixel window is 699.
        QCOMPARE(host().rightSidebar().geometry().topRight(), QPoint(699, 0));
        QCOMPARE(host().leftSidebar().height(), LayoutEditorSidebarHeader::kHeight);
        QCOMPARE(barGeometry(), QRect(0, 552, 700, 48));
        // Clicks close to the header's left edge, while the right header below is hit at its
        // centre, the default position. The header has to react in both places.
        QTest::mouseClick(host().leftSidebar().header(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 20));
        QVERIFY(!host().leftSidebar().isCollapsed());
        QCOMPARE(host().canvas().inputs().chromeInsets.left(), 200.0);
        QCOMPARE(host().leftSidebar().geometry(), QRect(0, 0, 200, 600));
        // The bar is what the insets leave over: 700 - 200 = 500 wide from x = 200 with one
        // sidebar open, and 700 - 200 - 300 = 200 once the right one opens too. Its top stays at
        // 600 - 48 = 552.
        QCOMPARE(barGeometry(), QRect(200, 552, 500, 48));
        QTest::mouseClick(host().rightSidebar().header(), Qt::LeftButton);
        QCOMPARE(host().canvas().inputs().chromeInsets.right(), 300.0);
        QCOMPARE(host().rightSidebar().geometry(), QRect(400, 0, 300, 600));
        QCOMPARE(barGeometry(), QRect(200, 552, 200, 48));
    }

    void wideWindowStartsOpen()
    {
        // With both sidebars open from the start the bar gets 1400 - 200 - 300 = 900 pixels, at y
        // = 900 - 48 = 852, without any click being needed first.
        open(QSize(1400, 900));
        QVERIFY(!host().leftSidebar().isCollapsed());
        QCOMPARE(host().canvas().inputs().chromeInsets, QMarginsF(200, 12, 300, 48));
        QCOMPARE(barGeometry(), QRect(200, 852, 900, 48));
        QCOMPARE(host().leftSidebar().title(), QStringLiteral("Components"));
        QCOMPARE(host().palette().width(), 200);
    }

    // The expected list holds the values the signal carries, in order. A sidebar that starts open
    // sends nothing, so a listener has to assume "open" until it is told otherwise.
    void startNotice_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QList<bool>>("notices");
        QTest::newRow("starts collapsed: told once") << true << QList<bool>{true};
        QTest::newRow("starts open: nothing") << false << QList<bool>{};
    }
    // Checks that a sidebar which starts collapsed announces this by itself, so that its owner can
    // set the insets without asking for the initial state.
    void startNotice()
    {
        QFETCH(bool, collapsed);
        QFETCH(QList<bool>, notices);
        QWidget window;
        window.resize(600, 400);
        auto *sidebar = new LayoutEditorCollapsibleSidebar(
            {.title = QStringLiteral("Side"), .isLeft = true, .width = 200, .background = QColor(0x42, 0x42, 0x42),
             .content = new QWidget, .initiallyCollapsed = collapsed},
            &window);
        QList<bool> seen;
        // The connection can only be made after the constructor has returned. A notice sent from
        // inside the constructor would be lost and the collapsed row would see an empty list, so
        // it has to come later.
        connect(sidebar, &LayoutEditorCollapsibleSidebar::collapsedChanged, this, [&seen](bool value) { seen << value; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(seen, notices);
        QCOMPARE(sidebar->content()->isVisible(), !collapsed);
        // Being shown a second time must not repeat the notice; it belongs to the first showing
        // only.
        sidebar->hide();
        sidebar->show();
        QCOMPARE(seen, notices);
    }

    // The chevron points the way the panel's edge will move on the next click. That makes it
    // chevron_left exactly when isLeft and collapsed differ: left open is true/false and gives
    // left, right open is false/false and gives right.
    void chevrons_data()
    {
        QTest::addColumn<bool>("isLeft");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QString>("icon");
        QTest::newRow("left open") << true << false << "chevron_left";
        QTest::newRow("left collapsed") << true << true << "chevron_right";
        QTest::newRow("right open") << false << false << "chevron_right";
        QTest::newRow("right collapsed") << false << true << "chevron_left";
    }
    // The header needs no window or sidebar for this; setCollapsed() alone has to change the icon
    // name.
    void chevrons()
    {
        QFETCH(bool, isLeft);
        QFETCH(bool, collapsed);
        QFETCH(QString, icon);
        LayoutEditorSidebarHeader header(QStringLiteral("Title"), isLeft, QColor(0x42, 0x42, 0x42));
        header.setCollapsed(collapsed);
        QCOMPARE(header.chevronIconName(), icon);
        QCOMPARE(header.sizeHint().height(), 40);
    }

    // Return collapses and Space opens again, so both keys are shown to toggle. The insets are
    // read straight after each key, with no wait between, so the canvas must be updated within the
    // key event itself.
    void headersActOnEnterAndSpace()
    {
        open(QSize(1400, 900));
        LayoutEditorSidebarHeader *header = host().leftSidebar().header();
        header->setFocus(Qt::TabFocusReason);
        QTest::keyClick(header, Qt::Key_Return);
        QVERIFY(host().leftSidebar().isCollapsed());
        QCOMPARE(host().canvas().inputs().chromeInsets.left(), 0.0);
        QTest::keyClick(header, Qt::Key_Space);
        QVERIFY(!host().leftSidebar().isCollapsed());
        QCOMPARE(host().canvas().inputs().chromeInsets.left(), 200.0);
    }

    // Walks the focus chain with Tab and checks two things for each wanted widget: that it gets
    // the focus, and that the focus ring is on it at that moment.
    void tabReachesTheChromeWithARing()
    {
        open(QSize(1400, 900), test::paletteLayoutText(1, false, {test::paletteButton("a", 400, 300)}));
        // A disabled button is skipped by Tab. The selection enables copy and delete, the copied
        // payload enables paste, and either enables clear, so all four buttons can be reached.
        host().controller().selectOnlyComponent(QStringLiteral("a"));
        host().copyComponents({QStringLiteral("a")});
        // Opens the presets section, so that its entries are visible and take part in the focus
        // chain.
        QTest::mouseClick(host().palette().presetsHeader(), Qt::LeftButton);
        // The order of this list has no meaning; the loop checks only whether the focused widget
        // is in it.
        QList<QWidget *> wanted = {host().leftSidebar().header(),
                                   host().rightSidebar().header(),
                                   host().palette().entry(QStringLiteral("Row")),
                                   host().palette().entry(QStringLiteral("Grid")),
                                   host().palette().presetsHeader(),
                                   host().toolbar().copyButton(),
                                   host().toolbar().pasteButton(),
                                   host().toolbar().clearButton(),
                                   host().toolbar().deleteButton()};
        for (PaletteEntry *preset : host().palette().presetEntries())
            wanted << preset;
        // QApplication::focusWidget() returns null while no window of the application is active,
        // and the loop treats null as a failure.
        host().activateWindow();
        host().leftSidebar().header()->setFocus(Qt::TabFocusReason);
        QSet<QWidget *> reached;
        // The chain wraps round, so without a limit an unreachable widget would keep the loop
        // running for good. 80 steps bound it, and it ends sooner once everything has been found.
        // The set counts a widget met twice only once.
        for (int i = 0; i < 80 && reached.size() < wanted.size(); ++i) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            if (wanted.contains(focused)) {
                reached.insert(focused);
                // Read before the next Tab is sent, as the target follows the focus. install() is
                // called again here just for the tracker it returns.
                QCOMPARE(FocusRingTracker::install()->target(), focused);
            }
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // Checked after the walk so that the failure names the widget that was not reached; the
        // tooltip helps where the object name is empty.
        for (QWidget *widget : std::as_const(wanted))
            QVERIFY2(reached.contains(widget), qPrintable(widget->objectName() + widget->toolTip()));
    }

    // The rows show the rules: copy and delete need a selection, paste needs a payload, and clear
    // needs either of them. The paste tooltip gives the count only when something is copied, with
    // "control" for one and "controls" for more.
    void toolbarStates_data()
    {
        QTest::addColumn<int>("copied");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("pasteTip");
        QTest::addColumn<QList<bool>>("enabled"); // copy, paste, clear, delete
        QTest::newRow("nothing") << 0 << false << "Paste (Ctrl+V)" << QList<bool>{false, false, false, false};
        QTest::newRow("only a payload") << 1 << false << "Paste 1 control (Ctrl+V)" << QList<bool>{false, true, true, false};
        QTest::newRow("three copied, one selected") << 3 << true << "Paste 3 controls (Ctrl+V)"
                                                   << QList<bool>{true, true, true, true};
        QTest::newRow("a selection, no payload") << 0 << true << "Paste (Ctrl+V)" << QList<bool>{true, false, true, true};
    }
    void toolbarStates()
    {
        QFETCH(int, copied);
        QFETCH(bool, selected);
        QFETCH(QString, pasteTip);
        QFETCH(QList<bool>, enabled);
        open(QSize(1400, 900), test::paletteLayoutText(1, false,
                                                       {test::paletteButton("a", 300, 300), test::paletteButton("b", 450, 300),
                                                        test::paletteButton("c", 600, 300)}));
        const QStringList ids = {"a", "b", "c"};
        // mid(0, 1) copies just "a" and mid(0, 3) all three. The components are copied by id,
        // without being selected, which is what makes the row with a payload but no selection
        // possible.
        if (copied > 0)
            host().copyComponents(ids.mid(0, copied));
        if (selected)
            host().controller().selectOnlyComponent(QStringLiteral("a"));
        LayoutSelectionToolbar &toolbar = host().toolbar();
        QCOMPARE(toolbar.copyButton()->toolTip(), QStringLiteral("Copy (Ctrl+C)"));
        QCOMPARE(toolbar.pasteButton()->toolTip(), pasteTip);
        QCOMPARE(toolbar.clearButton()->toolTip(), QStringLiteral("Clear selection & clipboard (Esc)"));
        QCOMPARE(toolbar.deleteButton()->toolTip(), QStringLiteral("Delete (Del)"));
        const QList<bool> states = {toolbar.copyButton()->isEnabled(), toolbar.pasteButton()->isEnabled(),
                                    toolbar.clearButton()->isEnabled(), toolbar.deleteButton()->isEnabled()};
        QCOMPARE(states, enabled);
        // Delete turns red only while it can be used and is white otherwise, so its colour has to
        // change together with its enabled state.
        QCOMPARE(toolbar.deleteButton()->iconColor(), enabled.at(3) ? QColor(0xF4, 0x43, 0x36) : QColor(Qt::white));
        // A disabled button ignores presses.
        QTest::mouseClick(toolbar.copyButton(), Qt::LeftButton);
        // The setup's copyComponents() is not counted here: the row with one copied component and
        // a disabled button expects 0. Just a click that got through the button raises the count
        // to 1.
        QCOMPARE(host().copies, enabled.at(0) ? 1 : 0);
        // The toolbar sits in the bottom bar, inside it.
        QVERIFY(host().canvas().zoomBar()->rect().contains(toolbar.geometry()));
    }

    // A flash of -1 stands for none. The wash behind the paste icon is the icon colour's alpha
    // times a factor: 0.9 * 0.14 = 0.126 for the clipboard tint, and 1.0 * 0.22 for the opaque
    // colour during a paste flash.
    void toolbarColours_data()
    {
        QTest::addColumn<int>("flash");
        QTest::addColumn<bool>("hasClipboard");
        QTest::addColumn<QColor>("copyIcon");
        QTest::addColumn<QColor>("pasteIcon");
        QTest::addColumn<double>("pasteWashAlpha");
        // QColor compares its stored channels exactly, so the expected tint has to get its alpha
        // through setAlphaF() and not as a rounded 8-bit value.
        QColor tint(0x8B, 0xC3, 0x4A);
        tint.setAlphaF(0.9f);
        QTest::newRow("plain") << -1 << false << QColor(Qt::white) << QColor(Qt::white) << 0.0;
        QTest::newRow("clipboard tint") << -1 << true << QColor(Qt::white) << tint << 0.9 * 0.14;
        QTest::newRow("copy flash") << int(LayoutSelectionFlash::copy) << true << QColor(0x03, 0xA9, 0xF4) << tint
                                    << 0.9 * 0.14;
        QTest::newRow("paste flash") << int(LayoutSelectionFlash::paste) << true << QColor(Qt::white)
                                     << QColor(0x8B, 0xC3, 0x4A) << 0.22;
    }
    // Feeds a bare toolbar through setInputs(), so the flash is a fixed input here and cannot run
    // out while the colours are being compared.
    void toolbarColours()
    {
        QFETCH(int, flash);
        QFETCH(bool, hasClipboard);
        QFETCH(QColor, copyIcon);
        QFETCH(QColor, pasteIcon);
        QFETCH(double, pasteWashAlpha);
        LayoutSelectionToolbar toolbar;
        LayoutSelectionToolbar::Inputs inputs;
        if (flash >= 0)
            inputs.flash = LayoutSelectionFlash(flash);
        inputs.hasClipboard = hasClipboard;
        inputs.clipboardCount = hasClipboard ? 2 : 0;
        inputs.onPaste = [] {};
        toolbar.setInputs(inputs);
        QCOMPARE(toolbar.copyButton()->iconColor(), copyIcon);
        QCOMPARE(toolbar.pasteButton()->iconColor(), pasteIcon);
        // The alpha is rounded when QColor stores it. A tolerance of 0.01 absorbs that and still
        // tells 0.126 from 0.22 and from 0.
        QVERIFY(std::abs(toolbar.pasteButton()->backgroundColor().alphaF() - pasteWashAlpha) < 0.01);
        // The toolbar is never shown, so its layout may not have given the button a size yet; the
        // size hint then shows that at least 32 pixels are asked for.
        QVERIFY(toolbar.copyButton()->width() >= 32 || toolbar.copyButton()->sizeHint().width() >= 32);
        QCOMPARE(layoutSelectionFlashText(LayoutSelectionFlash::paste), QStringLiteral("LayoutSelectionFlash.paste"));
    }

    void toastReplacesTheEarlierOne()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Dismissing a window that has no toast is allowed and leaves current() at null.
        LayoutEditorToast::dismiss(&window);
        QVERIFY(!LayoutEditorToast::current(&window));
        // A toast deletes itself when its time is up. QPointer turns null at that moment, which is
        // what the checks below wait for; a plain pointer would dangle.
        QPointer<LayoutEditorToast> first = LayoutEditorToast::show(&window, QStringLiteral("Copied 1 control"));
        QVERIFY(first->testAttribute(Qt::WA_TransparentForMouseEvents));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the true
        // lower edge.
        QCOMPARE(first->geometry().bottom() + 1, 600 - LayoutEditorToast::kBottomGap);
        // Half of an odd width is cut down to a whole pixel, so the centre may be one off from
        // 400.
        QVERIFY(std::abs(first->x() + first->width() / 2 - 400) <= 1);
        // Half a second later the second comes.
        QTRY_VERIFY(first->removalTimer()->remainingTime() <= LayoutEditorToast::kShowMs - 500);
        QPointer<LayoutEditorToast> second = LayoutEditorToast::show(&window, QStringLiteral("Pasted 1 control"));
        // The first toast may already be deleted or only hidden with its deletion pending; both
        // count as replaced. The null test has to come first.
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(LayoutEditorToast::current(&window), second.data());
        QVERIFY(second->removalTimer()->isActive());
        // The new toast gets the full show time, not what was left of the first one's, which had
        // already run for at least 500 ms.
        QCOMPARE(second->removalTimer()->interval(), LayoutEditorToast::kShowMs);
        // The wait runs the event loop, so a pending deletion of the first toast is carried out.
        // The second must survive that, as the next check shows.
        QTRY_VERIFY(!first);
        QVERIFY(second);
        // QTRY_VERIFY gives up after five seconds by default; the longer limit leaves room for the
        // whole show time on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!second, 20000);
        QVERIFY(!LayoutEditorToast::current(&window));
    }

    // Each window has its own current toast, so showing or dismissing one in the first window
    // leaves the second window's alone. Neither window has to be visible for that.
    void toastIsPerWindow()
    {
        QWidget one;
        QWidget two;
        LayoutEditorToast *a = LayoutEditorToast::show(&one, QStringLiteral("One"));
        LayoutEditorToast *b = LayoutEditorToast::show(&two, QStringLiteral("Two"));
        QCOMPARE(LayoutEditorToast::current(&one), a);
        QCOMPARE(LayoutEditorToast::current(&two), b);
        LayoutEditorToast::dismiss(&one);
        QVERIFY(!LayoutEditorToast::current(&one));
        QCOMPARE(LayoutEditorToast::current(&two), b);
    }

    void screens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // One session in four stages, with a screenshot after each. The stages build on each other:
    // the drag needs the sidebars open, so they are collapsed last.
    void screens()
    {
        QFETCH(QSize, size);
        // Keeps the pictures of the two rows apart, for example "_800x600" and "_1920x1080".
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        open(size, test::paletteLayoutText(1, false, {test::paletteButton("a", 60, 60), test::paletteButton("b", 220, 60)}));
        host().controller().selectOnlyComponent(QStringLiteral("a"));
        host().copyComponents({QStringLiteral("a"), QStringLiteral("b")});
        LayoutEditorToast::show(&host(), QStringLiteral("Copied 2 controls"));
        QVERIFY(!host().leftSidebar().isCollapsed());
        test::saveScreenshot(&host(), QStringLiteral("palette_chrome_open") + suffix);
        // Every control of the bottom bar lies inside it.
        for (QWidget *child : host().canvas().zoomBar()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                QVERIFY2(host().canvas().zoomBar()->rect().contains(child->geometry()), qPrintable(child->objectName()));

        QTest::mouseClick(host().palette().presetsHeader(), Qt::LeftButton);
        QVERIFY(host().palette().presetsOpen());
        QScrollArea *scroll = host().palette().scrollArea();
        PaletteEntry *last = host().palette().presetEntries().last();
        // Once the list is laid out with the section open.
        QTRY_VERIFY(last->height() == last->sizeHint().height() &&
                    scroll->widget()->height() >= last->mapTo(scroll->widget(), QPoint(0, last->height())).y());
        // Scrolling before the list has its new height would work with the old scroll range and
        // could stop short of the last entry.
        scroll->ensureWidgetVisible(last);
        test::saveScreenshot(&host(), QStringLiteral("palette_presets_open") + suffix);

        PaletteEntry *entry = host().palette().entry(QStringLiteral("Dropdown Button"));
        host().startDrag(entry);
        // The window's centre lies between the sidebars at both sizes: at 800 wide it is x = 400,
        // with the free strip from 200 to 500. The drop is therefore accepted.
        host().moveDrag(entry, QPoint(size.width() / 2, size.height() / 2));
        QVERIFY(host().canvas().paletteDrop()->ghost());
        test::saveScreenshot(&host(), QStringLiteral("palette_drag_ghost") + suffix);
        host().releaseDrag(entry, QPoint(size.width() / 2, size.height() / 2));
        QCOMPARE(host().added.size(), 1);

        QTest::mouseClick(host().leftSidebar().header(), Qt::LeftButton);
        QTest::mouseClick(host().rightSidebar().header(), Qt::LeftButton);
        QVERIFY(host().leftSidebar().isCollapsed());
        QVERIFY(host().rightSidebar().isCollapsed());
        // With both sidebars collapsed nothing is reserved at the sides and the bar takes the full
        // window width.
        QCOMPARE(barGeometry().width(), size.width());
        test::saveScreenshot(&host(), QStringLiteral("palette_chrome_collapsed") + suffix);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it for the
// meta-object to be linked.
QTEST_MAIN(TestPaletteChrome)
#include "tst_palette_chrome.moc"
