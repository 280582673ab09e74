// Which local address talks to the endpoints: card ranking and skipping, the
// subnet prefixes, the stored choice and what each operation binds; and the
// configuration steps that refuse to run without one.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_post_allocate.h"
#include "core/devices/ip694/ip694_reclaim.h"
#include "core/devices/ip694/local_ipv4.h"
#include "platform/services.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::ip694;

namespace {

// The cards as the system lists them, in its order.
class FakeNetwork : public NetworkInfo
{
public:
    // Pairs of interface name and address text. One name may appear several times, as a card with
    // two addresses does, and the position in the list matters because equal ranks are settled by
    // it.
    QList<QPair<QString, QString>> cards;

    // Builds the answer afresh from cards on every call, so a test can change cards after handing
    // this object to a LocalIpv4 or a client and the next query sees the new set.
    QList<InterfaceAddress> ipv4Addresses() const override
    {
        QList<InterfaceAddress> out;
        for (const auto &[name, ip] : cards) {
            InterfaceAddress a;
            a.interfaceName = name;
            a.address = QHostAddress(ip);
            out << a;
        }
        return out;
    }
    // Wi-Fi and gateway lookups answer with nothing, which leaves the names and addresses in cards
    // as the only network facts this fake supplies.
    std::optional<InterfaceAddress> wifiAddress() const override { return std::nullopt; }
    QHostAddress gateway() const override { return {}; }
};

// Flattens each card to "name=ip", so one list comparison checks order, name and address together.
QStringList names(const QList<LocalIpv4Nic> &nics)
{
    QStringList out;
    for (const auto &n : nics)
        out << n.name + QLatin1Char('=') + n.ip;
    return out;
}

} // namespace

// The tests share m_net: each fills cards with the machine it needs and passes a pointer to
// LocalIpv4, Ip694UdpClient or DiscoveryBindPreference. Those objects must not outlive it, and
// each test builds them as locals.
class TestIp694InterfaceChoice : public QObject
{
    Q_OBJECT

    FakeNetwork m_net;

private Q_SLOTS:
    // QtTest calls this before each test function and each data row. Tests that expect a machine
    // without cards rely on it, because they query m_net before adding anything.
    void init() { m_net.cards.clear(); }

