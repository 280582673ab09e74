// The discovery cache in the settings store: what reads as hosts, the 24-host
// limit and its order, expiry after 30 days on a test clock, channel identity
// of IP694 decoders, and writes that queue behind each other.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "support/discovered_hosts.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::discovery;
using kelzo::test::ipsOf;
using test::waitTask;

namespace {

const QString kRoku = QStringLiteral("-10");
const QString kIp694 = QStringLiteral("-18");

// Fields left out stay nullopt, which differs from an empty string: the tests use both to see how
// a missing value and a blank one are treated. The kind is preset to kRoku, so decoder tests must
// overwrite kvId themselves.
RemoteDiscoveredHost host(const QString &ip, std::optional<QString> name = std::nullopt,
                          std::optional<QString> serial = std::nullopt, std::optional<int> port = std::nullopt)
{
    RemoteDiscoveredHost h;
    h.kvId = kRoku;
    h.ip = ip;
    h.name = std::move(name);
    h.serial = std::move(serial);
    h.port = port;
    h.reachable = true;
    return h;
}

} // namespace

class TestRemoteDiscoveryCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // The test clock. Tests pass it to remember() and load() and move it forward by hand, so
    // expiry is checked without waiting.
    QDateTime m_now;

    // Valid only between init() and cleanup(), since the sandbox owns the context behind the
    // reference.
    AppData &settings() { return m_sandbox->context().settings(); }
    // Gives the raw stored text, so a test can check what was written without going through
    // load(). A kind with no entry yields a null string.
    QString stored(const QString &kind) { return settings().getNow(AppDataKeys::remoteDiscoveryCacheKey(kind)).value_or(QString()); }

