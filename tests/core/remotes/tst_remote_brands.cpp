/*
 * Checks the registry of remote kinds and the lookups that read from it: the hub store, key
 * support, member reachability and brand discovery. A kvId string is the key throughout: a test
 * hands it to a lookup and compares the answer with a literal or with the kind's descriptor. Three
 * of the tests are table-driven: a slot whose name ends in _data fills rows, and Qt Test runs the
 * slot of the same name once per row, where QFETCH reads the columns. The tests share no state, so
 * their order does not matter.
 */
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/hub/remote_member_reachability.h"
#include "core/remotes/remote_brand.h"
#include "core/remotes/remote_key_support.h"
#include "core/remotes/remote_page_arguments.h"
#include "core/data/remote_pair_store.h"

#include <QSet>
#include <QtTest>

using namespace kelzo;

namespace {

// The address comes from the range reserved for documentation, so it stands for no real device.
DeviceItem recordOf(const QString &kvId)
{
    DeviceItem item = placeholderRemoteItem(QStringLiteral("Set"), kvId);
    item.ipaddr = QStringLiteral("192.0.2.10");
    return item;
}

} // namespace

class TestRemoteBrands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The brands register from their folders; the menus list them in one order.
    void everyBrandRegistersItsKinds()
    {
        // The lists are compared element by element, so order counts as well as content: "-21" is
        // expected between "-12" and "-14", which is not numeric order. A newly registered kind
        // has to be added here at its menu position.
        const QStringList expected{QStringLiteral("-10"), QStringLiteral("-11"), QStringLiteral("-12"),
                                   QStringLiteral("-21"), QStringLiteral("-14"), QStringLiteral("-16"),
                                   QStringLiteral("-17"), QStringLiteral("-18"), QStringLiteral("-19"),
                                   QStringLiteral("-20")};
        QCOMPARE(remoteKindIds(), expected);
        // Ids outside the registry, the empty one included, must give a result that tests as
        // false, because callers use it to tell a remote from other devices.
        QVERIFY(!remoteKindOf(QStringLiteral("-13")));
        QVERIFY(!remoteKindOf(QStringLiteral("-2")));
        QVERIFY(!remoteKindOf(QString()));
    }

    // Each remote kind is also a device kind a hub can hold, with a controller and a page.
    void everyKindIsComplete_data()
    {
        QTest::addColumn<QString>("kvId");
        // The rows come from the registry itself, so a newly registered kind is checked without a
        // change here.
        for (const RemoteKindDescriptor *kind : remoteKinds())
            QTest::newRow(qPrintable(kind->kvId)) << kind->kvId;
    }
    void everyKindIsComplete()
    {
        QFETCH(QString, kvId);
        const RemoteKindDescriptor *kind = remoteKindOf(kvId);
        // QVERIFY leaves the function on failure, so the checks below do not dereference a null
        // descriptor.
        QVERIFY(kind);
        QVERIFY(kind->controller);
        QVERIFY(!kind->pageTitle.isEmpty());
        QVERIFY(!kind->hub.route.isEmpty());
        QVERIFY(!kind->hub.brandLabel.isEmpty());
        QVERIFY(!kind->hub.pickerLabel.isEmpty());
        QVERIFY(!kind->hub.probePorts.isEmpty());
        QVERIFY(kind->addPage.accent != 0);
        QVERIFY(kindOffers(kvId, FamilyOffer::hubMember));
        // The hub store answers through its own function, so this catches a disagreement between
        // it and the registry.
        QVERIFY(hub::RemoteHubStore::isRemoteKvId(kvId));
        // A kind that is found on the LAN is probed or swept by its own means.
        if (kind->discovery.find)
            QVERIFY(kind->discovery.probe || kind->discovery.sweep != nullptr);
    }

    // What the hub, the pairing rules, discovery and the add page read from the descriptors.
    void theTablesReadTheDescriptors_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("pairs");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("firstPort");
        QTest::addColumn<QString>("findLabel");
        QTest::addColumn<bool>("wakeOnLan");
        // The key count is taken from the full key list, so this row keeps holding when a key is
        // added that Roku supports too.
        QTest::newRow("Roku") << "-10" << "Roku" << "MainPageRemoteRoku" << false << int(allRemoteKeys().size())
                              << 8060 << "Rokus" << false;
        QTest::newRow("Vizio") << "-21" << "Vizio" << "MainPageRemoteVizio" << true << 13 << 7345 << "Vizio TVs"
                               << true;
        QTest::newRow("Apple TV") << "-17" << "Apple TV" << "MainPageRemoteAppleTv" << true << 12 << 49152
                                  << "Apple TVs" << false;
        QTest::newRow("KV-IP694TR") << "-18" << "KV-IP694TR" << "MainPageKV751" << false << 0 << 80
                                    << "KV-IP694TR units" << false;
        QTest::newRow("VLM-581") << "-20" << "VLM-581 QT4NDI" << "MainPageRemoteVlm581" << false << 0 << 80
                                 << "devices" << false;
        // The fallbacks for an id that is no remote kind: a generic brand and find label, no
        // route, no keys, and -1 for an empty port list.
        QTest::newRow("not a remote") << "-13" << "Remote" << "" << false << 0 << -1 << "devices" << false;
    }
    void theTablesReadTheDescriptors()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, brand);
        QFETCH(QString, route);
        QFETCH(bool, pairs);
        QFETCH(int, keys);
        QFETCH(int, firstPort);
        QFETCH(QString, findLabel);
        QFETCH(bool, wakeOnLan);
        const DeviceItem record = recordOf(kvId);
        QCOMPARE(hub::RemoteHubStore::brandLabelForKvId(kvId), brand);
        // A missing route becomes an empty string here, which is what the "not a remote" row
        // expects.
        QCOMPARE(hub::RemoteHubStore::mainActivityForRemote(record).value_or(QString()), route);
        QCOMPARE(hub::RemoteHubStore::requiresPairing(record), pairs);
        QCOMPARE(int(RemoteKeySupport::keysForKvId(kvId).size()), keys);
        const QList<quint16> ports = hub::RemoteMemberReachability::portsFor(kvId);
        // The first port alone is compared. -1 marks an empty list and cannot clash with a quint16
        // port.
        QCOMPARE(ports.isEmpty() ? -1 : int(ports.first()), firstPort);
        QCOMPARE(discovery::RemoteBrandDiscovery::brandLabel(kvId), findLabel);
        QCOMPARE(discovery::RemoteBrandDiscovery::supportsWakeOnLan(kvId), wakeOnLan);
    }

    // The Apple TV's Companion port, kept in the record, is probed first.
    void aStoredPortIsProbedFirst()
    {
        DeviceItem record = recordOf(QStringLiteral("-17"));
        RemotePairStore::writeAppleTvPort(record, 49160);
        const QList<quint16> ports = hub::RemoteMemberReachability::probePortsOf(record);
        // The stored port goes in front of the kind's own ports, which keep their order. The outer
        // parentheses stop the macro from splitting the braced list at its commas.
        QCOMPARE(ports, (QList<quint16>{49160, 49152, 49153, 49154}));
        const RemoteKindDescriptor *kind = remoteKindOf(QStringLiteral("-17"));
        QVERIFY(kind->keepStoredPort);
        // Passing no value clears the stored port: the list shrinks from four ports to the three
        // defaults.
        kind->keepStoredPort(record, std::nullopt);
        QCOMPARE(hub::RemoteMemberReachability::probePortsOf(record), (QList<quint16>{49152, 49153, 49154}));
    }

    void controlPortsFollowTheRules_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("replyPort");
        QTest::addColumn<int>("port");
        // A reply port of 0 counts as not given, so the kind's default 8060 is used; in the next
        // row 8061 replaces it.
        QTest::newRow("reply or default, none") << "-10" << 0 << 8060;
        QTest::newRow("reply or default, given") << "-10" << 8061 << 8061;
        // This kind ignores the port in the reply: 1900 comes in and 3001 is still the answer.
        QTest::newRow("default") << "-12" << 1900 << 3001;
        QTest::newRow("reply") << "-18" << 1234 << 1234;
    }
    void controlPortsFollowTheRules()
    {
        QFETCH(QString, kvId);
        QFETCH(int, replyPort);
        QFETCH(int, port);
        // No row expects -1, so a kind that yields no control port fails the comparison.
        QCOMPARE(discovery::RemoteBrandDiscovery::controlPort(kvId, replyPort).value_or(-1), port);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestRemoteBrands)
#include "tst_remote_brands.moc"
