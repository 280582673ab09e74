// LAN discovery on the wire, inside this test's own network namespace (never
// onto a real network): scripted TVs and streamers and a real UPnP device
// (gupnp-tools' network light) on a bridge, the program's searches sent from
// the card the user chose, each kind's sweep merged, sorted and cached, and
// a reply that points at another host ignored. tshark checks the searches.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "core/remotes/hub/hub_records.h"
#include "platform/linux_services.h"
#include "platform/mdns_browser.h"
#include "support/discovered_hosts.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>
#include <unistd.h>

using namespace kelzo;
using namespace kelzo::discovery;
using namespace kelzo::test;

namespace {

// The card and its address appear again as literal text in the setup steps and in the tshark
// filters, so a change here has to be made there as well.
const QString kCard = QStringLiteral("klan0");
const QString kLocal = QStringLiteral("192.168.0.10");

// A child in a process group of its own, so that stopping it also stops what
// it started (xvfb-run's X server and the light).
void startGroup(QProcess &process, const QString &program, const QStringList &args)
{
    // The modifier runs in the child between fork and exec, where only async-signal-safe calls are
    // allowed. With setpgid(0, 0) the child leads a new group whose id equals its own process id.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, args);
}

// Stops a child in steps of growing force: its input is closed, then comes SIGTERM, then SIGKILL.
// With the waits of 3, 3 and 2 seconds a stubborn child holds up the cleanup for about 8 seconds
// at most.
void stopGroup(QProcess &process)
{
    // A process that was never started is also NotRunning, so the cleanup may call this after a
    // setup that stopped half way.
    if (process.state() == QProcess::NotRunning)
        return;
    // Closing the input lets a child that reads until end of file leave by itself, before any
    // signal is sent.
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) {
        ::kill(-pid_t(process.processId()), SIGTERM);
        // A negative id addresses the whole process group and not a single process. The last wait
        // lets QProcess collect the exit state of the killed child.
        if (!process.waitForFinished(3000))
            ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(2000);
    }
}

} // namespace

// The slots run in the order they are declared, and the later ones depend on it: they share one
// cache and one capture, the packet counts cover the sweeps made before them, and the last slot
// takes the routes away. A new sweep also changes the expected counts.
class TestRemoteDiscoveryNetnsPeer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Two namespaces keep the peers apart: the scripted ones share the first, and the light has
    // the second with an address of its own.
    QString m_peerNs;
    QString m_lightNs;
    // Set as soon as the first namespace exists, so that the cleanup removes namespaces only if
    // this run created one.
    bool m_made = false;
    QProcess m_responders;
    QProcess m_unit;
    QProcess m_light;
    QProcess m_adverts;
    // Both are held by pointer because they are created late in the setup and must be gone at a
    // chosen moment of the cleanup, not when the test object ends.
    std::unique_ptr<PacketCapture> m_capture;
    std::unique_ptr<Sandbox> m_sandbox;
    // Finders and the bind preference get a pointer to this object, so it has to outlive them; as
    // a member it does.
    LinuxNetworkInfo m_network;

    AppContext &context() { return m_sandbox->context(); }
    // Each caller gets a new finder, so what one test leaves for the next lies in the settings and
    // the device list of the sandbox. No mDNS browser is passed; the Apple TV test builds its own
    // finder for that.
    std::unique_ptr<RemoteBrandDiscovery> discovery()
    {
        return std::make_unique<RemoteBrandDiscovery>(context().devices(), context().settings(), &m_network);
    }
    // Reads the stored cache and not a finder's result, which lets a test tell a host that was
    // merely listed from one that was remembered.
    QList<RemoteDiscoveredHost> cached(const QString &kind)
    {
        return waitTask(RemoteDiscoveryCache::load(context().settings(), kind));
    }
    // Plants a host as if an earlier sweep had found it, with no port and no reachability, so
    // whatever else a result shows comes from the sweep under test.
    void precache(const QString &kind, const QString &ip, const QString &name)
    {
        RemoteDiscoveredHost host;
        host.kvId = kind;
        host.ip = ip;
        host.name = name;
        waitTask(RemoteDiscoveryCache::remember(context().settings(), kind, {host}));
    }

    // The same interpreter is used for the zeroconf check and for the peers, so a module found by
    // the check is there for the advertiser too. The result is empty when no python3 is found.
    static QString python()
    {
        return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStandardPaths::findExecutable(QStringLiteral("python3"));
    }

