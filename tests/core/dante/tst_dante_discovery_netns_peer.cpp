// Discovery through the program's own mDNS querier against a real mDNS
// responder (python3-zeroconf), inside this test's own network namespace,
// where multicast reaches loopback only and nothing leaves the namespace.
#include "core/dante/dante_discovery.h"
#include "core/dante/dante_version.h"
#include "platform/mdns_browser.h"
#include "support/wait_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;
using test::waitTask;

namespace {

// Outcome of one helper program. The code stays at -1 when the program could not start, timed out
// or crashed, so a caller that compares it with 0 needs no separate check for those cases.
struct NetnsRun
{
    int code = -1;
    QString out;
};

// Runs a program to its end and blocks for up to 20 seconds. A failed start also makes
// waitForFinished return false, so it ends in the same default result as a timeout. Output holds
// all of stdout followed by all of stderr, not the order in which the two were written.
NetnsRun netnsRun(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        // Waits again after the kill so that the QProcess is not destroyed while its child is
        // still running.
        p.waitForFinished(2000);
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Describes one service as the JSON object the publisher takes. The address is fixed to loopback,
// the one link the namespace has.
QJsonObject advert(const QString &type, const QString &name, int port, const QString &host, const QJsonObject &txt)
{
    return {{"type", type}, {"name", name}, {"port", port}, {"host", host}, {"address", "127.0.0.1"}, {"txt", txt}};
}

} // namespace

class TestDanteDiscoveryNetnsPeer : public QObject
{
    Q_OBJECT

    QProcess m_publisher;
    // Chosen in initTestCase and used again by asksForWhatTheAnswerLacks to start its own
    // responder.
    QString m_python;

private Q_SLOTS:
    // Checks the surroundings first and changes the network only afterwards, so that a run outside
    // a private namespace leaves the machine's links and routes alone. A QSKIP here skips all the
    // test functions of the class, while cleanupTestCase still runs.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QSKIP("needs the ip tool (iproute2)");
        const NetnsRun links = netnsRun(QStringLiteral("ip"), {"-o", "link", "show"});
        // With -o, ip prints one line per link. A new namespace has just lo, which gives one line;
        // a machine with lo and eth0 gives two and is skipped. Without trimmed() the final newline
        // would add an empty second element and the check would skip everywhere.
        if (links.code != 0 || links.out.trimmed().split(QLatin1Char('\n')).size() != 1)
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The system's Python, which has the Debian packages.
        m_python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                     : QStandardPaths::findExecutable(QStringLiteral("python3"));
        // Importing in a child process tests the very interpreter that will run the publisher: an
        // absent module makes it exit with a code other than 0.
        if (m_python.isEmpty() || netnsRun(m_python, {"-c", "import zeroconf"}).code != 0)
            QSKIP("needs python3-zeroconf, the mDNS responder the adverts come from");
        // Multicast on loopback only: the namespace holds no other link.
        for (const QStringList &step : {QStringList{"link", "set", "lo", "multicast", "on"},
                                        QStringList{"route", "add", "224.0.0.0/4", "dev", "lo"}}) {
            const NetnsRun r = netnsRun(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.out));
        }

