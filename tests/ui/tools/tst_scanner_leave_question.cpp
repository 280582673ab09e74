// "Leave scanner?" before leaving drops a marked host: Enter is the safe
// answer ("Stay", the default, drawn plain) and keeps the mark; only "Leave"
// is drawn as destructive. The sweep's probe answers here without the
// network, so no address is reached.
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "ui/home/home_fixture.h"
#include "ui/tools/network_scanner/host_result_tile.h"
#include "ui/tools/network_scanner/network_scanner_page.h"
#include "ui/tools/network_scanner/scan_result_list.h"
#include "ui/widgets/toggle_switch.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::scanner;

class TestScannerLeaveQuestion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterKeepsTheMarks()
    {
        test::HomeFixture home;
        QVERIFY(home.showHome());
        NetworkScannerServices services = NetworkScannerPage::servicesFor(home.context());
        // The address is taken by value, so the coroutine keeps its own copy for as long as it
        // runs.
        services.probe = [](QString host) -> QCoro::Task<HostProbeResult> {
            co_return host == QLatin1String("127.0.0.5") ? HostProbeResult{true, 1} : HostProbeResult::unreachable();
        };
        auto *page = new NetworkScannerPage(home.context(), services);
        home.navigator()->push(page, QStringLiteral("/tools/network-scanner"));
        QPointer<NetworkScannerPage> alive(page);
        NetworkScannerController &c = page->controller();
        // Turned off before the scan, since the stub above replaces the probe and not the lookups
        // that enrichment makes.
        c.setAutoEnrich(false);
        test::retype(page->findChild<QLineEdit *>(QStringLiteral("startIp")), QStringLiteral("127.0.0.4"));
        test::retype(page->findChild<QLineEdit *>(QStringLiteral("endIp")), QStringLiteral("127.0.0.6"));
        page->findChild<QPushButton *>(QStringLiteral("startScan"))->click();
        // The tile is part of the condition, so a scan that has not begun yet does not count as
        // one that has ended.
        QTRY_VERIFY(!c.isScanning() && page->results()->tileFor(QStringLiteral("127.0.0.5")));
        HostResultTile *tile = page->results()->tileFor(QStringLiteral("127.0.0.5"));
        tile->findChild<ToggleSwitch *>(QStringLiteral("managedSwitch"))->click();
        QTRY_COMPARE(c.markedCount(), 1);
        const ScannedHostPtr host = tile->host();

        home.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(home.window()));
        // The pop is refused for now: false means that the page stays while the question is open.
        QVERIFY(!home.navigator()->maybePop());
        QDialog *ask = test::shownWindow<QDialog>(QStringLiteral("leaveScannerDialog"));
        QVERIFY(ask);
        auto *leave = ask->findChild<QPushButton *>(QStringLiteral("leaveButton"));
        auto *stay = ask->findChild<QPushButton *>(QStringLiteral("stayButton"));
        QVERIFY(leave && stay);
        // Looked at after Enter answered.
        const bool stayDefault = stay->isDefault() && !leave->isDefault();
        // Kept as plain values, as the buttons go with the dialog once it is answered.
        const QString leaveKind = leave->property("kind").toString();
        const bool stayPlain = !stay->property("cancel").toBool() && !stay->property("kind").isValid();
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            home.window()->resize(size);
            test::settle(home.window());
            test::saveScreenshotWithPopup(home.window(), ask,
                                          QStringLiteral("scanner_leave_question_%1x%2").arg(size.width()).arg(size.height()));
        }

        // Becomes null if the dialog is deleted, so the wait below holds whether the answer hides
        // or destroys it.
        QPointer<QDialog> asked(ask);
        QTRY_VERIFY(QApplication::activeModalWidget() == ask);
        QWidget *focused = QApplication::focusWidget();
        // Return goes to the focused widget when that lies inside the dialog, as real typing
        // would, and otherwise to the dialog itself.
        QTest::keyClick(focused && ask->isAncestorOf(focused) ? focused : static_cast<QWidget *>(ask), Qt::Key_Return);
        QTRY_VERIFY(!asked || !asked->isVisible());
        test::settle(home.window());
        QVERIFY(alive);
        QCOMPARE(test::topPage<NetworkScannerPage>(home.navigator()), page);
        QVERIFY(host->managed);
        QCOMPARE(c.markedCount(), 1);
        QVERIFY(stayDefault);
        QCOMPARE(leaveKind, QStringLiteral("destructive"));
        QVERIFY(stayPlain);
    }
};

QTEST_MAIN(TestScannerLeaveQuestion)
#include "tst_scanner_leave_question.moc"
