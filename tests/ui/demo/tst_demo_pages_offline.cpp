// Every sample of the demo list opens its page, and a matrix's page reads its
// device, without one connection attempt, datagram or multicast join: every
// socket, server and HTTP request of the program asks the application's proxy
// factory first, and the test's factory keeps a list; a UDP socket, which any
// datagram and any multicast join needs, is refused there, so nothing leaves
// even when a page tries. The program's DNS-SD service counts its browses.
// Nor does a demo ask its own device for what it cannot answer. The Dante
// demo and the demo's remote hub show their devices and members, and route
// and send without the network; the Dante demo says that it shows sample
// devices and does not scan.
#include "core/dante/dante_routing_model.h"
#include "core/devices/framework/matrix_device.h"
#include "platform/mdns_browser.h"
#include "platform/platform_services.h"
#include "support/log_capture.h"
#include "ui/devices/dante/main_page.h"
#include "ui/devices/framework/device_page.h"
#include "ui/demo/demo_list.h"
#include "ui/home/home_fixture.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/main_page.h"
#include "ui/widgets/busy_spinner.h"

#include <QNetworkProxyFactory>
#include <QTimer>
#include <QToolButton>

using namespace kelzo;

namespace {

// What the program's sockets asked for: connections (TCP sockets, servers,
// HTTP requests) and UDP sockets, which are refused.
struct NetworkAsks {
    QStringList connections;
    QStringList datagramSockets;
    QStringList browses;

    bool none() const { return connections.isEmpty() && datagramSockets.isEmpty() && browses.isEmpty(); }
    QString said() const
    {
        QStringList parts;
        if (!connections.isEmpty())
            parts << QStringLiteral("connections to ") + connections.join(QStringLiteral(", "));
        if (!datagramSockets.isEmpty())
            parts << QStringLiteral("UDP sockets on ") + datagramSockets.join(QStringLiteral(", "));
        if (!browses.isEmpty())
            parts << QStringLiteral("DNS-SD browses for ") + browses.join(QStringLiteral(", "));
        return parts.join(QStringLiteral("; "));
    }
    void clear() { *this = NetworkAsks{}; }
};

class CountingProxies : public QNetworkProxyFactory
{
public:
    explicit CountingProxies(NetworkAsks &asks) : m_asks(asks) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString where = QStringLiteral("%1:%2").arg(query.peerHostName()).arg(query.peerPort());
        if (query.queryType() == QNetworkProxyQuery::UdpSocket) {
            m_asks.datagramSockets << where;
            // A proxy that carries no datagrams: the socket binds nothing.
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
        }
        m_asks.connections << where;
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    NetworkAsks &m_asks;
};

// The program's DNS-SD service, as the application registers it, counting
// its browses: each would join the multicast group and send queries.
class CountingBrowser : public DnsSdBrowser
{
public:
    explicit CountingBrowser(NetworkAsks &asks) : m_asks(asks) {}
    std::unique_ptr<DnsSdBrowse> startBrowse(const QStringList &types) override
    {
        m_asks.browses << types.join(QLatin1Char('+'));
        return m_real.startBrowse(types);
    }

private:
    NetworkAsks &m_asks;
    MdnsBrowser m_real;
};

// Lets the work a page starts when it opens run its course: its first reads
// are answered by the demo in this process, a few turns of the loop later.
void runPendingWork()
{
    for (int turn = 0; turn < 50; ++turn) {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
    }
}

void countNetwork(test::HomeFixture &home, NetworkAsks &asks)
{
    QNetworkProxyFactory::setApplicationProxyFactory(new CountingProxies(asks));
    home.context().platform().registerService<DnsSdBrowser>(QStringLiteral("dns_sd"),
                                                           std::make_shared<CountingBrowser>(asks));
}

void shoot(QWidget *window, const QString &name)
{
    for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
        window->resize(size);
        test::saveScreenshot(window, name + QStringLiteral("_%1x%2").arg(size.width()).arg(size.height()));
    }
}

} // namespace

