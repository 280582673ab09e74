// "Find KV-IP694TR" against the scripted IP694 unit, inside this test's own
// network namespace (never onto a real network): a veth pair leads to a second
// namespace where the unit answers scans for itself and two more units. One
// of them is already a stored KV-751 and stays hidden; the other two are
// found, ticked, claimed and added to a hub as KV-751 members. A second scan
// that fails shows its reason and keeps the ticks.
#include "core/data/product_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_scan_candidate.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "core/remotes/hub/hub_records.h"
#include "platform/linux_services.h"
#include "platform/platform_services.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_ip694_find_dialog.h"
#include "ui/remotes/hub/hub_tick_row.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

namespace hubip694findtest {

// Name and address of this side of the veth pair. init() saves the same address as the preferred
// one for scanning, so the setup and the preference must agree.
const QString kCard = QStringLiteral("eth694h");
const QString kLocal = QStringLiteral("192.168.0.10");

HubIp694FindDialog *waitForFindDialog()
{
    // Null after the timeout or while another kind of modal widget is on top; the tests check it
    // before going on.
    HubIp694FindDialog *dialog = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        dialog = qobject_cast<HubIp694FindDialog *>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible();
    });
    return shown ? dialog : nullptr;
}

// A row reads "title | second line [x]" when ticked and ends in "[ ]" otherwise, so one comparison
// covers order, texts and ticks.
QStringList rowTexts(const HubIp694FindDialog *dialog)
{
    QStringList texts;
    for (const HubTickRow *row : dialog->rows())
        texts << row->title() + QStringLiteral(" | ") + row->secondLine() + (row->isTicked() ? " [x]" : " [ ]");
    return texts;
}

} // namespace hubip694findtest

using hubip694findtest::kCard;
using hubip694findtest::kLocal;
using hubip694findtest::rowTexts;
using hubip694findtest::waitForFindDialog;

// The namespace and the unit process are made once and shared by the tests, while init() gives
// each test its own sandbox and page. What one test stores must therefore not be expected by the
// next.
class TestRemoteHubIp694FindNetnsPeer : public QObject
{
    Q_OBJECT

    QString m_unitNs;
    // Set once the namespace has been added, so the cleanup does not try to delete one that setup
    // never reached.
    bool m_made = false;
    QProcess m_unit;
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<QWidget> m_page;

