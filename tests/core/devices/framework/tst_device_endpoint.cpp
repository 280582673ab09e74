// Device addresses as users type them, and the URLs built from them.
#include "core/devices/framework/device_endpoint.h"

#include <QtTest>

using namespace kelzo;

class TestDeviceEndpoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressesAndUrls_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url"); // of "/cgi/get.cgi"; empty: refused
        QTest::newRow("IPv4") << "192.168.1.20" << "http://192.168.1.20/cgi/get.cgi";
        QTest::newRow("IPv4 and port") << "192.168.1.20:8080" << "http://192.168.1.20:8080/cgi/get.cgi";
        QTest::newRow("blanks around") << "  10.0.0.5 " << "http://10.0.0.5/cgi/get.cgi";
        QTest::newRow("host name") << "switch-a.local" << "http://switch-a.local/cgi/get.cgi";
        // The scheme and port the user typed are kept, but the path is dropped: "/index.html"
        // gives way to the path passed to url().
        QTest::newRow("with scheme and path") << "https://10.0.0.5:8443/index.html" << "https://10.0.0.5:8443/cgi/get.cgi";
        // The colons of a bare IPv6 address are not taken for a port separator, and the URL gets
        // the brackets the user left out.
        QTest::newRow("IPv6 bare") << "fe80::1" << "http://[fe80::1]/cgi/get.cgi";
        QTest::newRow("IPv6 bracketed with port") << "[fe80::1]:81" << "http://[fe80::1]:81/cgi/get.cgi";
        QTest::newRow("empty") << "" << "";
        // This row and the next lie just outside and well above the valid ports 1 to 65535.
        QTest::newRow("port zero") << "10.0.0.5:0" << "";
        QTest::newRow("port too high") << "10.0.0.5:70000" << "";
        QTest::newRow("port not a number") << "10.0.0.5:http" << "";
        // Blanks are dropped only at the ends; one in the middle refuses the address.
        QTest::newRow("space inside") << "hello world" << "";
        QTest::newRow("unclosed bracket") << "[fe80::1:81" << "";
    }
    void addressesAndUrls()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        const auto endpoint = DeviceEndpoint::parse(address);
        // An empty url column marks a refusal, so parse must give no endpoint for exactly those
        // rows. The URL is compared only where there is an endpoint to ask.
        QCOMPARE(endpoint.has_value(), !url.isEmpty());
        if (endpoint)
            QCOMPARE(endpoint->url(QStringLiteral("/cgi/get.cgi")), url);
    }
};

QTEST_GUILESS_MAIN(TestDeviceEndpoint)
#include "tst_device_endpoint.moc"
