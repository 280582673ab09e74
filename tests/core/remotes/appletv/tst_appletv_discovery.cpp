// Apple TV discovery with a browser that announces services without a
// network: which address a service is kept under, replacement, order, the
// dotted-quad test and the browse life cycle.
#include "core/remotes/appletv/apple_tv_discovery.h"
#include "core/common/ipv4_text.h"
#include "peers/dnssd/fake_dns_sd_browser.h"
#include "platform/kelzo_exception.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::appletv;
using test::FakeDnsSdBrowser;
using test::waitTask;

namespace {

// A row that leaves out the third value gets port 49153, so the port is written out just where it
// matters, as in the replacement and port 0 rows.
struct Advert
{
    QString name;
    QStringList addresses;
    quint16 port = 49153;
};
using Adverts = QList<Advert>;

DnsSdService companion(const Advert &advert)
{
    DnsSdService s;
    s.type = AppleTvDiscovery::kServiceType;
    s.name = advert.name;
    s.port = advert.port;
    for (const QString &a : advert.addresses)
        s.addresses.append(QHostAddress(a));
    if (!s.addresses.isEmpty())
        s.address = s.addresses.first();
    return s;
}

QStringList describe(const QList<AppleTvDiscoveredDevice> &devices)
{
    QStringList lines;
    for (const AppleTvDiscoveredDevice &d : devices)
        lines << QStringLiteral("%1 %2:%3").arg(d.name, d.address).arg(d.port);
    return lines;
}

} // namespace

// Each test that browses declares its fake browser before the discovery that points to it. Locals
// are destroyed in reverse order, so the pointer stays valid for as long as the discovery lives;
// keep that order in new tests.
class TestAppleTvDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsOneEntryPerAddress_data()
    {
        QTest::addColumn<Adverts>("adverts");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ipv4 preferred over an earlier ipv6")
            << Adverts{{"Den", {"fe80::1", "192.168.1.20"}}} << QStringList{"Den 192.168.1.20:49153"};
        QTest::newRow("only ipv6") << Adverts{{"Den", {"fe80::1"}}} << QStringList{"Den fe80::1:49153"};
        // The two adverts differ in name and port as well, so the expected line shows that the
        // later one replaces the whole entry and not just one field.
        QTest::newRow("same address: the later one stays")
            << Adverts{{"Old", {"10.0.0.5"}, 49152}, {"New", {"10.0.0.5"}, 49154}} << QStringList{"New 10.0.0.5:49154"};
        // A plain comparison by character code would put "Bedroom" first, since 'B' (66) is less
        // than 'a' (97).
        QTest::newRow("sorted by name ignoring case")
            << Adverts{{"Bedroom", {"10.0.0.2"}}, {"apple TV", {"10.0.0.3"}}}
            << QStringList{"apple TV 10.0.0.3:49153", "Bedroom 10.0.0.2:49153"};
        QTest::newRow("no address or port 0 ignored")
            << Adverts{{"Nowhere", {}}, {"Closed", {"10.0.0.4"}, 0}} << QStringList{};
    }
    void keepsOneEntryPerAddress()
    {
        QFETCH(Adverts, adverts);
        QFETCH(QStringList, expected);
        FakeDnsSdBrowser browser;
        AppleTvDiscovery discovery(&browser);
        waitTask(discovery.start());
        // Guards the index into browses on the next line, and shows that one start opens one
        // browse.
        QCOMPARE(browser.browses.size(), 1);
        QCOMPARE(browser.browses[0]->types, QStringList{AppleTvDiscovery::kServiceType});
        // The announcements need the browse opened above. announce() must return true even for the
        // services the discovery then leaves out of its list, such as the one on port 0.
        for (const Advert &advert : adverts)
            QVERIFY(browser.announce(companion(advert)));
        QCOMPARE(describe(discovery.devices()), expected);
        waitTask(discovery.dispose());
    }

    void ipv4Addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        const QList<std::pair<const char *, bool>> rows{
            {"10.0.0.1", true},     {"010.0.0.1", true},  {"255.255.255.255", true}, {"10.0.0", false},
            {"10.0.0.256", false},  {"a.b.c.d", false},   {"1.2.3.4.5", false},      {"1..2.3", false},
            {"+1.2.3.4", false},    {"-0.2.3.4", false},  {" 1.2.3.4", false},       {"", false},
        };
        // The empty text is given a row name of its own, so that a failure can be told apart in
        // the output.
        for (const auto &[text, expected] : rows)
            QTest::newRow(text[0] ? text : "empty") << QString::fromLatin1(text) << expected;
    }
    void ipv4Addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(isIpv4(text), expected);
    }

    // Each browse starts and stops its own browser; the devices of both are returned.
    void browseTwiceKeepsWhatWasFound()
    {
        FakeDnsSdBrowser browser;
        AppleTvDiscovery discovery(&browser);
        // Attached before the first browse, because the signal sent on start is part of the count
        // checked below.
        QSignalSpy changes(&discovery, &AppleTvDiscovery::devicesChanged);
        // Set before browse() is called, so that the announcement falls inside the 200 ms window,
        // about 20 ms after it opens.
        QTimer::singleShot(20, &discovery, [&] { browser.announce(companion({"Den", {"10.0.0.2"}})); });
        QCOMPARE(describe(waitTask(discovery.browse(200))), QStringList{"Den 10.0.0.2:49153"});
        QVERIFY(!discovery.isStarted());
        QVERIFY(browser.browses[0].isNull()); // stopped and released
        QCOMPARE(changes.size(), 2); // once on start, once for Den

        QTimer::singleShot(20, &discovery, [&] { browser.announce(companion({"Attic", {"10.0.0.9"}})); });
        // Only Attic is announced this time. Den must come from what the first browse left behind,
        // and the merged list is sorted again.
        QCOMPARE(describe(waitTask(discovery.browse(200))),
                 (QStringList{"Attic 10.0.0.9:49153", "Den 10.0.0.2:49153"}));
        QCOMPARE(browser.started, 2);

        waitTask(discovery.dispose());
        // Read after the dispose, so that the comparison covers the late announcement alone and
        // not signals sent while disposing.
        const qsizetype before = changes.size();
        QVERIFY(!browser.announce(companion({"Late", {"10.0.0.7"}})));
        QCOMPARE(changes.size(), before);
    }

    // Covers two ways a start can fail: the browser reports an error, or there is no browser at
    // all. In both the exception must reach whoever waits for the task, and isStarted() must be
    // false afterwards; a leftover started state could keep a later start from doing its work.
    void startFailureStopsAndReachesTheCaller()
    {
        FakeDnsSdBrowser browser;
        browser.failWith = QStringLiteral("cannot open the mDNS socket");
        AppleTvDiscovery discovery(&browser);
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(discovery.browse(50)));
        QVERIFY(!discovery.isStarted());

        // Browsing can start again once the browser works.
        browser.failWith.reset();
        waitTask(discovery.start());
        QVERIFY(discovery.isStarted());
        waitTask(discovery.dispose());

        // Constructing without a browser is allowed; the error comes when start() is awaited.
        AppleTvDiscovery without(nullptr);
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(without.start()));
        QVERIFY(!without.isStarted());
    }
};

QTEST_GUILESS_MAIN(TestAppleTvDiscovery)
#include "tst_appletv_discovery.moc"
