// A KV-709 opened as the home list opens it (the login dispatch, then the
// route) against fakes of the unit on its own command port: the page shows
// the layout the display uses, the menu's reboot asks first, and leaving the
// page ends its poll.
#include "core/common/detach.h"
#include "core/devices/kv708/device.h"
#include "peers/presentation/presentation_rig.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kv708/control_page.h"
#include "ui/devices/kv708/main_page.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv708;
using test::DevicePageFixture;

namespace {

// Finds an open dialog by type among the application's top-level widgets and gives null when there
// is none. The visibility check matters because a closed dialog can stay in that list until it is
// deleted, and the waits below need it to count as gone.
template <typename T>
T *topDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Rebuilds the list from the web fake's whole request log on each call, so its size is a running
// total: still 0 after the cancelled reboot, 1 after the confirmed one. The query stays in the
// returned text for the pattern check.
QStringList rebootTargets(test::FakePresentationWeb &web)
{
    QStringList targets;
    for (const auto &request : web.requests())
        if (request.target.startsWith("/system/rebootNow"))
            targets << QString::fromLatin1(request.target);
    return targets;
}

} // namespace

class TestKv708FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The steps share one page and depend on their order: the cancelled reboot leaves it open, the
    // confirmed one closes it, and the poll checks need it closed.
    void openedShowsTheLayoutRebootsAndStopsPolling()
    {
        test::FakePresentationUnit unit;
        test::FakePresentationWeb web;
        // The port is fixed, so another program holding it skips the test instead of failing it.
        if (!unit.listen(kCommandPort))
            QSKIP("the unit's command port 5656 cannot be bound on loopback here");
        QVERIFY(web.listen());
        // Both fakes stand for one unit and the record carries a single code, so they must agree
        // on it.
        web.password = unit.loginCode;
        web.buttons["connectedDevs"] = Json::array({test::presentationButton("A", "192.168.43.152")});
        unit.sharingLines = {test::sharingLine(QStringLiteral("c0a82b98"), "A")};
        web.screenLayout["params"][0]["val"] = "257";

        DevicePageFixture f(QSize(1024, 640));
        QPointer<MainPage> page =
            f.open<MainPage>(test::presentationRecord(web.address(), unit.loginCode), QStringLiteral("/MainPageKV709"));
        QVERIFY(page);
        QCOMPARE(page->device()->typeId(), QStringLiteral("709"));
        QCOMPARE(page->tabLabels(), (QStringList{"Control", "Input"}));
        QTRY_VERIFY_WITH_TIMEOUT(page->controlPage()->container()->layoutName() == QLatin1String("Gallery Right"), 15000);
        QTRY_COMPARE(page->controlPage()->container()->panes().at(0)->color(), QColor(0xFF2196F3u));
        f.screenshot(QStringLiteral("kv708_from_home"));

        // Cancelled: nothing is sent.
        detach(page->runMenuEntry(QStringLiteral("Reboot")), QStringLiteral("reboot"));
        // The menu task was detached because the test itself has to answer the dialog it opens.
        QTRY_VERIFY(topDialog<ConfirmationDialog>());
        topDialog<ConfirmationDialog>()->reject();
        QTRY_VERIFY(!topDialog<ConfirmationDialog>());
        // A request that must not come cannot be waited for, so time is given for a stray one to
        // arrive.
        test::settle(page);
        QVERIFY(rebootTargets(web).isEmpty());

        const int before = unit.connections();
        const QPointer<QTimer> poll = page->device()->time;
        // Without this check, a timer that never existed would pass the later wait for null.
        QVERIFY(poll);
        detach(page->runMenuEntry(QStringLiteral("Reboot")), QStringLiteral("reboot"));
        QTRY_VERIFY(topDialog<ConfirmationDialog>());
        topDialog<ConfirmationDialog>()->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
        QTRY_COMPARE(rebootTargets(web).size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^/system/rebootNow\\?_=\\d{13}$")).match(rebootTargets(web).first()).hasMatch());
        QTRY_VERIFY(!page);
        QVERIFY(DevicePageFixture::overlayMessages().contains(QStringLiteral("Rebooting Presentation 709")));

        // The page is gone, and its poll with it: it asks the unit nothing more.
        QTRY_VERIFY(!poll);
        // Counted only once the timer is gone, since a last tick could still open a connection.
        const int after = unit.connections();
        QVERIFY(after >= before);
        test::settle();
        QCOMPARE(unit.connections(), after);
    }
};

QTEST_MAIN(TestKv708FromHome)
#include "tst_kv708_from_home_peer.moc"