    void ranksAndSkips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rank"); // -1: skipped
        QTest::newRow("wlp2s0") << "wlp2s0" << 0;
        QTest::newRow("wlan0") << "wlan0" << 0;
        // The upper-case text shows that names are matched without regard to case.
        QTest::newRow("Wi-Fi") << "WI-FI 2" << 0;
        QTest::newRow("enp3s0") << "enp3s0" << 1;
        QTest::newRow("eno1") << "eno1" << 1;
        QTest::newRow("eth0") << "eth0" << 1;
        QTest::newRow("en5") << "en5" << 1;
        // Rank 2 is the last choice but still a usable card, unlike the rows below with -1, which
        // are never offered.
        QTest::newRow("vmnet8") << "vmnet8" << 2;
        QTest::newRow("bridge100") << "bridge100" << 2;
        QTest::newRow("veth1") << "veth1" << -1;
        QTest::newRow("docker0") << "docker0" << -1;
        QTest::newRow("tun0") << "tun0" << -1;
        QTest::newRow("utun2") << "utun2" << -1;
        QTest::newRow("virbr0") << "virbr0" << -1;
        QTest::newRow("br-1a2b") << "br-1a2b" << -1;
        QTest::newRow("wg0") << "wg0" << -1;
        QTest::newRow("lxdbr0") << "lxdbr0" << -1;
        QTest::newRow("lo") << "lo" << -1;
        // "wlo1" contains "lo", so the loopback check may not be a plain substring search; the
        // name has to come out as Wi-Fi with rank 0.
        QTest::newRow("wlo1 is no loopback") << "wlo1" << 0;
    }
    void ranksAndSkips()
    {
        QFETCH(QString, name);
        QFETCH(int, rank);
        // One column drives both checks: a negative rank means the name must be skipped. The rank
        // itself is compared just for names that are kept, so its value for a skipped name is left
        // open.
        QCOMPARE(LocalIpv4::isSkippedInterface(name), rank < 0);
        if (rank >= 0)
            QCOMPARE(LocalIpv4::physicalNetworkInterfaceRank(name), rank);
    }

    void listsPhysicalCardsInOrder()
    {
        m_net.cards = {{"virbr0", "192.168.122.1"}, {"docker0", "172.17.0.1"}, {"enp3s0", "192.168.0.10"},
                       {"tun0", "10.8.0.2"},        {"veth1", "172.17.0.5"},   {"eth0", "192.168.0.9"},
                       {"wlp2s0", "192.168.1.30"},  {"lo", "127.0.0.1"},       {"eth0", "169.254.3.4"},
                       {"enp3s0", "192.168.1.30"}};
        const LocalIpv4 cards(&m_net);
        // Wi-Fi first; then by address text (".10" before ".9"); an address once.
        QCOMPARE(names(cards.listLocalIpv4Nics()),
                 (QStringList{"wlp2s0=192.168.1.30", "eth0=169.254.3.4", "enp3s0=192.168.0.10", "eth0=192.168.0.9"}));
        QVERIFY(cards.isLocalIpv4Present(QStringLiteral(" 192.168.0.9 ")));
        // docker0 does hold this address, but a skipped interface counts as absent. A stored
        // choice pointing at such an address would therefore be treated as gone.
        QVERIFY(!cards.isLocalIpv4Present(QStringLiteral("172.17.0.1")));
        QVERIFY(!cards.isLocalIpv4Present(QString()));
        // On a prefix: best rank, ties in the system's order.
        QCOMPARE(cards.localIpv4OnPrefix(QStringLiteral("192.168.0.")), QStringLiteral("192.168.0.10"));
        QCOMPARE(cards.localIpv4OnPrefix(QStringLiteral("192.168.1.")), QStringLiteral("192.168.1.30"));
        QCOMPARE(cards.localIpv4OnPrefix(QStringLiteral("169.254.")), QStringLiteral("169.254.3.4"));
        // An empty prefix gives no card. As a plain text prefix it would match every address and
        // pick an arbitrary one.
        QCOMPARE(cards.localIpv4OnPrefix(QString()), std::nullopt);
        QCOMPARE(cards.localIpv4OnPrefix(QStringLiteral("172.17.0.")), std::nullopt);
        QCOMPARE(cards.interfaceNameOf(QStringLiteral("192.168.0.9")), QStringLiteral("eth0"));
    }

    void prefixes_data()
    {
        QTest::addColumn<QString>("host");
        // The helpers return an optional; "-" stands for an empty one, so a text column can
        // express both outcomes.
        QTest::addColumn<QString>("slash24"); // "-": none
        QTest::addColumn<QString>("remote");
        QTest::newRow("plain") << "10.1.2.3" << "10.1.2." << "10.1.2.";
        QTest::newRow("spaces") << " 192.168.5.20 " << "192.168.5." << "192.168.5.";
        QTest::newRow("link-local") << "169.254.20.7" << "169.254.20." << "169.254.";
        QTest::newRow("octet 256") << "192.168.0.256" << "-" << "-";
        QTest::newRow("three parts") << "10.0.0" << "-" << "-";
        QTest::newRow("letters") << "a.b.c.d" << "-" << "-";
        QTest::newRow("empty") << "" << "-" << "-";
    }
    void prefixes()
    {
        QFETCH(QString, host);
        QFETCH(QString, slash24);
        QFETCH(QString, remote);
        QCOMPARE(LocalIpv4::ipv4Slash24Prefix(host).value_or(QStringLiteral("-")), slash24);
        QCOMPARE(LocalIpv4::bindPrefixForRemoteHost(host).value_or(QStringLiteral("-")), remote);
    }

    void factoryPrefixAndClientBinding()
    {
        // Created while the card list is still empty and kept throughout: it asks m_net again on
        // each call, so the answers below change as cards are added.
        const LocalIpv4 cards(&m_net);
        // Without any card the prefix falls back to 192.168.0. instead of being empty.
        QCOMPARE(cards.resolveIp694ScanBindPrefix(), QStringLiteral("192.168.0."));
        m_net.cards = {{"eth0", "169.254.9.9"}};
        QCOMPARE(cards.resolveIp694ScanBindPrefix(), QStringLiteral("169.254."));
        m_net.cards << qMakePair(QStringLiteral("wlan0"), QStringLiteral("192.168.0.5"));
        // With both kinds of card present, 192.168.0. is preferred to the link-local prefix.
        QCOMPARE(cards.resolveIp694ScanBindPrefix(), QStringLiteral("192.168.0."));

        m_net.cards << qMakePair(QStringLiteral("eth1"), QStringLiteral("10.20.30.40"));
        // The surrounding spaces are trimmed before the lookup. As eth1 holds the address it
        // becomes the bind address, and its own first three octets become the factory prefix.
        const Ip694ClientBind chosen = cards.resolveIp694ClientBind(QStringLiteral(" 10.20.30.40 "));
        QCOMPARE(chosen.bindLocalIp, QStringLiteral("10.20.30.40"));
        QCOMPARE(chosen.factorySubnetPrefix, QStringLiteral("10.20.30."));
        const Ip694ClientBind gone = cards.resolveIp694ClientBind(QStringLiteral("10.99.0.1"));
        QCOMPARE(gone.bindLocalIp, std::nullopt);
        QCOMPARE(gone.factorySubnetPrefix, QStringLiteral("192.168.0."));

        // For one unit: a card on its subnet beats the preferred card.
        QCOMPARE(cards.resolveIp694BindLocalIp(QStringLiteral("10.20.30.40"), QStringLiteral("192.168.0.200")),
                 QStringLiteral("192.168.0.5"));
        QCOMPARE(cards.resolveIp694BindLocalIp(QStringLiteral("10.20.30.40"), QStringLiteral("172.16.0.9")),
                 QStringLiteral("10.20.30.40"));
        // With neither a preferred address nor a card on 172.16.0., the automatic choice applies
        // and gives wlan0's address.
        QCOMPARE(cards.resolveIp694BindLocalIp(std::nullopt, QStringLiteral("172.16.0.9")), QStringLiteral("192.168.0.5"));
    }

    void operationAddress()
    {
        m_net.cards = {{"eth0", "192.168.0.5"}, {"eth1", "10.20.30.40"}, {"eth2", "10.20.31.7"}};
        const Ip694UdpClient chosen(QStringLiteral("10.20.30.40"), QStringLiteral("10.20.30."), &m_net);
        QCOMPARE(chosen.resolveBindAddress(), QStringLiteral("10.20.30.40"));
        QCOMPARE(chosen.resolveBindAddress(QStringLiteral("10.20.30.99")), QStringLiteral("10.20.30.40"));
        // A unit on another card's subnet is reached through that card.
        QCOMPARE(chosen.resolveBindAddress(QStringLiteral("10.20.31.2")), QStringLiteral("10.20.31.7"));
        // No card is on 172.16.0., so the chosen address is used although it lies on a different
        // subnet.
        QCOMPARE(chosen.resolveBindAddress(QStringLiteral("172.16.0.9")), QStringLiteral("10.20.30.40"));

        // The constructor accepts an address that no card holds. The check comes when the bind
        // address is resolved, where the factory prefix 192.168.0. then leads to eth0.
        const Ip694UdpClient stale(QStringLiteral("10.99.0.1"), QStringLiteral("192.168.0."), &m_net);
        test::LogCapture log;
        QCOMPARE(stale.resolveBindAddress(), QStringLiteral("192.168.0.5"));
        QVERIFY(log.contains(QStringLiteral("Ip694UdpClient: stale bind 10.99.0.1 — resolving Auto")));

        // Without a network source there are no cards to look up, so the result is empty even for
        // a valid unit address.
        const Ip694UdpClient none(std::nullopt, QStringLiteral("192.168.0."), nullptr);
        QCOMPARE(none.resolveBindAddress(QStringLiteral("192.168.0.200")), std::nullopt);
    }

    void storedChoice()
    {
        test::Sandbox sandbox;
        test::waitTask(sandbox.context().devices().initDatabase());
        AppData &settings = sandbox.context().settings();
        // wlan0 has the better rank, yet the stored eth0 address has to win. The automatic case
        // further down also keeps the 192.168.0. prefix despite wlan0.
        m_net.cards = {{"eth0", "192.168.0.5"}, {"wlan0", "10.1.1.4"}};
        const DiscoveryBindPreference preference(settings, &m_net);
        const QString key = QStringLiteral("discovery_bind_local_ip");

        QCOMPARE(test::waitTask(preference.load()), std::nullopt);
        // The address is trimmed before it is stored, so the raw setting read next has no spaces.
        test::waitTask(preference.save(QStringLiteral(" 192.168.0.5 ")));
        QCOMPARE(settings.getNow(key), QStringLiteral("192.168.0.5"));
        QCOMPARE(test::waitTask(preference.load()), QStringLiteral("192.168.0.5"));
        const Ip694UdpClient client = test::waitTask(preference.createIp694Client());
        QCOMPARE(client.bindLocalIp(), QStringLiteral("192.168.0.5"));
        QCOMPARE(client.factorySubnetPrefix(), QStringLiteral("192.168.0."));

        // "Auto" in any case is automatic and stays stored.
        settings.setNow(key, QStringLiteral("AuTo"));
        QCOMPARE(test::waitTask(preference.load()), std::nullopt);
        QCOMPARE(settings.getNow(key), QStringLiteral("AuTo"));

        // A card that is gone: automatic again, the setting cleared, one line.
        settings.setNow(key, QStringLiteral("10.77.0.1"));
        // Installed just before the load that meets the stale address, so the count of exactly one
        // line covers that load alone.
        test::LogCapture log;
        QCOMPARE(test::waitTask(preference.load()), std::nullopt);
        QCOMPARE(settings.getNow(key), QString());
        QCOMPARE(log.lines().filter(QStringLiteral("DiscoveryBindPreference: stale bind 10.77.0.1 — using Auto")).size(), 1);
        const Ip694UdpClient automatic = test::waitTask(preference.createIp694Client());
        QCOMPARE(automatic.bindLocalIp(), std::nullopt);
        QCOMPARE(automatic.factorySubnetPrefix(), QStringLiteral("192.168.0."));

        test::waitTask(preference.save(std::nullopt));
        QCOMPARE(settings.getNow(key), QString());
    }

    // Pointing units at an address that is not this computer's helps nobody:
    // without a card on their subnet nothing is sent and the user learns why.
    void refusedWithoutInputsOrCard()
    {
        // This client has a network source but init left it without cards, which differs from a
        // client with a null source.
        const Ip694UdpClient noCard(std::nullopt, QStringLiteral("192.168.0."), &m_net);
        QCOMPARE(Ip694PostAllocate::resolveControlIp(noCard), std::nullopt);
        // The refusal arrives in the result's error, not as an exception. The text has to name
        // both subnets on which a card would have helped.
        const Ip694PostAllocateResult refused =
            test::waitTask(Ip694PostAllocate::run(QStringLiteral("aabbccddeeff"), QStringLiteral("192.168.0.201"), noCard));
        QCOMPARE(refused.controlIp, QString());
        QCOMPARE(refused.acks, 0);
        QVERIFY(refused.error && refused.error->contains(QStringLiteral("192.168.0.x"))
                && refused.error->contains(QStringLiteral("169.254.x.x")));

        // A blank channel counts as missing. The client still has no card, so getting this message
        // shows that the inputs are checked before the card is looked for.
        const auto missing = test::waitTask(Ip694PostAllocate::run(QStringLiteral(" "), QStringLiteral("10.0.0.2"), noCard));
        QCOMPARE(missing.error, QStringLiteral("channelId and decoderIp required"));
        const auto reclaim = test::waitTask(Ip694Reclaim::run(QStringLiteral("aabbccddeeff"), std::nullopt,
                                                              QStringLiteral("10.0.0.2"), QStringLiteral(" "), noCard));
        QCOMPARE(reclaim.error, QStringLiteral("channelId, sessionIp, and targetIp required"));
        QCOMPARE(reclaim.targetIp, QString());

        m_net.cards = {{"eth0", "169.254.4.4"}};
        QCOMPARE(Ip694PostAllocate::resolveControlIp(noCard), QStringLiteral("169.254.4.4"));
        const Ip694UdpClient chosen(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0."), &m_net);
        QCOMPARE(Ip694PostAllocate::resolveControlIp(chosen), QStringLiteral("10.0.0.1"));
    }
};

QTEST_GUILESS_MAIN(TestIp694InterfaceChoice)
#include "tst_ip694_interface_choice.moc"