    AppContext &context() { return m_sandbox->context(); }

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        // A missing tool fails the test, while a missing namespace of its own merely skips it.
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QFAIL("needs ip (package iproute2)");
        // This has to come before the first ip command that changes anything: outside such a
        // namespace the interface and the addresses would be set up on the machine's real network.
        if (!inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The process id keeps runs at the same time from clashing over one namespace name.
        m_unitNs = QStringLiteral("kzh694_") + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(runTool(QStringLiteral("ip"), {"netns", "add", m_unitNs}).code, 0);
        m_made = true;
        // The order counts. The peer end is moved before it gets its addresses, because an
        // interface loses them when it changes namespace. It then carries three addresses, .200 to
        // .202, so one process can answer as three units, and both ends must be up for traffic to
        // pass.
        const QList<QStringList> steps{
            {"link", "add", kCard, "type", "veth", "peer", "name", "u694h"},
            {"link", "set", "u694h", "netns", m_unitNs},
            {"addr", "add", kLocal + "/24", "dev", kCard},
            {"link", "set", kCard, "up"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.200/24", "dev", "u694h"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.201/24", "dev", "u694h"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.202/24", "dev", "u694h"},
            {"-n", m_unitNs, "link", "set", "u694h", "up"},
            {"-n", m_unitNs, "link", "set", "lo", "up"},
        };
        // The first failing step ends the setup and reports the command with its error output.
        for (const QStringList &step : steps) {
            const ToolRun r = runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }
        const QString script = TestRoot::sourceDir() + "/tests/peers/ip694/fake_ip694_unit.py";
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        // Besides the unit at .200 ("Lobby"): a unit at .201 and one at .202.
        m_unit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_unit.start(QStringLiteral("ip"), {"netns", "exec", m_unitNs, python, script,
                                            "11:22:33:44:55:66@192.168.0.201@Bar", "66:55:44:33:22:11@192.168.0.202"});
        // The scan must not start before the unit is up, so setup waits up to ten seconds for its
        // "ready" line. Error output is forwarded and cannot get mixed into that line.
        QVERIFY(m_unit.waitForReadyRead(10000));
        QCOMPARE(m_unit.readLine().trimmed(), QByteArray("ready"));
    }

    void cleanupTestCase()
    {
        if (m_unit.state() != QProcess::NotRunning) {
            // Closing its input asks the unit to end. If it is still running after three seconds
            // it is killed, and it is waited for before its namespace is deleted.
            m_unit.closeWriteChannel();
            if (!m_unit.waitForFinished(3000))
                m_unit.kill();
            m_unit.waitForFinished(2000);
        }
        if (m_made)
            runTool(QStringLiteral("ip"), {"netns", "del", m_unitNs});
    }

    void init()
    {
        m_sandbox = std::make_unique<Sandbox>();
        // The dialog has to see the interfaces of this namespace, so the real Linux network
        // information is registered before a sheet can ask for it.
        context().platform().registerService<NetworkInfo>(QStringLiteral("network_info"),
                                                          std::make_shared<LinuxNetworkInfo>());
        waitTask(context().devices().initDatabase());
        const LinuxNetworkInfo network;
        // Choosing the veth address ties the scan to the pair that leads to the unit. The local
        // network object has to live through the save, which waitTask() ensures.
        waitTask(ip694::DiscoveryBindPreference(context().settings(), &network).save(kLocal));
        m_page = std::make_unique<QWidget>();
        m_page->resize(800, 600);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    void cleanup()
    {
        // Dialogs left open by a failed check are removed from the top down while their page and
        // context still exist.
        while (QWidget *dialog = QApplication::activeModalWidget())
            delete dialog;
        m_page.reset();
        m_sandbox.reset();
    }

    void findsAndAddsTwoUnits()
    {
        // .202 is a stored KV-751 (written with blanks around it); .201 only a TV's address.
        storeRecord(context(), hubRecord("-18", "Stage", " 192.168.0.202 "));
        // This record has the address of a unit that answers, but it is another kind of remote, so
        // "Bar" must still be offered.
        storeRecord(context(), hubRecord("-12", "Lobby TV", "192.168.0.201"));
        // A remembered host without a channel id is never offered.
        discovery::RemoteDiscoveredHost bare;
        // No unit answers at .203, so this host could come from the cache alone. Its absence from
        // the rows below shows that it was left out.
        bare.kvId = QStringLiteral("-18");
        bare.ip = QStringLiteral("192.168.0.203");
        bare.reachable = true;
        waitTask(discovery::RemoteDiscoveryCache::remember(context().settings(), QStringLiteral("-18"), {bare}));
        const qint64 hubId = storeRecord(context(), hubRecord("-13", "Lobby hub", QString(), hubData({}, std::nullopt)));

        // The sheet is given no hub and returns the chosen units; adding them to a hub is a
        // separate step further down.
        QCoro::Task<std::optional<QList<FoundIp694Decoder>>> finding = showIp694FindAddSheet(m_page.get(), context());
        HubIp694FindDialog *dialog = waitForFindDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Find KV-IP694TR"));
        // While scanning, neither "Scan again" nor the claim button can be pressed.
        QTRY_VERIFY(dialog->scanning());
        QVERIFY(!dialog->scanAgainButton()->isEnabled());
        QVERIFY(!dialog->claimButton()->isEnabled());
        saveScreenshot(dialog, QStringLiteral("hub_ip694_find_scanning"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->scanning(), 30000);
        QCOMPARE(dialog->error(), QString());
        // The stored .202 and the remembered .203 are missing, and both new units are ticked
        // without a click. "Bar" comes first although its address is the higher one.
        QCOMPARE(rowTexts(dialog),
                 (QStringList{"Bar | 192.168.0.201 · 11-22-33-44-55-66-00-00 · KV-IP694TR [x]",
                              "Lobby | 192.168.0.200 · aa-bb-cc-dd-ee-ff-00-00 · KV-IP694TR [x]"}));
        QCOMPARE(dialog->claimButton()->text(), QStringLiteral("Claim 2 selected"));
        QVERIFY(dialog->scanAgainButton()->isEnabled());
        saveScreenshot(dialog, QStringLiteral("hub_ip694_find_found"));

        // Ticks by row, "Clear" and "Select all".
        QTest::mouseClick(dialog->rows().first(), Qt::LeftButton);
        QCOMPARE(dialog->claimButton()->text(), QStringLiteral("Claim 1 selected"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("hubIp694Clear"), Qt::LeftButton);
        QCOMPARE(dialog->claimButton()->text(), QStringLiteral("Claim 0 selected"));
        QVERIFY(!dialog->claimButton()->isEnabled());
        QTest::mouseClick(dialog->findChild<QPushButton *>("hubIp694SelectAll"), Qt::LeftButton);
        QVERIFY(dialog->claimButton()->isEnabled());
        QCOMPARE(rowTexts(dialog).filter(QStringLiteral("[x]")).size(), 2);

        // Enter claims.
        QTest::keyClick(dialog, Qt::Key_Return);
        const std::optional<QList<FoundIp694Decoder>> found = waitTask(std::move(finding));
        QVERIFY(found);
        QCOMPARE(found->size(), 2);
        // The result keeps the order of the rows, which the comparison of the channels at the end
        // relies on as well.
        QCOMPARE(found->at(0).channelId, QStringLiteral("11-22-33-44-55-66-00-00"));
        QCOMPARE(found->at(0).ip, QStringLiteral("192.168.0.201"));
        QCOMPARE(found->at(0).name, std::optional<QString>(QStringLiteral("Bar")));
        QCOMPARE(found->at(1).ip, QStringLiteral("192.168.0.200"));

        // The hub adds them as KV-751 members carrying their channels.
        QVERIFY(waitTask(context().catalog().getAllProduct()));
        DeviceItem hub = storedRecord(context(), hubId);
        const QList<DeviceItem> created = waitTask(
            RemoteHubStore::createIp694RemotesForHub(context().devices(), context().catalog(), hub, *found)).stored;
        QCOMPARE(created.size(), 2);
        // The hub is read from the store again, so the two members must have been saved with it
        // and not just added to the local copy.
        const QList<DeviceItem> members = RemoteHubStore::membersOf(storedRecord(context(), hubId),
                                                                    context().devices().allDevices);
        QCOMPARE(members.size(), 2);
        QStringList channels;
        for (const DeviceItem &member : members) {
            QCOMPARE(member.kvId.get(), QStringLiteral("-18"));
            channels << member.ipaddr.get() + u'=' + kv751::Ip694ScenePersistence::decoderChannelOf(member);
        }
        QCOMPARE(channels, (QStringList{"192.168.0.201=11-22-33-44-55-66-00-00", "192.168.0.200=aa-bb-cc-dd-ee-ff-00-00"}));
    }

    void failedRescanKeepsTicksAndCloseAddsNothing()
    {
        QCoro::Task<std::optional<QList<FoundIp694Decoder>>> finding = showIp694FindAddSheet(m_page.get(), context());
        HubIp694FindDialog *dialog = waitForFindDialog();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->scanning(), 30000);
        // This sandbox has no stored KV-751, so .202 is offered here too. Unticking one of three
        // leaves the 2 that must survive the failed scan.
        QCOMPARE(dialog->rows().size(), 3);
        QTest::mouseClick(dialog->rows().first(), Qt::LeftButton);
        QCOMPARE(dialog->claimButton()->text(), QStringLiteral("Claim 2 selected"));

        // Replaces the scan of this dialog's own discovery after the first real one has ended. The
        // co_return is never reached, but it makes the lambda a coroutine, so the exception is
        // raised where the task is awaited and not at the call.
        dialog->discovery().setIp694BroadcastScan([]() -> QCoro::Task<QList<ip694::Ip694ScanCandidate>> {
            throw KelzoException(QStringLiteral("No network card for the IP694 endpoints"));
            co_return {};
        });
        QTest::mouseClick(dialog->scanAgainButton(), Qt::LeftButton);
        // The reason takes over the body text. The ticks are then judged by the claim button,
        // which must stay enabled with its old count.
        QTRY_COMPARE(dialog->bodyText(), QStringLiteral("No network card for the IP694 endpoints"));
        QVERIFY(dialog->claimButton()->isEnabled());
        QCOMPARE(dialog->claimButton()->text(), QStringLiteral("Claim 2 selected"));
        saveScreenshot(dialog, QStringLiteral("hub_ip694_find_failed"));

        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Closing gives no list at all, even with two units still ticked, so the caller has
        // nothing to add.
        QVERIFY(!waitTask(std::move(finding)));
    }
};

QTEST_MAIN(TestRemoteHubIp694FindNetnsPeer)
#include "tst_remote_hub_ip694_find_netns_peer.moc"
