// The sync page as a user on this computer meets it, opened from App
// Settings: its advice speaks of this platform (a desktop computer), not of
// another one; the wheel over its first drop-down, which the page focused as
// it opened, scrolls the page; and going back leaves no focus ring that no
// key put there. Runs in a network namespace of its own: the page scans for
// recipients while it is open, and there it finds no address of its own.
#include "support/test_env.h"
#include "support/ui/wheel_steps.h"
#include "ui/base/focus_ring.h"
#include "ui/home/home_fixture.h"
#include "ui/settings/local_sync_page.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;

namespace {

constexpr int kIpWait_ms = 15000;

bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// App Settings, then its "Sync to other local device" tile: clicked, or
// reached with Tab and pressed with Space.
LocalSyncPage *openFromSettings(test::HomeFixture &f, bool byKeyboard)
{
    QWidget *settings = f.navigator()->pushNamed(QStringLiteral("/AppSettingsPage"));
    auto *tile = settings ? settings->findChild<QPushButton *>(QStringLiteral("tile:/LocalSyncPage")) : nullptr;
    if (!tile || !QTest::qWaitFor([tile] { return tile->isVisible(); }))
        return nullptr;
    settings->findChild<QScrollArea *>(QStringLiteral("settingsList"))->ensureWidgetVisible(tile);
    if (byKeyboard) {
        // From the tile before it, as Tab goes.
        QWidget *before = tile->previousInFocusChain();
        while (before && !(before->focusPolicy() & Qt::TabFocus))
            before = before->previousInFocusChain();
        if (!before)
            return nullptr;
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        if (QApplication::focusWidget() != tile || FocusRingTracker::install()->target() != tile)
            return nullptr;
        QTest::keyClick(tile, Qt::Key_Space);
    } else {
        QTest::mouseClick(tile, Qt::LeftButton);
    }
    auto *page = qobject_cast<LocalSyncPage *>(f.navigator()->top());
    if (!page || !QTest::qWaitFor([page] { return !page->ipLoading(); }, kIpWait_ms))
        return nullptr;
    return page;
}

} // namespace

class TestLocalSyncPageLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void adviceSpeaksOfThisComputer_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void adviceSpeaksOfThisComputer()
    {
        QFETCH(QSize, size);
        test::HomeFixture f;
        QVERIFY(f.showHome());
        f.window()->resize(size);
        QVERIFY(activate(f.window()));
        LocalSyncPage *page = openFromSettings(f, false);
        QVERIFY(page);
        auto *noIp = page->findChild<QLabel *>(QStringLiteral("noIpNote"));
        QTRY_VERIFY(noIp->isVisible());
        auto *toggle = page->findChild<QToolButton *>(QStringLiteral("syncHelpToggle"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        auto *help = page->findChild<QLabel *>(QStringLiteral("syncHelpText"));
        QTRY_VERIFY(help->isVisible());
        auto *recipients = page->findChild<QLabel *>(QStringLiteral("recipientsEmpty"));
        for (const QString &text : {noIp->text(), help->text(), recipients->text()}) {
            // Nor of a touch screen.
            for (const char *elsewhere : {"Windows", "the PC", "PC IP", "iOS", "tap ", "Tap "})
                QVERIFY2(!text.contains(QLatin1String(elsewhere)), qPrintable(text));
        }
        QVERIFY2(noIp->text().contains(QLatin1String("this computer's network connection")), qPrintable(noIp->text()));
        QVERIFY2(help->text().contains(QLatin1String("enter this computer's IP manually")), qPrintable(help->text()));
        test::saveScreenshot(f.window(), QStringLiteral("local_sync_advice_%1x%2").arg(size.width()).arg(size.height()));
    }

    // Hidden with its page, a focused tile hands the focus on "as by Tab":
    // no ring for that; a Tab that reaches the tile still rings it.
    void backLeavesNoRingNoKeyPut_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("clicked") << false;
        QTest::newRow("keyboard") << true;
    }
    void backLeavesNoRingNoKeyPut()
    {
        QFETCH(bool, byKeyboard);
        test::HomeFixture f;
        QVERIFY(f.showHome());
        f.window()->resize(800, 600);
        QVERIFY(activate(f.window()));
        LocalSyncPage *page = openFromSettings(f, byKeyboard);
        QVERIFY(page);
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LocalSyncPage *>(f.navigator()->top()) == nullptr);
        QTRY_VERIFY(f.navigator()->top()->isVisible());
        QCoreApplication::processEvents();
        FocusRingTracker *tracker = FocusRingTracker::install();
        QVERIFY2(!tracker->target(), qPrintable(tracker->target() ? tracker->target()->objectName() : QString()));
        QVERIFY(!tracker->ring() || !tracker->ring()->isVisible());
        test::saveScreenshot(f.window(), QStringLiteral("local_sync_back_%1").arg(byKeyboard ? "keyboard" : "click"));
    }

    void theFirstDropDownLeavesTheWheelToThePage()
    {
        test::HomeFixture f;
        QVERIFY(f.showHome());
        f.window()->resize(800, 600);
        QVERIFY(activate(f.window()));
        LocalSyncPage *page = openFromSettings(f, false);
        QVERIFY(page);
        auto *merge = page->findChild<QComboBox *>(QStringLiteral("devicePolicyCombo"));
        // The page focuses it as it opens.
        QTRY_VERIFY(merge->hasFocus());
        const int chosen = merge->currentIndex();
        QScrollBar *bar = page->findChild<QScrollArea *>()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        test::turnWheel(merge, -1);
        QCOMPARE(merge->currentIndex(), chosen);
        QVERIFY(bar->value() > 0);
    }
};

QTEST_MAIN(TestLocalSyncPageLook)
#include "tst_local_sync_page_look.moc"
