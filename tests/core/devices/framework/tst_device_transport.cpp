// The requests of a demo record reach the family's demo in the process,
// whatever host they name; without a demo the demo address is refused as the
// HTTP client refuses it.
#include "core/app/app_context.h"
#include "core/data/device_item.h"
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/framework/device_transport.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Sends each request back as its own answer, so a test can read from the body what reached the
// demo. The list it records into belongs to the caller and must outlive the demo.
class EchoDemo : public DemoEndpoint
{
public:
    explicit EchoDemo(QList<Request> *seen) : m_seen(seen) {}
    HttpResponse answer(const Request &request) override
    {
        m_seen->append(request);
        const int status = request.path.startsWith(QLatin1String("/broken")) ? 503 : 200;
        return reply(status, request.method + ' ' + request.host.toUtf8() + request.path.toUtf8() + ' ' + request.body);
    }

private:
    QList<Request> *m_seen;
};

} // namespace

class TestDeviceTransport : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
    QList<DemoEndpoint::Request> m_seen;
    int m_made = 0;
    bool m_hasDemo = true;

    // The factory reads m_hasDemo when it is called, not when the transport is built, so a test
    // can switch the demo on later. m_made counts only the demos really made; a null answer leaves
    // it alone.
    DeviceTransport transport()
    {
        return DeviceTransport(m_sandbox.context().http(), [this]() -> std::unique_ptr<DemoEndpoint> {
            if (!m_hasDemo)
                return nullptr;
            ++m_made;
            return std::make_unique<EchoDemo>(&m_seen);
        });
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so the counts and the
    // recorded requests start from nothing.
    void init()
    {
        m_seen.clear();
        m_made = 0;
        m_hasDemo = true;
    }

    void demoAnswersInProcessAndIsKept()
    {
        DeviceTransport demo = transport();
        // Building the transport makes no demo; the first request does.
        QVERIFY(!demo.demo());
        const HttpResponse got = waitTask(demo.get(QStringLiteral("http://999.999.999.999/cgi/get.cgi?cmd=panel_info&mode=2")));
        QCOMPARE(got.statusCode, 200);
        // The query stays part of the path the demo gets, and the host arrives as written although
        // it is no valid IPv4 address.
        QCOMPARE(got.body, QByteArray("GET 999.999.999.999/cgi/get.cgi?cmd=panel_info&mode=2 "));
        HttpOptions form;
        form.contentType = QStringLiteral("application/x-www-form-urlencoded");
        const HttpResponse posted =
            waitTask(demo.post(QStringLiteral("http://999.999.999.999/cgi/set.cgi?cmd=edit"), "_ds=1&a=%20b&_de=1", form));
        QCOMPARE(posted.body, QByteArray("POST 999.999.999.999/cgi/set.cgi?cmd=edit _ds=1&a=%20b&_de=1"));
        // Another unit of the same demo device: never the network.
        const HttpResponse unit = waitTask(demo.get(QStringLiteral("http://192.0.2.7:8080/cgi/get.cgi")));
        QCOMPARE(unit.body, QByteArray("GET 192.0.2.7:8080/cgi/get.cgi "));
        QCOMPARE(m_seen.size(), 3);
        // Index 1 is the POST. Its content type was given as an option and has to reach the demo
        // as a request header.
        QCOMPARE(findHeader(m_seen.at(1).headers, "content-type").value_or(QByteArray()),
                 QByteArray("application/x-www-form-urlencoded"));
        // Three requests to two different hosts were answered by one and the same demo.
        QCOMPARE(m_made, 1);
        QVERIFY(demo.demo());
    }

    // A status of 500 or more is the error the HTTP client raises for it.
    void serverErrorsThrowAsTheClientDoes()
    {
        DeviceTransport demo = transport();
        try {
            waitTask(demo.get(QStringLiteral("http://999.999.999.999/broken")));
            QFAIL("no error for status 503");
        } catch (const HttpError &error) {
            // The demo's 503 does not come back as a return value; the reply travels inside the
            // error, where the caller can still read its status.
            QCOMPARE(error.kind(), HttpErrorKind::badResponse);
            QVERIFY(error.response());
            QCOMPARE(error.response()->statusCode, 503);
        }
    }

    // A family without a demo: nothing is made, and the address is refused
    // before any I/O, as before.
    void withoutADemoTheAddressIsRefused()
    {
        m_hasDemo = false;
        DeviceTransport plain = transport();
        try {
            waitTask(plain.get(QStringLiteral("http://999.999.999.999/cgi/get.cgi")));
            QFAIL("the demo address was not refused");
        } catch (const HttpError &error) {
            QCOMPARE(error.kind(), HttpErrorKind::connectionError);
        }
        // The factory was free to answer null during the request, and that must leave the
        // transport without a demo rather than with an empty one.
        QVERIFY(!plain.demo());
        QVERIFY(!plain.reachesIpv4(kDemoAddress));
        // Made as soon as the record is a demo of a family that has one.
        m_hasDemo = true;
        // The earlier null was not remembered as final: the same transport asks the factory again,
        // and this question alone, without a request, makes the demo.
        QVERIFY(plain.reachesIpv4(kDemoAddress));
        QCOMPARE(m_made, 1);
        QVERIFY(plain.demo());
    }

    void reachesIpv4_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("withoutDemo");
        QTest::addColumn<bool>("withDemo");
        QTest::newRow("dotted") << "192.168.1.20" << true << true;
        QTest::newRow("dotted with port") << "127.0.0.1:8080" << true << true;
        QTest::newRow("demo") << "999.999.999.999" << false << true;
        // Refused without a demo although each part is within 0 to 255, so the range check alone
        // does not decide.
        QTest::newRow("no-login address") << "000.000.000.000" << false << true;
        QTest::newRow("part above 255") << "10.0.0.256" << false << true;
        QTest::newRow("host name") << "switch.local" << false << true;
        // The one row that a demo does not change: an empty address reaches nothing.
        QTest::newRow("empty") << "" << false << false;
    }
    void reachesIpv4()
    {
        QFETCH(QString, address);
        QFETCH(bool, withoutDemo);
        QFETCH(bool, withDemo);
        // Each half builds its own transport, so the answer with a demo does not depend on what
        // the first transport was asked.
        m_hasDemo = false;
        DeviceTransport plain = transport();
        QCOMPARE(plain.reachesIpv4(address), withoutDemo);
        m_hasDemo = true;
        DeviceTransport demo = transport();
        QCOMPARE(demo.reachesIpv4(address), withDemo);
    }
};

QTEST_GUILESS_MAIN(TestDeviceTransport)
#include "tst_device_transport.moc"