private Q_SLOTS:
    // QtTest runs this before each test function and again before each data row, so no row sees
    // the cache entries of the one before.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
        // A fixed UTC time makes the written lastSeen text predictable to the millisecond.
        m_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    }
    void cleanup()
    {
        m_sandbox.reset();
    }

    void loadReadsOnlyWellFormedData_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ips");
        // The null string marks the case where nothing is written at all; the test body tells it
        // apart with isNull().
        QTest::newRow("absent") << QString() << QStringList();
        QTest::newRow("not JSON") << "[{" << QStringList();
        QTest::newRow("an object, not an array") << R"({"ip":"10.0.0.1"})" << QStringList();
        QTest::newRow("only an address") << R"([{"ip":"10.0.0.1"}])" << QStringList{"10.0.0.1"};
        // A null name passes as a missing one, unlike the number used as a name further down.
        QTest::newRow("elements that are no objects are skipped")
            << R"([1,"x",{"ip":"10.0.0.2","port":8060,"name":null}])" << QStringList{"10.0.0.2"};
        QTest::newRow("port as text spoils the kind")
            << R"([{"ip":"10.0.0.1"},{"ip":"10.0.0.2","port":"8060"}])" << QStringList();
        QTest::newRow("name as number spoils the kind") << R"([{"ip":"10.0.0.1","name":7}])" << QStringList();
        QTest::newRow("three parts and empty addresses dropped")
            << R"([{"ip":"10.0.0"},{"ip":""},{"port":1},{"ip":"10.0.0.300"},{"ip":"10.0.0.3"}])" << QStringList{"10.0.0.3"};
        // A timestamp that can't be read doesn't count as expired, whether it is odd text or a
        // number.
        QTest::newRow("unreadable lastSeen keeps the host")
            << R"([{"ip":"10.0.0.4","lastSeen":"yesterday"},{"ip":"10.0.0.5","lastSeen":5}])" << QStringList{"10.0.0.4", "10.0.0.5"};
    }
    void loadReadsOnlyWellFormedData()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ips);
        if (!text.isNull())
            waitTask(settings().set(AppDataKeys::remoteDiscoveryCacheKey(kRoku), text));
        const QList<RemoteDiscoveredHost> hosts = waitTask(RemoteDiscoveryCache::load(settings(), kRoku, m_now));
        QCOMPARE(ipsOf(hosts), ips);
        // The JSON rows hold none of these values: load() takes the kind from its argument and
        // marks each host as cached and not yet reachable.
        for (const RemoteDiscoveredHost &h : hosts) {
            QCOMPARE(h.kvId, kRoku);
            QCOMPARE(h.sources, RemoteDiscoverySources(RemoteDiscoverySource::cached));
            QVERIFY(!h.addedTag && !h.reachable);
        }
    }

    void keepsTwentyFourNamedFirstThenBySerialAndAddress()
    {
        QList<RemoteDiscoveredHost> hosts;
        // These 26 unnamed hosts alone exceed the limit, and the named ones are appended after
        // them, so cutting the list before sorting would lose the named ones.
        for (int i = 1; i <= 26; ++i)
            hosts << host(QStringLiteral("10.0.0.%1").arg(i));
        hosts << host(QStringLiteral("10.0.1.9"), QStringLiteral("Den"), QStringLiteral("B"), 8060)
              << host(QStringLiteral("10.0.1.10"), QStringLiteral("Hall"), QStringLiteral("B"))
              << host(QStringLiteral("10.0.1.1"), QStringLiteral("Attic"), QStringLiteral("A"))
              << host(QStringLiteral("10.0.1.2"), QString(), QStringLiteral("0"));
        waitTask(RemoteDiscoveryCache::remember(settings(), kRoku, hosts, {}, m_now));

        // The local variable hides the method of the same name, hence the explicit this-> here and
        // below.
        const Json stored = parseJson(this->stored(kRoku).toUtf8());
        QCOMPARE(stored.size(), size_t(24));
        // Equal serials by address as text: .10 before .9. An empty name counts as none.
        QCOMPARE(stored[0]["ip"].get<std::string>(), "10.0.1.1");
        QCOMPARE(stored[1]["ip"].get<std::string>(), "10.0.1.10");
        QCOMPARE(stored[2]["ip"].get<std::string>(), "10.0.1.9");
        QCOMPARE(stored[3]["ip"].get<std::string>(), "10.0.0.1");
        QCOMPARE(stored[4]["ip"].get<std::string>(), "10.0.0.10");
        // No serial sorts as the empty one, before "0": the host with serial "0" is not kept.
        QCOMPARE(stored[23]["ip"].get<std::string>(), "10.0.0.4");
        QVERIFY(!this->stored(kRoku).contains(QStringLiteral("10.0.1.2")));
        // Compares the exact text, so field order and time format are fixed too. Kind and
        // reachability are not part of the entry.
        QCOMPARE(toJsonText(stored[2]),
                 QStringLiteral(R"({"ip":"10.0.1.9","port":8060,"name":"Den","serial":"B","lastSeen":"2026-03-01T12:00:00.000Z"})"));
    }

    void everyWriteStampsTheKindWhichExpiresAfterThirtyDays()
    {
        waitTask(RemoteDiscoveryCache::remember(settings(), kRoku, {host("10.0.0.1")}, {}, m_now));
        m_now = m_now.addDays(20);
        waitTask(RemoteDiscoveryCache::remember(settings(), kRoku, {host("10.0.0.2")}, {}, m_now));
        // The older entry was stamped again by the second write.
        m_now = m_now.addDays(30);
        // At day 50 the first host would be 50 days old by its own write, but the stamp of day 20
        // makes it exactly 30, which still counts. One second more drops both. The extra
        // parentheses keep the comma in the braces from splitting the macro arguments.
        QCOMPARE(ipsOf(waitTask(RemoteDiscoveryCache::load(settings(), kRoku, m_now))), (QStringList{"10.0.0.1", "10.0.0.2"}));
        m_now = m_now.addSecs(1);
        QCOMPARE(ipsOf(waitTask(RemoteDiscoveryCache::load(settings(), kRoku, m_now))), QStringList());
        // Another kind is not touched.
        QCOMPARE(stored(kIp694), QString());
    }

    void dropsAddressesAndKeepsKnownFields()
    {
        waitTask(RemoteDiscoveryCache::remember(settings(), kRoku,
                                                {host("10.0.0.1", QStringLiteral("Den"), QStringLiteral("S1"), 8060),
                                                 host("10.0.0.2"), host("10.0.0.3")},
                                                {}, m_now));
        // A refresh without fields keeps the stored ones.
        waitTask(RemoteDiscoveryCache::remember(settings(), kRoku, {host("10.0.0.1")}, {"10.0.0.2"}, m_now));
        m_now = m_now.addDays(1);
        // With no hosts to add, this write still stamps what remains, which the lastSeen check
        // below relies on.
        waitTask(RemoteDiscoveryCache::remember(settings(), kRoku, {}, {"10.0.0.3"}, m_now));
        const QList<RemoteDiscoveredHost> hosts = waitTask(RemoteDiscoveryCache::load(settings(), kRoku, m_now));
        QCOMPARE(hosts.size(), 1);
        QCOMPARE(hosts[0].name, QStringLiteral("Den"));
        QCOMPARE(hosts[0].serial, QStringLiteral("S1"));
        QCOMPARE(hosts[0].port, 8060);
        QCOMPARE(hosts[0].lastSeen, m_now);
        QCOMPARE(hosts[0].subtitle(), QStringLiteral("10.0.0.1:8060 \u00b7 S1 \u00b7 recent"));
    }

    void decoderChannelsKeepOneIdentity()
    {
        // Six bytes without separators here, eight with dashes and capitals in the second host:
        // both lead to one channel key, in lower case and padded with 00-00.
        RemoteDiscoveredHost first = host("10.0.0.7", QStringLiteral("Lobby"), QStringLiteral("aabbccddeeff"));
        first.kvId = kIp694;
        first.model = QStringLiteral("E2");
        RemoteDiscoveredHost second = host("10.0.0.8", std::nullopt, QStringLiteral("AA-BB-CC-DD-EE-FF-00-00"), 13003);
        second.kvId = kIp694;
        RemoteDiscoveredHost bare = host("10.0.0.9");
        bare.kvId = kIp694;
        QCOMPARE(RemoteDiscoveryCache::mergeKey(kIp694, first), QStringLiteral("ch:aa-bb-cc-dd-ee-ff-00-00"));
        QCOMPARE(RemoteDiscoveryCache::mergeKey(kIp694, bare), QStringLiteral("ip:10.0.0.9"));
        // The kind passed in decides, not the host's own kvId: as kRoku the same host is keyed by
        // address despite its serial.
        QCOMPARE(RemoteDiscoveryCache::mergeKey(kRoku, first), QStringLiteral("ip:10.0.0.7"));

        waitTask(RemoteDiscoveryCache::remember(settings(), kIp694, {first, second, bare}, {}, m_now));
        const QList<RemoteDiscoveredHost> hosts = waitTask(RemoteDiscoveryCache::load(settings(), kIp694, m_now));
        // The first two hosts merge into one. The later one supplies address, serial spelling and
        // port, while name and model, which it lacks, survive from the earlier one.
        QCOMPARE(hosts.size(), 2);
        QCOMPARE(hosts[0].ip, QStringLiteral("10.0.0.8"));
        QCOMPARE(hosts[0].name, QStringLiteral("Lobby"));
        QCOMPARE(hosts[0].model, QStringLiteral("E2"));
        QCOMPARE(hosts[0].serial, QStringLiteral("AA-BB-CC-DD-EE-FF-00-00"));
        QCOMPARE(hosts[0].port, 13003);
        QCOMPARE(hosts[1].ip, QStringLiteral("10.0.0.9"));
    }

    void writesStartedTogetherBothArrive()
    {
        // QCoro tasks start running when called, so all three writes are under way before the
        // first wait. If two writes to one kind both read the old list, the later would erase the
        // other's host.
        QCoro::Task<void> a = RemoteDiscoveryCache::remember(settings(), kRoku, {host("10.0.0.1")});
        QCoro::Task<void> b = RemoteDiscoveryCache::remember(settings(), kRoku, {host("10.0.0.2")});
        QCoro::Task<void> c = RemoteDiscoveryCache::remember(settings(), kIp694, {host("10.0.0.3")});
        waitTask(std::move(a));
        waitTask(std::move(b));
        waitTask(std::move(c));
        QCOMPARE(ipsOf(waitTask(RemoteDiscoveryCache::load(settings(), kRoku, m_now))), (QStringList{"10.0.0.1", "10.0.0.2"}));
        QCOMPARE(ipsOf(waitTask(RemoteDiscoveryCache::load(settings(), kIp694, m_now))), QStringList{"10.0.0.3"});
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRemoteDiscoveryCache)
#include "tst_remote_discovery_cache.moc"
