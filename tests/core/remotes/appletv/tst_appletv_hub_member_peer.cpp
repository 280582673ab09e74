// An Apple TV as a remote hub member: the hub's pool makes its controller
// from the record alone, proves the pairing made on the Apple TV's own page
// and sends keys to the scripted TV; an unpaired member is refused with what
// to do.
#include "core/data/device_data.h"
#include "core/remotes/appletv/apple_tv_key_map.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/data/remote_pair_store.h"
#include "peers/appletv/fake_apple_tv.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::appletv;
using kelzo::test::waitTask;

class TestAppleTvHubMemberPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void poolDrivesAPairedMember()
    {
        test::FakeAppleTv tv;
        const QString problem = tv.start({});
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        test::Sandbox sandbox;
        DeviceData &store = sandbox.context().devices();
        waitTask(store.initDatabase());
        DeviceItem member = DeviceItem::fromMap(Json::parse(
            R"({"id":-1,"tag":"Den","ipaddr":"127.0.0.1","modelid":-1,"kvId":"-17","displayName":"Apple TV","listorder":0})"));
        RemotePairStore::writeAppleTvPort(member, tv.port());
        QVERIFY(waitTask(store.insertDevice(member)));

        hub::RemoteControllerPool pool(&store);
        try {
            waitTask(pool.send(member, RemoteKey::select));
            QFAIL("an unpaired Apple TV was driven from the hub");
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), QStringLiteral("Den is not paired — open its own page once to pair it"));
        }

        // Paired as the page does it.
        AppleTvRemoteController page(member, AppleTvRemoteServices{&store, nullptr});
        QObject::connect(&page, &AppleTvRemoteController::pinRequestedChanged, &page, [&page](bool on) {
            if (on)
                QTimer::singleShot(0, &page, [&page] { page.submitPin(QStringLiteral("1234")); });
        });
        waitTask(page.ensureReady());
        QCOMPARE(page.connectionState(), RemoteConnectionState::ready);
        const DeviceItem paired = page.record();
        waitTask(page.dispose());

        QCOMPARE(waitTask(pool.send(paired, RemoteKey::select)), false);
        QCOMPARE(waitTask(pool.send(paired, RemoteKey::volUp)), false);
        QVERIFY(tv.waitForEvents(QStringLiteral("hid"), 4));
        QList<int> pressed;
        for (const QJsonObject &event : tv.events(QStringLiteral("hid")))
            if (event.value(QStringLiteral("state")).toInt() == 1)
                pressed << event.value(QStringLiteral("code")).toInt();
        QCOMPARE(pressed, (QList<int>{*AppleTvKeyMap::code(RemoteKey::select), *AppleTvKeyMap::code(RemoteKey::volUp)}));
        QCOMPARE(tv.events(QStringLiteral("paired")).size(), 1); // the hub proved the page's pairing
        waitTask(pool.disposeAll());
    }
};

QTEST_GUILESS_MAIN(TestAppleTvHubMemberPeer)
#include "tst_appletv_hub_member_peer.moc"
