// The Dante page over the program's own mDNS querier, against adverts of a
// real mDNS responder (python3-zeroconf) inside this test's own network
// namespace: the devices found are listed, and a row routed to one of them
// reaches the fake Dante device behind the advert.
#include "dante_page_host.h"

#include "core/dante/dante_discovery.h"
#include "peers/dante/fake_dante_device.h"
#include "platform/mdns_browser.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace kelzo;
using namespace kelzo::dante;
using test::DantePageHost;
using test::FakeDanteDevice;

namespace {

// Merges stdout and stderr into out and returns the exit code. A program that cannot start,
// crashes or runs past 20 seconds gives -1, so a caller comparing with 0 treats them all as
// failure.
int run(const QString &program, const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
        // Killing is followed by a short wait so that the process has normally ended before
        // QProcess is destroyed.
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QJsonObject advert(const QString &type, const QString &name, int port, const QString &host, const QString &address,
                   const QJsonObject &txt)
{
    return {{"type", type}, {"name", name}, {"port", port}, {"host", host}, {"address", address}, {"txt", txt}};
}

} // namespace

class TestDantePageNetnsPeer : public QObject
{
    Q_OBJECT

    QProcess m_publisher;
    std::unique_ptr<FakeDanteDevice> m_stage;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QSKIP("needs the ip tool (iproute2)");
        QString links;
        // With -o each link takes one line, so exactly one line means that loopback is the only
        // interface. This has to be checked before the steps below, which change the multicast
        // flag and the routes of whatever namespace the test runs in.
        if (run(QStringLiteral("ip"), {"-o", "link", "show"}, &links) != 0
            || links.trimmed().split(QLatin1Char('\n')).size() != 1)
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty() || run(python, {"-c", "import zeroconf"}) != 0)
            QSKIP("needs python3-zeroconf, the mDNS responder the adverts come from");
        for (const QStringList &step : {QStringList{"link", "set", "lo", "multicast", "on"},
                                        QStringList{"route", "add", "224.0.0.0/4", "dev", "lo"}}) {
            QString out;
            QVERIFY2(run(QStringLiteral("ip"), step, &out) == 0, qPrintable(out));
        }
        m_stage = std::make_unique<FakeDanteDevice>();
        QVERIFY(m_stage->isBound());
        const QString ip = m_stage->ip();
        // Four adverts describe one device. The part after the @ ties a channel to Stage-Box, and
        // the CMC advert brings the model that the test waits for. All carry the fake device's
        // address, so it must be bound first.
        const QJsonArray adverts{
            advert("_netaudio-arc._udp", "Stage-Box", 4440, "stage-box", ip, {{"router_vers", "4.4.1.3"}}),
            advert("_netaudio-chan._udp", "In 1@Stage-Box", 4455, "stage-box", ip, {{"id", "1"}, {"rate", "48000"}}),
            advert("_netaudio-chan._udp", "In 2@Stage-Box", 4455, "stage-box", ip, {{"id", "2"}, {"rate", "48000"}}),
            advert("_netaudio-cmc._udp", "Stage-Box", 8800, "stage-box", ip, {{"mf", "Acme Audio"}, {"model", "SB-16"}}),
        };
        const QString script = test::TestRoot::sourceDir() + QStringLiteral("/tests/peers/dnssd/publish_services.py");
        m_publisher.start(python, {script, QString::fromUtf8(QJsonDocument(adverts).toJson(QJsonDocument::Compact)),
                                   QStringLiteral("127.0.0.1")});
        QVERIFY(m_publisher.waitForStarted(5000));
        // The script's first line is "ready". Waiting for it keeps the test from browsing before
        // the adverts are registered.
        QVERIFY2(m_publisher.waitForReadyRead(30000), m_publisher.readAllStandardError().constData());
        QCOMPARE(m_publisher.readLine().trimmed(), QByteArray("ready"));
    }

    void cleanupTestCase()
    {
        // After a skip in initTestCase the publisher was never started and there is nothing to
        // stop. Otherwise closing its stdin asks it to end, and it is killed only when that takes
        // over 5 seconds.
        if (m_publisher.state() != QProcess::NotRunning) {
            m_publisher.closeWriteChannel();
            if (!m_publisher.waitForFinished(5000))
                m_publisher.kill();
            m_publisher.waitForFinished(2000);
        }
        m_stage.reset();
    }

    void discoversAndRoutesOverArc()
    {
        // Declared before the host, so it is destroyed after the host whose page uses it.
        MdnsBrowser browser;
        DantePageHost host;
        MainPage *page = host.open(host.storedEntry(QStringLiteral("Rack Dante")), &browser);
        QVERIFY(page);
        // Adverts arrive one by one, so a device may first appear without its channels or model.
        // Only the complete picture counts as found.
        const auto found = [&] {
            const QList<DanteDiscoveredDevice> devices = page->devices();
            return devices.size() == 1 && devices[0].channels.size() == 2 && devices[0].model;
        };
        QTRY_VERIFY_WITH_TIMEOUT(found(), 15000);
        QCOMPARE(page->devices().constFirst().ip, std::optional<QString>(m_stage->ip()));
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("deviceCard_Stage-Box")));
        host.screenshot(QStringLiteral("dante_page_netns_devices"));

        page->selectTab(1);
        // Row keys are receiving device and channel id: "Stage-Box|2" is the receiver In 2, which
        // is routed here to In 1 of the same device.
        auto *card = page->findChild<QWidget *>(QStringLiteral("routingRow_Stage-Box|2"));
        QVERIFY(card);
        auto *combo = card->findChild<QComboBox *>(QStringLiteral("txSource"));
        const int index = combo->findText(QStringLiteral("Stage-Box / In 1"));
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it itself.
        Q_EMIT combo->activated(index);
        QTRY_VERIFY_WITH_TIMEOUT(host.message().startsWith(QStringLiteral("Subscribed ")), 5000);
        // A Route names the transmit channel first and the device second.
        QCOMPARE(m_stage->subscriptions.value(2), (FakeDanteDevice::Route{"In 1", "Stage-Box"}));
        QVERIFY(host.closePage());
    }
};

QTEST_MAIN(TestDantePageNetnsPeer)
#include "tst_dante_page_netns_peer.moc"