class TestDemoPagesOffline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }

    void everySampleOpensWithoutTheNetwork()
    {
        NetworkAsks asks;
        test::HomeFixture home;
        countNetwork(home, asks);
        DemoHomePage *demo = test::openDemoList(home);
        QVERIFY(demo);
        QVERIFY2(asks.none(), qPrintable(asks.said()));
        const QList<DeviceItem> samples = demo->controller()->demoDevices;
        QVERIFY(samples.size() > 20);
        QStringList problems;
        for (const DeviceItem &sample : samples) {
            const QString kvId = sample.kvId.get();
            if (kvId == QLatin1String("-3"))
                continue; // a web link opens the system's browser, not a page
            test::LogCapture log;
            test::waitTask(demo->controller()->onLogin(demo, sample));
            QTRY_VERIFY(home.navigator()->top() != demo);
            QTRY_VERIFY(home.navigator()->top()->isVisible());
            runPendingWork();
            // A matrix's page reads its device every few seconds: one read now.
            QWidget *top = home.navigator()->top();
            DevicePage *page = qobject_cast<DevicePage *>(top) ? qobject_cast<DevicePage *>(top) : top->findChild<DevicePage *>();
            if (page)
                if (const auto matrix = std::dynamic_pointer_cast<MatrixDevice>(page->deviceObject()))
                    test::waitTask(matrix->getAllSettings());
            if (!asks.none())
                problems << kvId + QStringLiteral(" asked for ") + asks.said();
            for (const QString &line : log.lines())
                if (line.contains(QLatin1String("status 404")) || line.contains(QLatin1String("Skipped ")))
                    problems << kvId + QStringLiteral(" logged ") + line;
            asks.clear();
            home.navigator()->pop();
            QTRY_COMPARE(home.navigator()->top(), demo);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(0x0a))));
    }

    // The Dante demo finds its three devices at once, with their channels,
    // and a route made on it goes nowhere.
    void danteDemoShowsItsDevices()
    {
        NetworkAsks asks;
        test::HomeFixture home;
        countNetwork(home, asks);
        DemoHomePage *demo = test::openDemoList(home);
        QVERIFY(demo);
        QTest::mouseClick(test::demoRow(demo, QStringLiteral("-15")), Qt::LeftButton);
        QTRY_VERIFY(home.navigator()->top() != demo);
        auto *page = home.navigator()->top()->findChild<dante::MainPage *>();
        if (!page)
            page = qobject_cast<dante::MainPage *>(home.navigator()->top());
        QVERIFY(page);
        QTRY_COMPARE(page->devices().size(), 3);
        QStringList names;
        for (const dante::DanteDiscoveredDevice &device : page->devices())
            names << device.name;
        QCOMPARE(names, (QStringList{"Amp-Rack", "FOH-Console", "Stage-Box"}));
        QCOMPARE(page->phase(), dante::DanteDiscoveryPhase::scanning);
        QVERIFY2(!page->phaseLabel().startsWith(QStringLiteral("Discovery error")), qPrintable(page->phaseLabel()));
        QCOMPARE(page->routingRows().size(), 11);
        // The banner says it is the demo's sample devices; nothing spins and no Stop offers to end a scan.
        QWidget *banner = page->banner();
        const auto *title = banner->findChild<QLabel *>(QStringLiteral("bannerTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Dante demo"));
        const QString phaseLine = banner->findChild<QLabel *>(QStringLiteral("bannerPhase"))->text();
        QVERIFY2(phaseLine.startsWith(QStringLiteral("Sample devices; nothing is scanned")), qPrintable(phaseLine));
        QVERIFY2(!phaseLine.contains(QStringLiteral("Scanning")), qPrintable(phaseLine));
        for (const BusySpinner *spinner : banner->findChildren<BusySpinner *>())
            QVERIFY(!spinner->isVisibleTo(banner));
        QVERIFY(!banner->findChild<QPushButton *>(QStringLiteral("bannerButton"))->isVisibleTo(banner));
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("tab_Routing")), Qt::LeftButton);
        QLabel *note = nullptr;
        QTRY_VERIFY((note = page->findChild<QLabel *>(QStringLiteral("routingInfoText"))) && note->isVisible());
        QVERIFY2(!note->text().contains(QStringLiteral("frame")), qPrintable(note->text()));
        shoot(home.window(), QStringLiteral("demo_dante_routing"));
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("tab_Devices")), Qt::LeftButton);
        shoot(home.window(), QStringLiteral("demo_dante"));

        const dante::DanteRxEndpoint rx = page->routingRows().first();
        const dante::DanteTxEndpoint tx = page->routingChoices().last();
        test::waitTask(page->_subscribeRow(rx, tx));
        QVERIFY(page->optimistic().contains(rx.key()));
        QCOMPARE(page->optimistic().value(rx.key()).txChannel, tx.channelName);
        QVERIFY2(asks.none(), qPrintable(asks.said()));
    }

    // The demo's hub holds the demo's remotes, all selected and online, and a
    // key sent to them goes nowhere.
    void demoHubShowsItsMembers()
    {
        NetworkAsks asks;
        test::HomeFixture home;
        countNetwork(home, asks);
        DemoHomePage *demo = test::openDemoList(home);
        QVERIFY(demo);
        QTest::mouseClick(test::demoRow(demo, QStringLiteral("-13")), Qt::LeftButton);
        QTRY_VERIFY(home.navigator()->top() != demo);
        auto *page = home.navigator()->top()->findChild<hub::MainPage *>();
        if (!page)
            page = qobject_cast<hub::MainPage *>(home.navigator()->top());
        QVERIFY(page);
        QTRY_COMPARE(page->members().size(), 10);
        QCOMPARE(page->subtitle(), QStringLiteral("10 remotes · all"));
        for (const DeviceItem &member : page->members()) {
            QVERIFY(member.isDemo());
            QTRY_COMPARE(page->onlineLabel(member), QStringLiteral("Online"));
        }
        shoot(home.window(), QStringLiteral("demo_remote_hub"));

        test::waitTask(page->fanOutKey(RemoteKey::volUp));
        int sent = 0;
        for (const DeviceItem &member : page->members()) {
            const QString outcome = page->rail()->row(member.id.get())->sendLine();
            QVERIFY2(outcome.isEmpty() || outcome == QLatin1String("Sent"), qPrintable(outcome));
            sent += outcome == QLatin1String("Sent");
        }
        QVERIFY(sent >= 5);
        // Adding would claim the user's records or sweep the LAN for decoders.
        auto *add = page->findChild<QToolButton *>(QStringLiteral("hubAdd"));
        QVERIFY(add);
        QVERIFY(!add->isEnabled());
        QVERIFY2(asks.none(), qPrintable(asks.said()));
    }
};

QTEST_MAIN(TestDemoPagesOffline)
#include "tst_demo_pages_offline.moc"