        // Three service types that have to end up as one device: the channels name it after the @,
        // the other two use its name as their instance name. "NoDevice" has no @ part and must not
        // add a third channel. Out 2 is listed before Out 1, while the test expects Out 1 first.
        const QJsonArray adverts{
            advert("_netaudio-chan._udp", "Out 2@Stage-Box", 4455, "stage-box", {{"id", "2"}, {"rate", "48000"}}),
            advert("_netaudio-chan._udp", "Out 1@Stage-Box", 4455, "stage-box", {{"id", "1"}, {"rate", "48000"}}),
            advert("_netaudio-chan._udp", "NoDevice", 4455, "stage-box", {{"id", "9"}}),
            advert("_netaudio-arc._udp", "Stage-Box", 4440, "stage-box", {{"router_vers", "4.4.1.3"}}),
            advert("_netaudio-cmc._udp", "Stage-Box", 8800, "stage-box", {{"mf", "Acme Audio"}, {"model", "SB-16"}}),
        };
        const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) +
                               QStringLiteral("/tests/peers/dnssd/publish_services.py");
        m_publisher.start(m_python, {script, QString::fromUtf8(QJsonDocument(adverts).toJson(QJsonDocument::Compact)),
                                     QStringLiteral("127.0.0.1")});
        QVERIFY(m_publisher.waitForStarted(5000));
        // The tests must not browse before the adverts are up, so this waits for the line "ready".
        // When nothing arrives within 30 seconds, the publisher's stderr becomes the failure
        // message.
        QVERIFY2(m_publisher.waitForReadyRead(30000), m_publisher.readAllStandardError().constData());
        QCOMPARE(m_publisher.readLine().trimmed(), QByteArray("ready"));
    }

    void cleanupTestCase()
    {
        // Covers a run that was skipped before the publisher started, and a publisher that has
        // already ended.
        if (m_publisher.state() == QProcess::NotRunning)
            return;
        // End of file on its standard input is the publisher's signal to stop. It gets 5 seconds
        // to leave by itself before it is killed.
        m_publisher.closeWriteChannel();
        if (!m_publisher.waitForFinished(5000))
            m_publisher.kill();
        m_publisher.waitForFinished(2000);
    }

    void findsOneMergedDevice()
    {
        // Declared before the discovery, which keeps working with a pointer to it, and therefore
        // destroyed after it.
        MdnsBrowser browser;
        DanteDiscovery discovery(&browser);
        QSignalSpy phases(&discovery, &DanteDiscovery::phaseChanged);
        waitTask(discovery.start());
        QCOMPARE(discovery.phase(), DanteDiscoveryPhase::scanning);

        // The pieces come from separate adverts and may arrive in any order: channels from the
        // chan type, the router version from arc, the manufacturer from cmc. Waiting for all of
        // them keeps the comparisons below from reading a half-filled device.
        const auto complete = [&] {
            const auto devices = discovery.devices();
            return devices.size() == 1 && devices[0].channels.size() == 2 && devices[0].routerVers
                   && devices[0].manufacturer;
        };
        QTRY_VERIFY_WITH_TIMEOUT(complete(), 15000);
        const DanteDiscoveredDevice device = discovery.devices().constFirst();
        QCOMPARE(device.name, QStringLiteral("Stage-Box"));
        QCOMPARE(device.ip, std::optional<QString>(QStringLiteral("127.0.0.1")));
        // Three ports are advertised for this device, 4455, 4440 and 8800; the one expected here
        // is that of the arc advert.
        QCOMPARE(device.arcPort, std::optional<int>(4440));
        QCOMPARE(device.channels[0].name, QStringLiteral("Out 1"));
        QCOMPARE(device.channels[0].sampleRate, std::optional<qint64>(48000));
        QCOMPARE(device.channels[1].name, QStringLiteral("Out 2"));
        QCOMPARE(DanteProtocolVersionX::fromRouterVers(device.routerVers),
                 std::optional<DanteProtocolVersion>(DanteProtocolVersion::v4_4_1_3));
        QCOMPARE(device.manufacturer, std::optional<QString>(QStringLiteral("Acme Audio")));
        QCOMPARE(device.model, std::optional<QString>(QStringLiteral("SB-16")));

        // A refresh forgets what was found, keeps the manual device, and finds the rest again.
        discovery.upsertManual(QStringLiteral("Desk"), QStringLiteral("127.0.0.9"));
        waitTask(discovery.refresh());
        // Right after the refresh the manual device already leads the list, before any answer is
        // awaited. The network device then has to come back as the second entry, again with both
        // channels.
        QCOMPARE(discovery.devices().constFirst().name, QStringLiteral("Desk"));
        QTRY_VERIFY_WITH_TIMEOUT(discovery.devices().size() == 2 && discovery.devices()[1].channels.size() == 2, 15000);
        QVERIFY(discovery.devices().constFirst().manual);
        // The shutdown is awaited while the discovery and its browser still exist; both go out of
        // scope on return.
        waitTask(discovery.dispose());
    }

    // A device that answers a browse with its PTR record alone is asked for
    // the rest by name.
    void asksForWhatTheAnswerLacks()
    {
        QProcess responder;
        const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) +
                               QStringLiteral("/tests/peers/dnssd/minimal_responder.py");
        responder.start(m_python, {script, QStringLiteral("127.0.0.1")});
        QVERIFY(responder.waitForReadyRead(10000));
        QCOMPARE(responder.readLine().trimmed(), QByteArray("ready"));
        // QCOMPARE and QTRY_VERIFY return from the function when they fail, so the guard is what
        // stops the responder on each way out from here. The browse and browser are declared later
        // and are destroyed before it runs.
        const auto stopResponder = qScopeGuard([&] {
            responder.closeWriteChannel();
            if (!responder.waitForFinished(3000))
                responder.kill();
            responder.waitForFinished(2000);
        });

        MdnsBrowser browser;
        const std::unique_ptr<DnsSdBrowse> browse = browser.startBrowse({DanteDiscovery::kArcType});
        QSignalSpy resolved(browse.get(), &DnsSdBrowse::serviceResolved);
        // Searches all signals recorded so far by name. The publisher from initTestCase is still
        // running, so other services may be reported on this browse and the first signal need not
        // be Min-Box.
        const auto minBox = [&]() -> std::optional<DnsSdService> {
            for (const auto &args : resolved) {
                const auto service = args.at(0).value<DnsSdService>();
                if (service.name == QStringLiteral("Min-Box"))
                    return service;
            }
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(minBox().has_value(), 15000);
        const DnsSdService service = *minBox();
        QCOMPARE(service.type, DanteDiscovery::kArcType);
        // A PTR record carries just the instance name. Port and host come from SRV, the address
        // from A and the text from TXT, so these comparisons show that each of them was obtained.
        // The host is expected without a closing dot.
        QCOMPARE(service.port, quint16(4440));
        QCOMPARE(service.address, QHostAddress(QStringLiteral("127.0.0.1")));
        QCOMPARE(service.host, QStringLiteral("min-box.local"));
        QCOMPARE(service.txt.value(QStringLiteral("router_vers")), QByteArray("4.2.1.3"));
        browse->stop();
    }
};

QTEST_GUILESS_MAIN(TestDanteDiscoveryNetnsPeer)
#include "tst_dante_discovery_netns_peer.moc"
