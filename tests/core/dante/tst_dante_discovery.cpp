// Merging adverts into devices, the phases and the manual devices, with a
// browser that delivers adverts without a network.
#include "core/dante/dante_discovery.h"
#include "peers/dnssd/fake_dns_sd_browser.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;
using test::FakeDnsSdBrowser;
using test::waitTask;

namespace {

// An advert as the test tables write it, with addresses as text; service() turns it into what the
// browser delivers.
struct Advert
{
    QString type;
    QString name;
    QStringList addresses;
    quint16 port = 0;
    QMap<QString, QByteArray> txt;
};
using Adverts = QList<Advert>;

DnsSdService service(const Advert &advert)
{
    DnsSdService s;
    s.type = advert.type;
    s.name = advert.name;
    s.port = advert.port;
    s.txt = advert.txt;
    for (const QString &a : advert.addresses)
        s.addresses.append(QHostAddress(a));
    // The single address repeats the first of the list and keeps its default when the advert has
    // none.
    if (!s.addresses.isEmpty())
        s.address = s.addresses.first();
    return s;
}

// A missing value prints as "-" and an empty string as nothing, so the expected lines tell the two
// apart.
QString opt(const std::optional<QString> &v) { return v ? *v : QStringLiteral("-"); }
QString opt(const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("-"); }
QString opt(const std::optional<int> &v) { return v ? QString::number(*v) : QStringLiteral("-"); }

// One line per device: what a person checks at a glance.
QString describe(const DanteDiscoveredDevice &d)
{
    // Each channel prints as name#id@rate, for example In#5@48000.
    QStringList channels;
    for (const DanteChannel &c : d.channels)
        channels << c.name + QLatin1Char('#') + opt(c.id) + QLatin1Char('@') + opt(c.sampleRate);
    // The call with many arguments fills all markers in one pass, so a % inside a name is not
    // taken for a marker. The manual flag brings its own leading blank, since %7 directly follows
    // %6.
    return QStringLiteral("%1 ip=%2 arc=%3 rv=%4 mf=%5 model=%6%7 [%8]")
        .arg(d.name, opt(d.ip), opt(d.arcPort), opt(d.routerVers), opt(d.manufacturer), opt(d.model),
             d.manual ? QStringLiteral(" manual") : QString(), channels.join(QLatin1Char(',')));
}

QStringList describeAll(const QList<DanteDiscoveredDevice> &devices)
{
    QStringList lines;
    for (const auto &d : devices)
        lines << describe(d);
    return lines;
}

const QString kArc = DanteDiscovery::kArcType;
const QString kChan = DanteDiscovery::kChanType;
const QString kCmc = DanteDiscovery::kCmcType;

// Unpacks the recorded signals into phases in the order they were sent, so a test compares the
// whole path and not just the last state.
QList<DanteDiscoveryPhase> phasesOf(const QSignalSpy &spy)
{
    QList<DanteDiscoveryPhase> phases;
    for (const auto &args : spy)
        phases << args.at(0).value<DanteDiscoveryPhase>();
    return phases;
}

} // namespace

class TestDanteDiscovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mergesAdverts_data()
    {
        QTest::addColumn<Adverts>("adverts");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("events");

        // Only the first @ separates channel from device: "Out 1@Stage@Box" is channel "Out 1" on
        // device "Stage@Box".
        QTest::newRow("device name holding @") << Adverts{{kChan, "Out 1@Stage@Box", {"10.0.0.2"}, 4455, {{"id", "1"}}}}
                                               << QStringList{"Stage@Box ip=10.0.0.2 arc=- rv=- mf=- model=- [Out 1#1@-]"}
                                               << 1;
        QTest::newRow("channel without @ ignored")
            << Adverts{{kChan, "Out 1", {"10.0.0.2"}, 4455, {{"id", "1"}}}} << QStringList{} << 0;
        // A channel is known by its name within the device, so the second advert replaces id 1 and
        // rate 44100 with 5 and 48000. Each of the two adverts sends its own change signal.
        QTest::newRow("same channel twice keeps the later")
            << Adverts{{kChan, "In@Box", {"10.0.0.3"}, 1, {{"id", "1"}, {"rate", "44100"}}},
                       {kChan, "In@Box", {"10.0.0.3"}, 1, {{"id", "5"}, {"rate", "48000"}}}}
            << QStringList{"Box ip=10.0.0.3 arc=- rv=- mf=- model=- [In#5@48000]"} << 2;
        // The id "x" and the rate "fast" do not parse and become missing values, not zero. A
        // channel without an id sorts before id 1.
        QTest::newRow("channels sorted by id, none first, bad numbers none")
            << Adverts{{kChan, "C@Box", {"10.0.0.3"}, 1, {{"id", "3"}}},
                       {kChan, "N@Box", {"10.0.0.3"}, 1, {{"id", "x"}, {"rate", "fast"}}},
                       {kChan, "A@Box", {"10.0.0.3"}, 1, {{"id", "1"}}}}
            << QStringList{"Box ip=10.0.0.3 arc=- rv=- mf=- model=- [N#-@-,A#1@-,C#3@-]"} << 3;
        QTest::newRow("ARC without address keeps the channel's address")
            << Adverts{{kChan, "Out@Box", {"10.0.0.4"}, 1, {{"id", "1"}}},
                       {kArc, "Box", {}, 4440, {{"router_vers", "4.4.1.3"}}}}
            << QStringList{"Box ip=10.0.0.4 arc=4440 rv=4.4.1.3 mf=- model=- [Out#1@-]"} << 2;
        QTest::newRow("CMC prefers mf, later adverts keep what they lack")
            << Adverts{{kCmc, "Box", {"10.0.0.5"}, 8800, {{"mf", "Acme"}, {"manufacturer", "Other"}, {"model", "X8"}}},
                       {kCmc, "Box", {"10.0.0.6"}, 8800, {{"manufacturer", "Other"}}},
                       {kArc, "Box", {"10.0.0.7"}, 4440, {}}}
            << QStringList{"Box ip=10.0.0.7 arc=4440 rv=- mf=Other model=X8 []"} << 3;
        QTest::newRow("devices sorted by lower-cased name")
            << Adverts{{kArc, "beta", {"10.0.0.8"}, 4440, {}}, {kArc, "Alpha", {"10.0.0.9"}, 4440, {}}}
            << QStringList{"Alpha ip=10.0.0.9 arc=4440 rv=- mf=- model=- []",
                           "beta ip=10.0.0.8 arc=4440 rv=- mf=- model=- []"}
            << 2;
    }

    void mergesAdverts()
    {
        QFETCH(Adverts, adverts);
        QFETCH(QStringList, expected);
        QFETCH(int, events);

        FakeDnsSdBrowser browser;
        DanteDiscovery discovery(&browser);
        waitTask(discovery.start());
        // The spy is attached after the start, because starting sends a change signal of its own
        // that would spoil the count.
        QSignalSpy devicesSpy(&discovery, &DanteDiscovery::devicesChanged);
        for (const Advert &advert : adverts)
            QVERIFY(browser.announce(service(advert)));
        QCOMPARE(describeAll(discovery.devices()), expected);
        QCOMPARE(devicesSpy.size(), events);
        // The signal carries the full merged list, so a listener gets the same as from devices().
        if (events > 0)
            QCOMPARE(describeAll(devicesSpy.last().at(0).value<QList<DanteDiscoveredDevice>>()), expected);
    }

    void startsOnceAndStops()
    {
        FakeDnsSdBrowser browser;
        DanteDiscovery discovery(&browser);
        QSignalSpy phases(&discovery, &DanteDiscovery::phaseChanged);
        QSignalSpy devices(&discovery, &DanteDiscovery::devicesChanged);
        waitTask(discovery.start());
        // Three browses, as many as there are service types.
        QCOMPARE(browser.started, 3);
        QCOMPARE(phasesOf(phases), (QList{DanteDiscoveryPhase::starting, DanteDiscoveryPhase::scanning}));
        QCOMPARE(devices.size(), 1);

        // A start while already scanning does nothing: no new browse and no phase signal.
        waitTask(discovery.start());
        QCOMPARE(browser.started, 3);
        QCOMPARE(phases.size(), 2);

        waitTask(discovery.stop());
        waitTask(discovery.stop());
        QCOMPARE(discovery.phase(), DanteDiscoveryPhase::stopped);
        // The two stops add two signals to the two from the start, so a repeated stop is harmless
        // but still reports its phase.
        QCOMPARE(phases.size(), 4);
        for (const auto &browse : std::as_const(browser.browses))
            QVERIFY(!browse); // stopped and dropped
        // With the browses gone, nobody takes the advert and announce() reports false.
        QVERIFY(!browser.announce(service({kArc, "Box", {"10.0.0.1"}, 4440, {}})));
    }

    void failedStartReportsWhy_data()
    {
        QTest::addColumn<bool>("withBrowser");
        QTest::addColumn<QString>("error");
        QTest::newRow("browser refuses") << true << "DNS-SD browsing unavailable: no network interface that can multicast";
        QTest::newRow("no browser") << false << "DNS-SD browsing is not available on this system";
    }

    void failedStartReportsWhy()
    {
        QFETCH(bool, withBrowser);
        QFETCH(QString, error);
        FakeDnsSdBrowser browser;
        browser.failWith = error;
        // Discovery accepts a null browser; it is start() that then fails, with a message of its
        // own. The browser's failWith has no part in that row.
        DanteDiscovery discovery(withBrowser ? &browser : nullptr);
        QSignalSpy phases(&discovery, &DanteDiscovery::phaseChanged);
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(discovery.start()));
        QCOMPARE(discovery.phase(), DanteDiscoveryPhase::error);
        QCOMPARE(discovery.error(), std::optional<QString>(error));
        // Both failures pass through starting before error, even when there is no browser to ask.
        QCOMPARE(phasesOf(phases), (QList{DanteDiscoveryPhase::starting, DanteDiscoveryPhase::error}));

        // A later start may succeed, and clears the error.
        browser.failWith.reset();
        // Only a discovery with a browser can recover; without one a new start would throw again.
        if (withBrowser) {
            waitTask(discovery.start());
            QCOMPARE(discovery.phase(), DanteDiscoveryPhase::scanning);
            QCOMPARE(discovery.error(), std::nullopt);
        }
    }

    void refreshKeepsManualDevices()
    {
        FakeDnsSdBrowser browser;
        DanteDiscovery discovery(&browser);
        waitTask(discovery.start());
        for (const QString &name : {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("M1")})
            browser.announce(service({kArc, name, {"10.0.1.1"}, 4440, {{"router_vers", "4.2.1.3"}}}));
        discovery.upsertManual(QStringLiteral("M1"), std::nullopt);
        discovery.upsertManual(QStringLiteral("M2"), QStringLiteral("10.0.1.9"));
        browser.announce(service({kArc, "D3", {"10.0.1.3"}, 4440, {}}));

        QSignalSpy phases(&discovery, &DanteDiscovery::phaseChanged);
        QSignalSpy devices(&discovery, &DanteDiscovery::devicesChanged);
        waitTask(discovery.refresh());
        const QStringList manual{"M1 ip=10.0.1.1 arc=4440 rv=4.2.1.3 mf=- model=- manual []",
                                 "M2 ip=10.0.1.9 arc=- rv=- mf=- model=- manual []"};
        // The refresh sends three change signals, and each already shows only the manual devices,
        // so no listener sees D1, D2 or D3 again in between.
        QCOMPARE(devices.size(), 3);
        for (const auto &event : devices)
            QCOMPARE(describeAll(event.at(0).value<QList<DanteDiscoveredDevice>>()), manual);
        QCOMPARE(phasesOf(phases), (QList{DanteDiscoveryPhase::stopped, DanteDiscoveryPhase::starting,
                                          DanteDiscoveryPhase::scanning}));
        // Discovered devices come back from nothing.
        browser.announce(service({kArc, "D1", {"10.0.1.1"}, 4440, {}}));
        // M1, M2 and the newly announced D1; D2 and D3 stay away until they are announced again.
        QCOMPARE(discovery.devices().size(), 3);
    }

    void manualDevices()
    {
        FakeDnsSdBrowser browser;
        DanteDiscovery discovery(&browser);
        waitTask(discovery.start());
        browser.announce(service({kChan, "Out@Box", {"10.0.2.1"}, 1, {{"id", "2"}}}));
        browser.announce(service({kArc, "Box", {"10.0.2.1"}, 4440, {{"router_vers", "4.4.1.3"}}}));
        browser.announce(service({kArc, "Rack", {"10.0.2.2"}, 4440, {}}));
        QSignalSpy devices(&discovery, &DanteDiscovery::devicesChanged);

        DanteDiscoveredDevice seedBox;
        seedBox.name = QStringLiteral("Box");
        seedBox.ip = QStringLiteral("10.0.2.50");
        DanteDiscoveredDevice seedNew;
        seedNew.name = QStringLiteral("Desk");
        // An empty address is still a present one, so Desk prints "ip=" and not "ip=-".
        seedNew.ip = QString();
        // The last entry has no name and is left out. The whole list sends one signal, not one for
        // each device.
        discovery.seedManualDevices({seedBox, seedNew, DanteDiscoveredDevice{}});
        QCOMPARE(devices.size(), 1);
        // An empty list removes nothing, but it still sends a change signal.
        discovery.seedManualDevices({});
        QCOMPARE(devices.size(), 2);
        discovery.upsertManual(QStringLiteral("Rack"), std::nullopt);
        QCOMPARE(describeAll(discovery.devices()),
                 (QStringList{"Box ip=10.0.2.50 arc=4440 rv=4.4.1.3 mf=- model=- manual [Out#2@-]",
                              "Desk ip= arc=- rv=- mf=- model=- manual []",
                              "Rack ip=10.0.2.2 arc=4440 rv=- mf=- model=- manual []"}));

        discovery.remove(QStringLiteral("Desk"));
        QCOMPARE(discovery.devices().size(), 2);
        // Two seeds, one upsert and the removal make four signals.
        QCOMPARE(devices.size(), 4);

        waitTask(discovery.dispose());
        // After dispose the list still takes the new device and grows from 2 to 3, but no further
        // signal is sent.
        discovery.upsertManual(QStringLiteral("Late"), QStringLiteral("10.0.2.9"));
        QCOMPARE(discovery.devices().size(), 3);
        QCOMPARE(devices.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestDanteDiscovery)
#include "tst_dante_discovery.moc"
