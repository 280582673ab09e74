// Every sample of the demo list opens its page, and a matrix's page reads its
// device, without one connection attempt: every socket, server and HTTP
// request of the program asks the application's proxy factory first, and the
// test's factory keeps a list. Nor does a demo ask its own device for what it
// cannot answer.
#include "core/devices/framework/matrix_device.h"
#include "support/log_capture.h"
#include "ui/devices/framework/device_page.h"
#include "ui/demo/demo_list.h"
#include "ui/home/home_fixture.h"

#include <QNetworkProxyFactory>
#include <QTimer>

using namespace kelzo;

namespace {

class CountingProxies : public QNetworkProxyFactory
{
public:
    explicit CountingProxies(QStringList &asked) : m_asked(asked) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        m_asked << QStringLiteral("%1:%2").arg(query.peerHostName()).arg(query.peerPort());
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    QStringList &m_asked;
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

} // namespace

class TestDemoPagesOffline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everySampleOpensWithoutTheNetwork()
    {
        QStringList asked;
        QNetworkProxyFactory::setApplicationProxyFactory(new CountingProxies(asked));
        test::HomeFixture home;
        DemoHomePage *demo = test::openDemoList(home);
        QVERIFY(demo);
        QVERIFY(asked.isEmpty());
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
            if (!asked.isEmpty())
                problems << kvId + QStringLiteral(" asked for ") + asked.join(QStringLiteral(", "));
            for (const QString &line : log.lines())
                if (line.contains(QLatin1String("status 404")) || line.contains(QLatin1String("Skipped ")))
                    problems << kvId + QStringLiteral(" logged ") + line;
            asked.clear();
            home.navigator()->pop();
            QTRY_COMPARE(home.navigator()->top(), demo);
        }
        QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char(0x0a))));
    }
};

QTEST_MAIN(TestDemoPagesOffline)
#include "tst_demo_pages_offline.moc"
