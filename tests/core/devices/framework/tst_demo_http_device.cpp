// The framework's form of a demo with a plain HTTP interface: the requests a
// family names are answered by its handlers, a path ending in "*" names the
// paths that start so, anything else is "404 Not Found"; a function the demo
// lacks is refused with a reason that reaches the family through the transport.
#include "core/devices/framework/demo_http_device.h"
#include "core/devices/framework/demo_refusal.h"
#include "core/devices/framework/device_transport.h"
#include "core/app/app_context.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

class Lamp : public DemoHttpDevice
{
public:
    Lamp()
    {
        serve("GET", QStringLiteral("/state"), [this](const Request &) { return text(m_on ? "on" : "off"); });
        serve("GET", QStringLiteral("/set*"), [this](const Request &request) {
            m_on = queryOf(request) == QLatin1String("power=on");
            return text("OK");
        });
        serve("POST", QStringLiteral("/firmware"), [](const Request &) { return demoRefusal(QStringLiteral("No firmware in the demo")); });
    }

private:
    bool m_on = false;
};

} // namespace

class TestDemoHttpDevice : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    DeviceTransport transport()
    {
        return DeviceTransport(m_sandbox.context().http(), [] { return std::unique_ptr<DemoEndpoint>(new Lamp); });
    }

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("named path") << QByteArray("GET") << "/state" << 200 << QByteArray("off");
        QTest::newRow("named path with a query") << QByteArray("GET") << "/state?x=1" << 200 << QByteArray("off");
        QTest::newRow("prefix") << QByteArray("GET") << "/set?power=on" << 200 << QByteArray("OK");
        QTest::newRow("other method") << QByteArray("POST") << "/state" << 404 << QByteArray("Not Found");
        QTest::newRow("unknown path") << QByteArray("GET") << "/states" << 404 << QByteArray("Not Found");
    }
    void answers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Lamp lamp;
        const HttpResponse reply = lamp.answer({method, QStringLiteral("10.0.0.1"), path, {}, {}});
        QCOMPARE(reply.statusCode, status);
        QCOMPARE(reply.body, body);
    }

    // What the demo was sent it keeps: the next request reads it.
    void keepsItsState()
    {
        DeviceTransport lamp = transport();
        QCOMPARE(waitTask(lamp.get(QStringLiteral("http://10.0.0.1/set?power=on"))).statusCode, 200);
        QCOMPARE(waitTask(lamp.get(QStringLiteral("http://10.0.0.1/state"))).body, QByteArray("on"));
    }

    // A refusal reaches the family as the client's error for a 501, with the
    // reason it names; other errors and replies carry none.
    void refusalCarriesItsReason()
    {
        DeviceTransport lamp = transport();
        try {
            waitTask(lamp.post(QStringLiteral("http://10.0.0.1/firmware"), "image"));
            QFAIL("the refusal did not throw");
        } catch (const HttpError &error) {
            QCOMPARE(refusalOf(error), std::optional<QString>(QStringLiteral("No firmware in the demo")));
        }
        QCOMPARE(refusalOf(KelzoException(QStringLiteral("other"))), std::nullopt);
        QCOMPARE(refusalOf(DemoEndpoint::reply(501, "x")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDemoHttpDevice)
#include "tst_demo_http_device.moc"
