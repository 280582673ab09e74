// The hub records: lenient reading, claiming a remote from another hub,
// removing members with their groups, the default member, saves that fail,
// member records made for a hub, the pairing reset and the KV-751 template.
#include "core/data/product_data.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/kv751/endpoint_controller.h"
#include "core/devices/kv751/family.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/devices/kv751/source.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "hub_records.h"
#include "platform/secret_store.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

Q_DECLARE_METATYPE(QList<qint64>)

class TestRemoteHubStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<Sandbox> m_sandbox;
    AppContext &context() { return m_sandbox->context(); }
    DeviceData &devices() { return context().devices(); }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<Sandbox>();
        waitTask(devices().initDatabase());
    }
    void cleanup() { m_sandbox.reset(); }

    void readingRules_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QList<qint64>>("members");
        QTest::addColumn<qint64>("defaultId");
        QTest::addColumn<QString>("groups");
        QTest::newRow("empty") << QString() << QList<qint64>{} << qint64(-1) << QString();
        QTest::newRow("array") << QStringLiteral("[]") << QList<qint64>{} << qint64(-1) << QString();
        QTest::newRow("not json") << QStringLiteral("{memberIds") << QList<qint64>{} << qint64(-1) << QString();
        QTest::newRow("mixed ids") << QStringLiteral(R"({"memberIds":[5,"6",7.0,null,"x"],"defaultMemberId":"6"})")
                                   << QList<qint64>{5, 6} << qint64(6) << QString();
        QTest::newRow("real default") << QStringLiteral(R"({"memberIds":[1],"defaultMemberId":1.9})") << QList<qint64>{1}
                                      << qint64(1) << QString();
        QTest::newRow("lenient group")
            << QStringLiteral(R"({"groups":[{"id":"3","memberIds":["1",2.0]},{"name":"no id"},7]})") << QList<qint64>{}
            << qint64(-1) << QStringLiteral(R"({"id":3,"name":"Group 3","memberIds":[1,2]})");
    }
    void readingRules()
    {
        QFETCH(QString, data);
        QFETCH(QList<qint64>, members);
        QFETCH(qint64, defaultId);
        QFETCH(QString, groups);
        const DeviceItem hub = hubRecord(RemoteHubStore::kHubKind, QStringLiteral("Hub"), QString(), data);
        QCOMPARE(RemoteHubStore::memberIdsOf(hub), members);
        QCOMPARE(RemoteHubStore::defaultMemberIdOf(hub).value_or(-1), defaultId);
        QStringList read;
        for (const RemoteHubGroup &group : RemoteHubStore::groupsOf(hub))
            read << toJsonText(group.toJson());
        QCOMPARE(read.join(QLatin1Char(';')), groups);
    }

    void writingKeepsOtherKeys()
    {
        DeviceItem hub = hubRecord(RemoteHubStore::kHubKind, QStringLiteral("Hub"), QString(), QStringLiteral("[]"));
        RemoteHubStore::writeMembership(hub, 4, {4, 5});
        QCOMPARE(hub.data.get(), QStringLiteral(R"({"memberIds":[4,5],"defaultMemberId":4})"));
        hub.data = QStringLiteral(R"({"x":1,"defaultMemberId":4,"memberIds":[4]})");
        RemoteHubStore::writeMembership(hub, std::nullopt, {});
        QCOMPARE(hub.data.get(), QStringLiteral(R"({"x":1,"memberIds":[]})"));
    }

    void claimTakesRemoteFromOtherHub()
    {
        const qint64 remote = storeRecord(context(), hubRecord("-10", "Roku", "10.0.0.4"));
        const qint64 other = storeRecord(context(), hubRecord("-10", "Roku 2", "10.0.0.5"));
        const Json groups = Json::array({Json{{"id", 1}, {"name", "Den"}, {"memberIds", Json::array({remote})}}});
        const qint64 b = storeRecord(context(), hubRecord("-13", "B", QString(), hubData({remote}, remote, groups)));
        const qint64 a = storeRecord(context(), hubRecord("-13", "A", QString(), hubData({other}, std::nullopt)));
        DeviceItem hubA = storedRecord(context(), a);

        QVERIFY(waitTask(RemoteHubStore::claimRemotes(devices(), hubA, {-1, remote, remote})));

        const DeviceItem storedA = storedRecord(context(), a), storedB = storedRecord(context(), b);
        QCOMPARE(RemoteHubStore::memberIdsOf(storedA), (QList<qint64>{other, remote}));
        // A hub without a default takes its first member.
        QCOMPARE(RemoteHubStore::defaultMemberIdOf(storedA), std::optional<qint64>(other));
        QCOMPARE(hubA.data.get(), storedA.data.get());
        QCOMPARE(RemoteHubStore::memberIdsOf(storedB), QList<qint64>{});
        QVERIFY(!RemoteHubStore::defaultMemberIdOf(storedB));
        QCOMPARE(RemoteHubStore::groupsOf(storedB).value(0).memberIds, QList<qint64>{remote});
        QCOMPARE(RemoteHubStore::hubOwningRemote(remote, devices().allDevices)->id.get(), a);
        QCOMPARE(RemoteHubStore::unclaimedRemotes(devices().allDevices).size(), 0);
    }

    // A hub read before another window deleted it claims a remote: the hub
    // that holds the remote keeps it, and the claim is refused.
    void aDeletedHubClaimsNothing()
    {
        const qint64 remote = storeRecord(context(), hubRecord("-10", "Roku", "10.0.0.4"));
        const qint64 b = storeRecord(context(), hubRecord("-13", "B", QString(), hubData({remote}, remote)));
        const qint64 a = storeRecord(context(), hubRecord("-13", "A", QString(), hubData({}, std::nullopt)));
        DeviceItem hubA = storedRecord(context(), a);
        QVERIFY(waitTask(devices().deleteDevice(a)));

        QVERIFY(!waitTask(RemoteHubStore::claimRemotes(devices(), hubA, {remote})));

        const DeviceItem storedB = storedRecord(context(), b);
        QCOMPARE(RemoteHubStore::memberIdsOf(storedB), QList<qint64>{remote});
        QCOMPARE(RemoteHubStore::defaultMemberIdOf(storedB), std::optional<qint64>(remote));
        QVERIFY(!devices().lastWriteProblem().isEmpty());
    }

    void removeMovesDefaultAndPrunesGroups()
    {
        const Json groups = Json::array({Json{{"id", 1}, {"name", "One"}, {"memberIds", Json::array({1})}},
                                         Json{{"id", 2}, {"name", "Two"}, {"memberIds", Json::array({1, 2})}}});
        const qint64 id = storeRecord(context(), hubRecord("-13", "Hub", QString(), hubData({1, 2, 3}, 1, groups)));
        DeviceItem hub = storedRecord(context(), id);
        QVERIFY(waitTask(RemoteHubStore::removeMembers(devices(), hub, {1})));
        DeviceItem stored = storedRecord(context(), id);
        QCOMPARE(stored.data.get(), QStringLiteral(R"({"memberIds":[2,3],"defaultMemberId":2,"groups":[{"id":2,"name":"Two","memberIds":[2]}]})"));
        const QString before = stored.data.get();
        QVERIFY(!RemoteHubStore::pruneGroupsToMembers(stored));
        QCOMPARE(stored.data.get(), before);

        QVERIFY(waitTask(RemoteHubStore::removeMembers(devices(), hub, {2, 3})));
        QCOMPARE(storedRecord(context(), id).data.get(), QStringLiteral(R"({"memberIds":[]})"));
    }

    void defaultMember()
    {
        const qint64 id = storeRecord(context(), hubRecord("-13", "Hub", QString(), hubData({1, 2}, 1)));
        DeviceItem hub = storedRecord(context(), id);
        try {
            waitTask(RemoteHubStore::setDefaultMember(devices(), hub, 9));
            QFAIL("a non-member became the default");
        } catch (const RemoteHubArgumentError &e) {
            QCOMPARE(e.message(), QStringLiteral("defaultMemberId must be a hub member"));
        }
        QCOMPARE(hub.data.get(), hubData({1, 2}, 1));
        QVERIFY(waitTask(RemoteHubStore::setDefaultMember(devices(), hub, std::nullopt)));
        QVERIFY(!RemoteHubStore::defaultMemberIdOf(storedRecord(context(), id)));
    }

    void failedSaveIsReported()
    {
        // A store that could not be opened keeps nothing: the caller hears of it.
        Sandbox closed;
        DeviceItem hub = hubRecord("-13", "Hub", QString());
        hub.id = 7;
        QVERIFY(!waitTask(RemoteHubStore::claimRemotes(closed.context().devices(), hub, {3})));
        QCOMPARE(RemoteHubStore::memberIdsOf(hub), QList<qint64>{3});
    }

    void kindsTable_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("pairing");
        QTest::newRow("hub") << "-13" << "Remote" << QString() << false;
        QTest::newRow("roku") << "-10" << "Roku" << "MainPageRemoteRoku" << false;
        QTest::newRow("samsung") << "-11" << "Samsung" << "MainPageRemoteSamsung" << true;
        QTest::newRow("lg") << "-12" << "LG" << "MainPageRemoteLg" << true;
        QTest::newRow("tcl") << "-14" << "TCL" << "MainPageRemoteTcl" << true;
        QTest::newRow("google") << "-16" << "Google TV" << "MainPageRemoteGoogleTv" << true;
        QTest::newRow("apple") << "-17" << "Apple TV" << "MainPageRemoteAppleTv" << true;
        QTest::newRow("kv751") << "-18" << "KV-IP694TR" << "MainPageKV751" << false;
        QTest::newRow("vlm4417") << "-19" << "VLM-4417 K7LITE" << "MainPageRemoteVlm4417" << false;
        QTest::newRow("vlm581") << "-20" << "VLM-581 QT4NDI" << "MainPageRemoteVlm581" << false;
        QTest::newRow("vizio") << "-21" << "Vizio" << "MainPageRemoteVizio" << true;
    }
    void kindsTable()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, brand);
        QFETCH(QString, route);
        QFETCH(bool, pairing);
        const DeviceItem record = hubRecord(kvId, QStringLiteral("x"), QString());
        QCOMPARE(RemoteHubStore::brandLabel(record), brand);
        QCOMPARE(RemoteHubStore::mainActivityForRemote(record).value_or(QString()), route);
        QCOMPARE(RemoteHubStore::requiresPairing(record), pairing);
    }

    void createMembersForHub()
    {
        QVERIFY(waitTask(context().catalog().getAllProduct()));
        const qint64 id = storeRecord(context(), hubRecord("-13", "Hub", QString()));
        DeviceItem hub = storedRecord(context(), id);
        QVERIFY(waitTask(RemoteHubStore::createRemotesForHub(devices(), context().catalog(), hub,
                                                             {QStringLiteral("10.0.0.2")}, QStringLiteral("-99")))
                    .stored.isEmpty());
        const QList<DeviceItem> rokus = waitTask(RemoteHubStore::createRemotesForHub(
            devices(), context().catalog(), hub, {QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")},
            QStringLiteral("-10"))).stored;
        QCOMPARE(rokus.size(), 2);
        QCOMPARE(rokus[1].tag.get(), QStringLiteral("Roku 10.0.0.3"));

        const QString channel = QStringLiteral("AA:BB:CC:DD:EE:FF");
        const QList<DeviceItem> decoders = waitTask(RemoteHubStore::createIp694RemotesForHub(
            devices(), context().catalog(), hub,
            {FoundIp694Decoder{channel, QStringLiteral(" 10.0.0.9 "), std::nullopt},
             FoundIp694Decoder{QString(), QStringLiteral("  "), QStringLiteral("Lost")}})).stored;
        QCOMPARE(decoders.size(), 1);
        const DeviceItem decoder = storedRecord(context(), decoders[0].id.get());
        QCOMPARE(decoder.tag.get(), QStringLiteral("KV-IP694TR 10.0.0.9"));
        // No built-in login is written into new members.
        QCOMPARE(decoder.password.value_or(QString()), QString());
        const Json data = Json::parse(decoder.data.get().toStdString());
        QCOMPARE(data.value("decoderChannel", QString()), ip694::Ip694Allocate::normalizeChannelId(channel));
        QCOMPARE(data.value("macAddress", QString()), QStringLiteral("aa:bb:cc:dd:ee:ff"));

        QCOMPARE(RemoteHubStore::memberIdsOf(storedRecord(context(), id)),
                 (QList<qint64>{rokus[0].id.get(), rokus[1].id.get(), decoders[0].id.get()}));
    }

    void clearPairingLeavesOnlyTheMark()
    {
        const qint64 id = storeRecord(
            context(), hubRecord("-12", "LG", "10.0.0.7", QStringLiteral(R"({"clientKey":"k","tlsCertFp":"ab"})")));
        QVERIFY(waitTask(RemoteHubStore::clearPairingFor(devices(), RemoteHub::of(context()).pool(), {id, 999})));
        QCOMPARE(storedRecord(context(), id).data.get(), QStringLiteral(R"({"pairingForgotten":true})"));
    }

    void provisionSourcesToDecoders()
    {
        const qint64 decoder = storeRecord(context(), hubRecord("-18", "Dec", "10.0.0.9"));
        const qint64 roku = storeRecord(context(), hubRecord("-10", "Roku", "10.0.0.2"));
        kv751::Ip694Source camera;
        camera.id = QStringLiteral("cam");
        camera.label = QStringLiteral("Camera");
        camera.encoderChannel = QStringLiteral("00-11-22-33-44-55-66");
        camera.encoderIp = QStringLiteral("10.0.0.50");
        kv751::Ip694EndpointServices &services = kv751::endpoints(context());
        QCOMPARE(waitTask(RemoteHubStore::provisionIp694SourcesToMembers(
                     services, {storedRecord(context(), decoder), storedRecord(context(), roku)}, {})),
                 0);
        QCOMPARE(waitTask(RemoteHubStore::provisionIp694SourcesToMembers(
                     services, {storedRecord(context(), decoder), storedRecord(context(), roku)}, {camera})),
                 1);
        DeviceItem stored = storedRecord(context(), decoder);
        const QList<kv751::Ip694Source> sources = kv751::Ip694ScenePersistence::sourcesOf(stored);
        QCOMPARE(sources.size(), 1);
        QCOMPARE(sources[0].label, QStringLiteral("Camera"));
        QCOMPARE(storedRecord(context(), roku).data.get(), QString());
    }

    // The member's own stream keeps the password the secret store holds for
    // it when the hub copies its library in; the hub's stream brings its own.
    void copyKeepsTheMembersStreamPasswords()
    {
        kv751::Ip694Source own;
        own.id = QStringLiteral("lobbycam");
        own.label = QStringLiteral("Lobby");
        own.kind = kv751::Ip694SourceKind::stream;
        own.rtspUrl = QStringLiteral("rtsp://admin:s3cret@10.0.0.50/live");
        DeviceItem record = hubRecord("-18", "Dec", "10.0.0.9");
        kv751::Ip694ScenePersistence::setSources(record, {own});
        const qint64 decoder = storeRecord(context(), record);
        const QString ownSecret = kv751::Ip694SourceSecrets::secretName(decoder, own.id);
        QVERIFY(waitTask(context().secrets().writeSecret(ownSecret, "s3cret")));
        kv751::Ip694Source hubs = own;
        hubs.id = QStringLiteral("stagecam");
        hubs.rtspUrl = QStringLiteral("rtsp://ops:hub-pass@10.0.0.51/live");

        QCOMPARE(waitTask(RemoteHubStore::provisionIp694SourcesToMembers(kv751::endpoints(context()),
                                                                          {storedRecord(context(), decoder)}, {hubs})),
                 1);
        DeviceItem stored = storedRecord(context(), decoder);
        QCOMPARE(kv751::Ip694ScenePersistence::sourcesOf(stored).size(), 2);
        QCOMPARE(waitTask(context().secrets().readSecret(ownSecret)).secret, QByteArray("s3cret"));
        QCOMPARE(waitTask(context().secrets().readSecret(kv751::Ip694SourceSecrets::secretName(decoder, hubs.id))).secret,
                 QByteArray("hub-pass"));
    }

    void layoutTemplate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("absent") << QString() << "grid_2x2";
        QTest::newRow("blank") << "  " << "grid_2x2";
        QTest::newRow("unknown") << "nope" << "grid_2x2";
        QTest::newRow("known") << " grid_3x3 " << "grid_3x3";
    }
    void layoutTemplate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        DeviceItem hub = hubRecord("-13", "Hub", QString(), QStringLiteral("{}"));
        Json data = Json::object();
        if (!stored.isNull())
            data["ip694LayoutTemplate"] = stored;
        hub.data = toJsonText(data);
        QCOMPARE(RemoteHubStore::ip694LayoutTemplateOf(hub), read);
    }
};

QTEST_GUILESS_MAIN(TestRemoteHubStore)
#include "tst_remote_hub_store.moc"