private Q_SLOTS:
    // Both skips come before anything is changed. A skip here leaves out all the tests, but
    // cleanupTestCase still runs and must cope with members that were never set up.
    void initTestCase()
    {
        for (const char *tool : {"ip", "tshark", "xvfb-run", "gupnp-network-light"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("needs %1 (packages iproute2, tshark, xvfb, gupnp-tools)").arg(QLatin1String(tool))));
        // The steps below change addresses and routes in the namespace the test runs in. Without
        // this guard they would be applied to the machine's real network.
        if (!inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The process id keeps the namespace names of two runs on one machine apart.
        const QString tag = QString::number(QCoreApplication::applicationPid());
        m_peerNs = QStringLiteral("kzdp_") + tag;
        m_lightNs = QStringLiteral("kzdl_") + tag;
        QCOMPARE(runTool(QStringLiteral("ip"), {"netns", "add", m_peerNs}).code, 0);
        // The flag is set between the two commands, so if the second namespace cannot be created
        // the first is still removed.
        m_made = true;
        QCOMPARE(runTool(QStringLiteral("ip"), {"netns", "add", m_lightNs}).code, 0);
        // Each entry is one ip command that is split at its blanks later, so no argument may
        // contain a blank. The order matters: a link has to exist before it can be moved into a
        // namespace or joined to the bridge, and it has to be up before a route can use it.
        QStringList steps = {
            // Our card: a bridge with the peers' links in it.
            "link add klan0 type bridge", "link set klan0 type bridge mcast_snooping 0",
            "addr add 192.168.0.10/24 dev klan0", "link set klan0 up", "route add default dev klan0",
            // A second card that the system would send SSDP through: only the
            // user's choice makes the searches leave through klan0.
            "link add kdx0 type veth peer name kdx1", "addr add 10.99.0.1/24 dev kdx0", "link set kdx1 up",
            "link set kdx0 up", "route add 239.255.255.250/32 dev kdx0",
            "link add kdp0 type veth peer name kdp1", "link set kdp1 netns " + m_peerNs, "link set kdp0 master klan0",
            "link set kdp0 up", "link add kdl0 type veth peer name kdl1", "link set kdl1 netns " + m_lightNs,
            "link set kdl0 master klan0", "link set kdl0 up",
            "-n " + m_lightNs + " addr add 192.168.0.30/24 dev kdl1", "-n " + m_lightNs + " link set kdl1 up",
            "-n " + m_lightNs + " link set lo up", "-n " + m_lightNs + " route add default dev kdl1",
        };
        for (const char *host : {"21", "22", "23", "24", "25", "26", "27", "28", "29", "200", "202"})
            steps << "-n " + m_peerNs + " addr add 192.168.0." + QLatin1String(host) + "/24 dev kdp1";
        steps << "-n " + m_peerNs + " link set kdp1 up" << "-n " + m_peerNs + " link set lo up"
              << "-n " + m_peerNs + " route add default dev kdp1";
        for (const QString &step : std::as_const(steps)) {
            // The loop stops at the first failing command and shows it with its error, since the
            // commands after it build on it.
            const ToolRun r = runTool(QStringLiteral("ip"), step.split(QLatin1Char(' ')));
            QVERIFY2(r.code == 0, qPrintable("ip " + step + ": " + r.err));
        }

        // The capture starts before any peer or sweep, because searchesOnTheWire counts packets
        // and a missed first one would make the totals wrong.
        m_capture = std::make_unique<PacketCapture>(m_dir.filePath(QStringLiteral("discovery.pcapng")));
        // UDP covers the searches and the unit scans. ARP is captured as well because a scan of an
        // address without a host leaves nothing but address lookups on the wire.
        QVERIFY2(m_capture->start(kCard, QStringLiteral("udp or arp"), QHostAddress(QStringLiteral("192.168.0.21"))),
                 qPrintable("tshark cannot capture here: " + m_capture->printed()));

        // The peer scripts are found from KELZO_SOURCE_DIR, or from the current directory when
        // that is not set.
        const QString peers = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/peers/");
        // Error output goes straight to the test's own, which keeps standard output free for the
        // one line awaited below.
        m_responders.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_responders.start(QStringLiteral("ip"), {"netns", "exec", m_peerNs, python(), peers + "discovery/lan_responders.py"});
        // The line "ready" is the signal to go on. A search sent before the peers listen would
        // simply get no answer, and the sweep would look like a fault of the program.
        QVERIFY(m_responders.waitForReadyRead(10000));
        QCOMPARE(m_responders.readLine().trimmed(), QByteArray("ready"));
        m_unit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_unit.start(QStringLiteral("ip"), {"netns", "exec", m_peerNs, python(), peers + "ip694/fake_ip694_unit.py"});
        QVERIFY(m_unit.waitForReadyRead(10000));
        QCOMPARE(m_unit.readLine().trimmed(), QByteArray("ready"));
        // Two Apple TVs: the one at .27 opens its Companion port, the one at .28 does not.
        const auto advert = [](const QString &name, int port, const QString &address) {
            return QJsonObject{{"type", "_companion-link._tcp"}, {"name", name}, {"port", port},
                               {"host", name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))},
                               {"address", address}, {"txt", QJsonObject{{"rpMac", "2"}}}};
        };
        // The module is optional: without it the advertiser is not started, only the Apple TV test
        // is skipped, and the others run as usual.
        if (runTool(python(), {"-c", "import zeroconf"}).code == 0) {
            const QJsonArray adverts{advert("Living Room", 49153, "192.168.0.27"), advert("Bedroom", 49160, "192.168.0.28")};
            m_adverts.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_adverts.start(QStringLiteral("ip"), {"netns", "exec", m_peerNs, python(), peers + "dnssd/publish_services.py",
                                                   QString::fromUtf8(QJsonDocument(adverts).toJson(QJsonDocument::Compact)),
                                                   "192.168.0.27"});
            QVERIFY(m_adverts.waitForReadyRead(30000));
            QCOMPARE(m_adverts.readLine().trimmed(), QByteArray("ready"));
        }
        m_light.setProcessChannelMode(QProcess::MergedChannels);
        // The light needs a display, which xvfb-run provides, and -a lets it pick a free display
        // number. It is started in a group because killing the wrapper alone could leave the X
        // server and the light running.
        startGroup(m_light, QStringLiteral("ip"),
                   {"netns", "exec", m_lightNs, "xvfb-run", "-a", "gupnp-network-light", "-i", "kdl1", "-n", "Porch light"});
        // The output is collected over several reads, as the address could arrive split between
        // two of them. On a timeout the collected text becomes the failure message.
        QByteArray lightSays;
        QTRY_VERIFY2_WITH_TIMEOUT((lightSays += m_light.readAll()).contains("192.168.0.30"), lightSays.constData(), 20000);

        m_sandbox = std::make_unique<Sandbox>();
        waitTask(context().devices().initDatabase());
        const ip694::DiscoveryBindPreference preference(context().settings(), &m_network);
        waitTask(preference.save(kLocal));
    }

    void cleanupTestCase()
    {
        // The peers are stopped before their namespaces are deleted, since a running process keeps
        // a namespace alive even after its name is gone.
        stopGroup(m_light);
        stopGroup(m_responders);
        stopGroup(m_unit);
        stopGroup(m_adverts);
        // The capture and the sandbox are released while the temporary directory still exists;
        // that one is a member and goes with the test object.
        m_capture.reset();
        m_sandbox.reset();
        if (m_made) {
            runTool(QStringLiteral("ip"), {"netns", "del", m_peerNs});
            runTool(QStringLiteral("ip"), {"netns", "del", m_lightNs});
        }
    }

    // A Roku sweep lists the Roku with what its device-info says; the liar,
    // whose reply names another Roku, makes the sweep probe and keep nothing.
    void rokuSweepIgnoresRepliesForOtherHosts()
    {
        const auto finder = discovery();
        // An empty seed proves the starting point: no host is cached or saved yet, so what the
        // sweep returns was really found on the network.
        QCOMPARE(waitTask(finder->seed(QStringLiteral("-10"))), QList<RemoteDiscoveredHost>());
        QList<RemoteDiscoveredHost> seen;
        // The arguments are the kind, the hosts already known, extra addresses typed by the user,
        // and a callback that is told of hosts while the sweep runs.
        const QList<RemoteDiscoveredHost> found = waitTask(
            finder->sweep(QStringLiteral("-10"), {}, {}, [&seen](const RemoteDiscoveredHost &h) { seen << h; }));
        QCOMPARE(ipsOf(found), QStringList{"192.168.0.21"});
        // The callback got the one host once and in its final state, with the probe's details
        // already in it.
        QCOMPARE(seen, found);
        const RemoteDiscoveredHost &roku = found.first();
        QCOMPARE(roku.name, QStringLiteral("Den Roku"));
        QCOMPARE(roku.model, QStringLiteral("Roku Ultra"));
        QCOMPARE(roku.serial, QStringLiteral("YN00AB123456"));
        QCOMPARE(roku.port, 8060);
        QCOMPARE(roku.reachable, true);
        // The cached flag is absent because this was a first find; the seed further down is where
        // that source comes in.
        QCOMPARE(roku.sources, RemoteDiscoverySource::ssdp | RemoteDiscoverySource::probed);
        QCOMPARE(ipsOf(cached(QStringLiteral("-10"))), QStringList{"192.168.0.21"});

        // The next page lists it at once from the cache, and a probe confirms it.
        const QList<RemoteDiscoveredHost> seeded = waitTask(finder->seed(QStringLiteral("-10")));
        QCOMPARE(seeded.first().subtitle(), QStringLiteral("192.168.0.21:8060 \u00b7 YN00AB123456 \u00b7 Roku Ultra \u00b7 recent"));
        // The seed knows the details but not the state, so its subtitle ends in "recent". Probing
        // exactly that list changes only the last part to "reachable".
        const QList<RemoteDiscoveredHost> probed = waitTask(finder->probeKnown(QStringLiteral("-10"), seeded));
        QCOMPARE(probed.first().subtitle(), QStringLiteral("192.168.0.21:8060 \u00b7 YN00AB123456 \u00b7 Roku Ultra \u00b7 reachable"));
    }

    // The two address columns differ on purpose: one is what a sweep lists, the other is what it
    // leaves in the cache for the next time.
    void ssdpBrandSweeps_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("ips");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("cachedIps");
        // Samsung takes the LG set's DIAL reply too; its "/api/v2/" does not answer.
        QTest::newRow("Samsung") << "-11" << QStringList{"192.168.0.23"} << QStringList{"[TV] Samsung Q80"}
                                 << QStringList{"192.168.0.23"};
        QTest::newRow("LG") << "-12" << QStringList{"192.168.0.22"} << QStringList{"192.168.0.22"}
                            << QStringList{"192.168.0.22"};
        // Every responder is probed; the light is listed because the cache
        // knew it, found again over SSDP, not responding, and forgotten.
        QTest::newRow("Google TV") << "-16" << QStringList{"192.168.0.26", "192.168.0.30"}
                                   << QStringList{"192.168.0.26", "Porch light"} << QStringList{"192.168.0.26"};
        // A kind without a probe keeps only what the device list names.
        QTest::newRow("Vizio") << "-21" << QStringList{"192.168.0.30"} << QStringList{"Porch"} << QStringList();
    }
    void ssdpBrandSweeps()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, ips);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, cachedIps);
        // This entry has to be in the cache before the seed below, since the light reaches the
        // final list only as a host that was already known.
        if (kind == QLatin1String("-16"))
            precache(kind, QStringLiteral("192.168.0.30"), QStringLiteral("Porch light"));
        // The kind has no probe to confirm a find, so a record in the device list is the way the
        // light gets into this result.
        if (kind == QLatin1String("-21"))
            storeRecord(context(), hubRecord(kind, QStringLiteral("Porch"), QStringLiteral("192.168.0.30")));
        const auto finder = discovery();
        const QList<RemoteDiscoveredHost> known = waitTask(finder->seed(kind));
        const QList<RemoteDiscoveredHost> found = waitTask(finder->sweep(kind, known));
        QCOMPARE(ipsOf(found), ips);
        QStringList shown;
        for (const RemoteDiscoveredHost &h : found)
            shown << h.displayLabel();
        QCOMPARE(shown, labels);
        QCOMPARE(ipsOf(cached(kind)), cachedIps);
        // The light would be listed from the known hosts alone, so its address proves little. The
        // ssdp flag shows that the search really reached it and was answered.
        for (const RemoteDiscoveredHost &h : found) {
            if (h.ip == QLatin1String("192.168.0.30"))
                QVERIFY2(h.sources.testFlag(RemoteDiscoverySource::ssdp), qPrintable(h.subtitle()));
        }
        if (kind == QLatin1String("-11"))
            QCOMPARE(found.first().model, QStringLiteral("QN65Q80"));
        if (kind == QLatin1String("-21")) {
            QCOMPARE(found.first().addedTag, QStringLiteral("Porch"));
            // There is no probed flag, as this kind has no probe, and no cached one, as the seed
            // came from the device list.
            QCOMPARE(found.first().sources, RemoteDiscoverySource::saved | RemoteDiscoverySource::ssdp);
        }
    }

    void tclSweepListsSetsThatAnswer()
    {
        // The planted name must give way to "Spare TCL", the one the set gives in its answer.
        precache(QStringLiteral("-14"), QStringLiteral("192.168.0.29"), QStringLiteral("Old name"));
        const auto finder = discovery();
        const QList<RemoteDiscoveredHost> known = waitTask(finder->seed(QStringLiteral("-14")));
        const QList<RemoteDiscoveredHost> found = waitTask(finder->sweep(QStringLiteral("-14"), known));
        // Reachable hosts sort first, so .25 leads because its port opened, not because its
        // address is lower.
        QCOMPARE(ipsOf(found), (QStringList{"192.168.0.25", "192.168.0.29"}));
        QCOMPARE(found[0].name, QStringLiteral("Den TCL"));
        QCOMPARE(found[0].serial, QStringLiteral("0a:1b:2c:3d:4e:5f"));
        QCOMPARE(found[0].reachable, true);
        // It answered the discovery but opens no port: listed, and forgotten.
        QCOMPARE(found[1].name, QStringLiteral("Spare TCL"));
        QCOMPARE(found[1].reachable, false);
        // The port is filled in although no connection succeeded.
        QCOMPARE(found[1].port, 6553);
        QCOMPARE(ipsOf(cached(QStringLiteral("-14"))), QStringList{"192.168.0.25"});
    }

    void ip694SweepKeepsTheKnownAddress()
    {
        // No machine has this address. The serial is the bare twelve-digit form, which must still
        // be recognised as channel 00-00 of the unit that answers.
        RemoteDiscoveredHost known;
        known.kvId = QStringLiteral("-18");
        known.ip = QStringLiteral("192.168.0.77");
        known.serial = QStringLiteral("AABBCCDDEEFF");
        known.addedTag = QStringLiteral("Lobby wall");
        const auto finder = discovery();
        // The typed address has blanks around it and must be scanned all the same, which the
        // capture confirms later. The second entry is a host name and not an address.
        const QList<RemoteDiscoveredHost> found = waitTask(
            finder->sweep(QStringLiteral("-18"), {known}, {QStringLiteral(" 192.168.0.202 "), QStringLiteral("lobby.local")}));
        QCOMPARE(found.size(), 1);
        const RemoteDiscoveredHost &decoder = found.first();
        // The answer cannot have come from .77, so this address was kept by the merge. The serial
        // below is the spelling the unit reported, while the tag is the known host's.
        QCOMPARE(decoder.ip, QStringLiteral("192.168.0.77"));
        QCOMPARE(decoder.serial, QStringLiteral("aa-bb-cc-dd-ee-ff-00-00"));
        QCOMPARE(decoder.name, QStringLiteral("Lobby"));
        QCOMPARE(decoder.model, QStringLiteral("KV-IP694TR"));
        QCOMPARE(decoder.addedTag, QStringLiteral("Lobby wall"));
        // Reachable means here that the unit answered, not that something was heard at the address
        // shown.
        QCOMPARE(decoder.reachable, true);
        QVERIFY(decoder.sources.testFlag(RemoteDiscoverySource::zuze) && decoder.sources.testFlag(RemoteDiscoverySource::probed));
        // The cache stores the known address too, so the next page does not fall back to one the
        // unit merely answered from.
        QCOMPARE(ipsOf(cached(QStringLiteral("-18"))), QStringList{"192.168.0.77"});
    }

    // Apple TVs come from their DNS-SD adverts; one whose Companion port does
    // not open is listed as not responding and not remembered.
    void appleTvSweepProbesWhatTheBrowserFinds()
    {
        // The advertiser is not running when the zeroconf module was missing during setup, and
        // then there is nothing to browse for.
        if (m_adverts.state() == QProcess::NotRunning)
            QSKIP("needs python3-zeroconf, the mDNS responder the Apple TV adverts come from");
        // The browser is declared before the finder that holds a pointer to it, so it is destroyed
        // after the finder.
        MdnsBrowser browser;
        RemoteBrandDiscovery finder(context().devices(), context().settings(), &m_network, &browser);
        QList<RemoteDiscoveredHost> seen;
        const QList<RemoteDiscoveredHost> found = waitTask(
            finder.sweep(QStringLiteral("-17"), {}, {}, [&seen](const RemoteDiscoveredHost &h) { seen << h; }));
        QCOMPARE(ipsOf(found), (QStringList{"192.168.0.27", "192.168.0.28"}));
        QCOMPARE(found[0].name, QStringLiteral("Living Room"));
        QCOMPARE(found[0].port, 49153);
        QCOMPARE(found[0].reachable, true);
        QCOMPARE(found[0].sources, RemoteDiscoverySource::mdns | RemoteDiscoverySource::probed);
        QCOMPARE(found[1].name, QStringLiteral("Bedroom"));
        QCOMPARE(found[1].reachable, false);
        // The browser's finds were shown while the sweep ran, both as answering.
        QCOMPARE(seen.size(), 2);
        // Both were reported as reachable on the strength of their adverts. The probe came after
        // that, and only the returned list carries its verdict, false for "Bedroom".
        QVERIFY(seen[0].reachable == true && seen[1].reachable == true);
        QCOMPARE(ipsOf(cached(QStringLiteral("-17"))), QStringList{"192.168.0.27"});
    }

    // Every search left through the chosen card, twice per target, with MX 2
    // and a hop limit of 2; the unicast IP694 scans went to the factory
    // address, the known one and the typed one.
    void searchesOnTheWire()
    {
        // The capture has to be finished before tshark reads the file, or the last packets could
        // be missing from it.
        QVERIFY(m_capture->stop());
        // The source address limits the list to searches sent from klan0. A search that left
        // through kdx0 would not be in this capture at all and would show up as a count that is
        // too low.
        const ToolRun run = runTool(QStringLiteral("tshark"),
                                    {"-r", m_capture->file(), "-Y",
                                     "ip.src == 192.168.0.10 && ip.dst == 239.255.255.250 && udp.dstport == 1900", "-T",
                                     "fields", "-e", "ip.ttl", "-e", "udp.payload"});
        QHash<QString, int> perTarget;
        int searches = 0;
        for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 2);
            QCOMPARE(fields[0], QStringLiteral("2"));
            // tshark prints the payload as hex digits, so they are turned back into bytes before
            // the text is read.
            const QString request = QString::fromUtf8(QByteArray::fromHex(fields[1].toLatin1()));
            QVERIFY2(request.startsWith(QLatin1String("M-SEARCH * HTTP/1.1\r\n")), qPrintable(request));
            QVERIFY2(request.contains(QLatin1String("\r\nMX: 2\r\n")), qPrintable(request));
            // The search target is read with the program's own header parser. A request without
            // one would be counted under a key that the expected table does not have.
            ++perTarget[RemoteSsdpClient::headerValue(request, QStringLiteral("ST")).value_or(QString())];
            ++searches;
        }
        // The counts add up over the five SSDP sweeps above. The Samsung sweep alone has three
        // targets, each sent twice, which makes six of the 18 packets. The table has to be revised
        // when a target list changes or a sweep is added, and it fails if this slot is run alone.
        const QHash<QString, int> expected{
            {"roku:ecp", 2},
            {"urn:dial-multiscreen-org:service:dial:1", 4},
            {"urn:samsung.com:device:RemoteControlReceiver:1", 2},
            {"urn:lge-com:service:webos-second-screen:1", 2},
            {"ssdp:all", 8},
        };
        QCOMPARE(perTarget, expected);
        QCOMPARE(searches, 18);

        // The multicast and broadcast destinations are filtered out, which leaves the scans sent
        // to single addresses.
        const ToolRun scans = runTool(QStringLiteral("tshark"), {"-r", m_capture->file(), "-Y", "udp.dstport == 13003 && !(ip.dst == 230.0.0.15) && !(ip.dst == 255.255.255.255)",
                                                                 "-T", "fields", "-e", "ip.dst"});
        QStringList scanned = scans.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Repeats are dropped and the rest sorted, so the check is about which addresses were
        // scanned and not about how often or in what order.
        scanned.removeDuplicates();
        scanned.sort();
        QCOMPARE(scanned, (QStringList{"192.168.0.200", "192.168.0.202"}));
        // The known address has no host: its scan went no further than the address lookup.
        const ToolRun lookups = runTool(QStringLiteral("tshark"), {"-r", m_capture->file(), "-Y", "arp.dst.proto_ipv4 == 192.168.0.77"});
        QVERIFY2(!lookups.out.trimmed().isEmpty(), qPrintable(lookups.err));
    }

    // With no way out, a search fails at once and says why and what to do.
    void searchWithoutARouteFails()
    {
        // Both routes have to go: with only the multicast one removed, the default route would
        // still carry the search. They are not put back, so no test that needs the network may
        // follow this one.
        for (const QString &step : {QStringLiteral("route del 239.255.255.250/32 dev kdx0"),
                                    QStringLiteral("route del default dev klan0")})
            QCOMPARE(runTool(QStringLiteral("ip"), step.split(QLatin1Char(' '))).code, 0);
        const RemoteSsdpClient client;
        try {
            // The filter would accept any reply, so the search can fail only on the sending side.
            waitTask(client.search([](const SsdpReply &) { return true; }, 80, {QStringLiteral("ssdp:all")}));
            QFAIL("a search without a route did not fail");
        } catch (const KelzoException &e) {
            // Only the beginning and the end of the message are fixed here; the part between them
            // may differ from system to system.
            QVERIFY2(e.message().startsWith(QLatin1String("Cannot search the network: ")), qPrintable(e.message()));
            QVERIFY2(e.message().endsWith(QLatin1String("or enter the address by hand.")), qPrintable(e.message()));
        }
    }
};

// The guiless main needs no display, which the light gets from its own X server, and its event
// loop serves the processes, sockets and timers used above.
QTEST_GUILESS_MAIN(TestRemoteDiscoveryNetnsPeer)
#include "tst_remote_discovery_netns_peer.moc"
