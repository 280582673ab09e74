// An Apple TV given a name that is never found, where the look-up takes
// longer than the connect's limit: its status and its key both say that the
// name could not be found, never that nothing answers there.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/remotes/remote_error_text.h"
#include "peers/dnssd/fake_dns_sd_browser.h"
#include "peers/peer_shapes.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::PeerShape;
using kelzo::test::waitTask;

class TestAppleTvUnfoundName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Longer than the Companion connection's 8 s.
    void initTestCase() { test::setResolverWait(10); }

    void statusAndKeySayTheSame()
    {
        PeerShape name(PeerShape::unresolvedName);
        if (!name.problem().isEmpty())
            QSKIP(qPrintable(name.problem()));
        const QString notFound = QStringLiteral("could not be found on this network");
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        DeviceItem record = DeviceItem::fromMap(Json::parse(
            R"({"id":-1,"tag":"Den","ipaddr":"","modelid":-1,"kvId":"-17","displayName":"Apple TV","listorder":0})"));
        record.ipaddr = name.host();
        RemotePairStore::writeAppleTvPort(record, 49153);
        test::FakeDnsSdBrowser browser;
        appletv::AppleTvRemoteController tv(record, appletv::AppleTvRemoteServices{&sandbox.context().devices(), &browser});
        tv.setPortRefreshBrowse(100);
        waitTask(tv.ensureReady(), std::chrono::milliseconds(30000));
        QCOMPARE(tv.connectionState(), RemoteConnectionState::failed);
        QVERIFY2(tv.statusText().contains(notFound), qPrintable(tv.statusText()));
        QString key;
        try {
            waitTask(tv.send(RemoteKey::select), std::chrono::milliseconds(30000));
        } catch (const test::WaitTimeout &) {
            throw;
        } catch (const std::exception &e) {
            key = friendlyRemoteError(e, QStringLiteral("Apple TV"));
        }
        QVERIFY2(key.contains(notFound), qPrintable(key));
        waitTask(tv.dispose());
    }
};

QTEST_GUILESS_MAIN(TestAppleTvUnfoundName)
#include "tst_appletv_unfound_name_netns_peer.moc"
