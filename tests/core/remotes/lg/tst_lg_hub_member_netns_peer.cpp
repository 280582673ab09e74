// An LG TV as a remote hub member: the hub's pool makes its controller from
// the record alone and reaches the scripted TV on the TV's own port 3001,
// inside this test's own network namespace.
#include "core/data/device_data.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/lg/lg_remote_controller.h"
#include "peers/lg/fake_lg_tv.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using kelzo::test::waitTask;

class TestLgHubMember : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are "
                  "allowed)");
    }

    void poolDrivesAnLgMember()
    {
        test::FakeLgTv tv;
        test::FakeLgTv::Config config;
        config.clientKey = QStringLiteral("hub-key");
        config.port = lg::LgWebOsClient::kPort;
        const QString problem = tv.start(config);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        QCOMPARE(tv.port(), lg::LgWebOsClient::kPort);

        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        Json map = Json::object();
        map["id"] = -1;
        map["tag"] = QStringLiteral("Bar TV");
        map["ipaddr"] = QStringLiteral("127.0.0.1");
        map["kvid"] = QStringLiteral("-12");
        map["kvidalt"] = QString();
        map["displayName"] = QStringLiteral("Bar TV");
        map["modelid"] = 0;
        map["data"] = QStringLiteral("{\"clientKey\":\"hub-key\"}");
        DeviceItem member = DeviceItem::staticToItem(map);
        QVERIFY(waitTask(sandbox.context().devices().insertDevice(member)));

        RemoteControllerPool pool(&sandbox.context().devices());
        QCOMPARE(waitTask(pool.send(member, RemoteKey::volUp)), false);
        QCOMPARE(waitTask(pool.send(member, RemoteKey::left)), false);
        // The TV reports it is on: the hub learns the key was skipped.
        QCOMPARE(waitTask(pool.send(member, RemoteKey::powerOn)), true);
        QTRY_COMPARE(tv.pointerFrames(), QStringList{"type:button\nname:LEFT\n\n"});
        QVERIFY(tv.requestUris().contains("ssap://audio/volumeUp"));
        QVERIFY(!tv.requestUris().contains("ssap://system/turnOn"));
        // One connection served every key, without a prompt.
        QCOMPARE(tv.events("connection").size(), 1);
        QCOMPARE(tv.events("prompt").size(), 0);
        waitTask(pool.disposeAll());
        QTRY_COMPARE(tv.events("closed").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLgHubMember)
#include "tst_lg_hub_member_netns_peer.moc"
