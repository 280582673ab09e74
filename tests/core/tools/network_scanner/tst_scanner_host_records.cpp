// The pure parts of a scanned host: catalog suggestions, import validation,
// port labels, web links, the ARP table reader, page titles and banners.
#include "core/data/product_item.h"
#include "core/tools/network_scanner/arp_table.h"
#include "core/tools/network_scanner/catalog_ip_matcher.h"
#include "core/tools/network_scanner/device_list_importer.h"
#include "core/tools/network_scanner/device_product_matcher.h"
#include "core/tools/network_scanner/host_enrichment_probes.h"
#include "core/tools/network_scanner/http_metadata_parser.h"
#include "core/tools/network_scanner/scanned_host_web_urls.h"
#include "core/tools/network_scanner/service_names.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::scanner;

namespace {

DeviceItem savedDevice(const QString &tag, const QString &ip)
{
    DeviceItem item;
    item.tag = tag;
    item.ipaddr = ip;
    return item;
}

const char kArpHeader[] = "IP address       HW type     Flags       HW address            Mask     Device\n";

} // namespace

class TestScannerHostRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogMatch_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("hints");
        QTest::addColumn<QString>("kvId");
        QTest::newRow("switch factory address") << "192.168.168.254" << 3 << "735";
        QTest::newRow("encoder default") << "192.168.168.55" << 2 << "604";
        QTest::newRow("controller LAN1") << "169.254.1.1" << 2 << "670";
        QTest::newRow("reference lab") << "192.168.10.11" << 1 << "758";
        QTest::newRow("kv627 decoder default") << "192.168.1.12" << 2 << "627";
        QTest::newRow("nothing documented") << "192.168.1.57" << 0 << "";
    }
    void catalogMatch()
    {
        QFETCH(QString, ip);
        QFETCH(int, hints);
        QFETCH(QString, kvId);
        ScannedHost host(ip);
        CatalogIpMatcher::applyTo(host);
        QCOMPARE(host.catalogHints.size(), hints);
        QCOMPARE(host.kvId.value_or(QString()), kvId);
        if (ip == QStringLiteral("192.168.168.254")) {
            QCOMPARE(host.catalogHints,
                     (QStringList{QStringLiteral("RO-604 family post-factory-reset IP"),
                                  QStringLiteral("KV-735 / KV-736 factory IP"),
                                  QStringLiteral("KV-735 / KV-736 factory subnet")}));
        }
    }

    void matcherKeepsAChosenProduct()
    {
        ScannedHost host(QStringLiteral("192.168.168.254"));
        host.kvId = QStringLiteral("612");
        host.catalogHints = {QStringLiteral("old")};
        CatalogIpMatcher::applyTo(host);
        QCOMPARE(*host.kvId, QStringLiteral("612"));
        QCOMPARE(host.catalogHints.size(), 3);
    }

    void productDefaultsAndImportability()
    {
        ProductItem product;
        product.id = 42;
        product.kvId = QStringLiteral("735");
        product.modelName = QStringLiteral("X");
        ScannedHost host(QStringLiteral("192.168.1.57"), {.state = ScannedHostState::alive});
        host.tag = QStringLiteral("   ");
        host.applyProductDefaults(product);
        QCOMPARE(host.tag, QStringLiteral("X-57"));
        QCOMPARE(*host.productId, qint64(42));
        QCOMPARE(*host.kvId, QStringLiteral("735"));
        host.tag = QStringLiteral("Mine");
        host.applyProductDefaults(product);
        QCOMPARE(host.tag, QStringLiteral("Mine"));

        QVERIFY(!host.canImport());
        host.managed = true;
        QVERIFY(host.canImport());
        host.stale = true;
        QVERIFY(!host.canImport());
        host.stale = false;
        host.existingDeviceTag = QString();
        QVERIFY2(host.canImport(), "an empty existing tag is not a device in the list");
        host.existingDeviceTag = QStringLiteral("There");
        QVERIFY(!host.canImport());

        QCOMPARE(DeviceProductMatcher::findByKvId({product}, QStringLiteral("735"))->id, qint64(42));
        QVERIFY(!DeviceProductMatcher::findByKvId({product}, std::nullopt));
        QVERIFY(!DeviceProductMatcher::findByKvId({product}, QStringLiteral("73")));
    }

    void validation_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("tagError");
        QTest::addColumn<QString>("ipError");
        QTest::newRow("free") << "Rack" << "10.0.0.9" << "" << "";
        QTest::newRow("blank tag") << "   " << "10.0.0.9" << "Tag is required" << "";
        QTest::newRow("taken tag, trimmed") << " Lobby " << "10.0.0.9" << "Tag \"Lobby\" already exists" << "";
        QTest::newRow("tag differs in case") << "lobby" << "10.0.0.9" << "" << "";
        QTest::newRow("taken address") << "Rack" << "10.0.0.1"
                                       << "" << "IP 10.0.0.1 is already in your device list (Lobby)";
        QTest::newRow("address is matched whole") << "Rack" << "10.0.0.10" << "" << "";
    }
    void validation()
    {
        QFETCH(QString, tag);
        QFETCH(QString, ip);
        QFETCH(QString, tagError);
        QFETCH(QString, ipError);
        const QList<DeviceItem> devices{savedDevice(QStringLiteral("Lobby"), QStringLiteral("10.0.0.1"))};
        QCOMPARE(DeviceListImporter::validateTag(tag, devices).value_or(QString()), tagError);
        QCOMPARE(DeviceListImporter::validateIp(ip, devices).value_or(QString()), ipError);
    }

    void deviceItemForHost()
    {
        ProductItem product;
        product.id = 7;
        product.kvId = QStringLiteral("758");
        product.kvIdAlt = QStringLiteral("758b");
        product.displayName = QStringLiteral("KV-758");
        ScannedHost host(QStringLiteral("10.0.0.5"));
        host.tag = QStringLiteral(" Rack ");
        host.password = QStringLiteral("pw");
        const DeviceItem item = DeviceListImporter::buildDeviceItem(host, 4, product);
        QCOMPARE(item.id.get(), qint64(-1));
        QCOMPARE(item.modelid.get(), qint64(7));
        QCOMPARE(item.kvIdAlt.get(), QStringLiteral("758b"));
        QCOMPARE(item.tag.get(), QStringLiteral("Rack"));
        QCOMPARE(item.username.value(), QStringLiteral("admin"));
        QCOMPARE(item.password.value(), QStringLiteral("pw"));
        QCOMPARE(item.layoutData.get(), QString());
        QCOMPARE(item.listorder.get(), qint64(4));
        QCOMPARE(item.toMap().size(), size_t(15));
    }

    void portLabels_data()
    {
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<QString>("summary");
        QTest::newRow("sorted with names") << QList<int>{8443, 22, 9002} << "ssh, https-alt, kelzo-udp";
        QTest::newRow("unnamed") << QList<int>{5000} << "tcp/5000";
        QTest::newRow("web") << QList<int>{8080, 80, 443, 23} << "telnet, http, https, http-alt";
        QTest::newRow("none") << QList<int>{} << "";
    }
    void portLabels()
    {
        QFETCH(QList<int>, ports);
        QFETCH(QString, summary);
        QCOMPARE(ServiceNames::summarizePorts(ports), summary);
    }

    void webLinks_data()
    {
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("title");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("8080 only") << QList<int>{8080} << false << true << QStringList{"http://10.0.0.5:8080"}
                                   << QStringList{"http://10.0.0.5:8080"};
        QTest::newRow("80 and 443") << QList<int>{80, 443} << false << false
                                    << QStringList{"https://10.0.0.5", "http://10.0.0.5"}
                                    << QStringList{"https://10.0.0.5", "http://10.0.0.5"};
        QTest::newRow("every web port") << QList<int>{80, 8443, 8080, 443, 22} << false << false
                                        << QStringList{"https://10.0.0.5", "https://10.0.0.5:8443",
                                                       "http://10.0.0.5:8080", "http://10.0.0.5"}
                                        << QStringList{"https://10.0.0.5", "https://10.0.0.5:8443",
                                                       "http://10.0.0.5:8080", "http://10.0.0.5"};
        QTest::newRow("subject without a web port") << QList<int>{22} << true << true
                                                    << QStringList{"https://10.0.0.5"} << QStringList{"https://10.0.0.5"};
        QTest::newRow("title without a web port") << QList<int>{} << false << true << QStringList{"http://10.0.0.5"}
                                                  << QStringList{"http://10.0.0.5"};
        QTest::newRow("nothing") << QList<int>{22, 23} << false << false << QStringList{} << QStringList{};
    }
    void webLinks()
    {
        QFETCH(QList<int>, ports);
        QFETCH(bool, tls);
        QFETCH(bool, title);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, labels);
        ScannedHost host(QStringLiteral("10.0.0.5"));
        host.openPorts = ports;
        if (tls)
            host.tlsSubject = QStringLiteral("CN = x");
        if (title)
            host.httpTitle = QStringLiteral("Device");
        QCOMPARE(ScannedHostWebUrls::forHost(host), urls);
        QCOMPARE(ScannedHostWebUrls::primaryFor(host).value_or(QString()), urls.value(0));
        QStringList shown;
        for (const QString &url : urls)
            shown << ScannedHostWebUrls::labelFor(url);
        QCOMPARE(shown, labels);
    }

    void explicitDefaultPortLabel()
    {
        QCOMPARE(ScannedHostWebUrls::labelFor(QStringLiteral("http://10.0.0.5:80/x")), QStringLiteral("http://10.0.0.5"));
        QCOMPARE(ScannedHostWebUrls::labelFor(QStringLiteral("https://10.0.0.5:443")), QStringLiteral("https://10.0.0.5"));
        QCOMPARE(ScannedHostWebUrls::labelFor(QStringLiteral("http://10.0.0.5:443")), QStringLiteral("http://10.0.0.5"));
    }

    void arpLines_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mac");
        const QString head = QString::fromLatin1(kArpHeader);
        QTest::newRow("complete entry") << head + "10.0.0.1         0x1         0x2         aa:bb:cc:dd:ee:0f     *        eth0\n"
                                        << "10.0.0.1" << "aa:bb:cc:dd:ee:0f";
        QTest::newRow("dash upper-case MAC") << head + "10.0.0.1   0x1  0x2  AA-BB-CC-DD-EE-0F  *  eth0\n" << "10.0.0.1"
                                             << "aa:bb:cc:dd:ee:0f";
        QTest::newRow("incomplete entry") << head + "10.0.0.1         0x1         0x0         00:00:00:00:00:00     *        eth0\n"
                                          << "10.0.0.1" << "";
        QTest::newRow("single-digit groups") << head + "10.0.0.1   0x1  0x2  a:b:c:d:e:f  *  eth0\n" << "10.0.0.1" << "";
        QTest::newRow("seven groups") << head + "10.0.0.1   0x1  0x2  01:22:33:44:55:66:77  *  eth0\n" << "10.0.0.1"
                                      << "";
        QTest::newRow("beside 10.0.0.10") << head + "10.0.0.10        0x1         0x2         11:11:11:11:11:11     *        eth0\n"
                                                    "10.0.0.1         0x1         0x2         22:22:22:22:22:22     *        eth0\n"
                                          << "10.0.0.1" << "22:22:22:22:22:22";
        QTest::newRow("only 10.0.0.10") << head + "10.0.0.10        0x1         0x2         11:11:11:11:11:11     *        eth0\n"
                                        << "10.0.0.1" << "";
        QTest::newRow("address only in another field") << head + "10.0.0.2   0x1  0x2  11:11:11:11:11:11  *  10.0.0.1\n"
                                                       << "10.0.0.1" << "";
        QTest::newRow("empty table") << QString() << "10.0.0.1" << "";
        QTest::newRow("empty address") << head + "10.0.0.1   0x1  0x2  aa:bb:cc:dd:ee:ff  *  eth0\n" << "" << "";
    }
    void arpLines()
    {
        QFETCH(QString, table);
        QFETCH(QString, ip);
        QFETCH(QString, mac);
        QCOMPARE(ArpTable::macFromTable(table, ip).value_or(QString()), mac);
    }

    void arpTableFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("arp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kArpHeader);
        file.write("10.9.9.10   0x1  0x2  02:00:00:aa:bb:cc  *  v0\n");
        file.close();
        QCOMPARE(ArpTable(path).lookupMacAddress(QStringLiteral("10.9.9.10")).value_or(QString()),
                 QStringLiteral("02:00:00:aa:bb:cc"));
        QVERIFY(!ArpTable(dir.filePath(QStringLiteral("missing"))).lookupMacAddress(QStringLiteral("10.9.9.10")));
    }

    void titles_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "<html><title>Switch</title></html>" << "Switch";
        QTest::newRow("capitals, attributes, blanks") << "<TITLE lang=\"en\">  Web UI \n</TITLE>" << "Web UI";
        QTest::newRow("entities") << "<title>Tom &amp; Jerry&#39;s &lt;box&gt; &quot;x&quot;</title>"
                                  << "Tom & Jerry's <box> \"x\"";
        QTest::newRow("ampersand entity of lt") << "<title>a &amp;lt; b</title>" << "a < b";
        QTest::newRow("empty") << "<title>  </title>" << "";
        QTest::newRow("missing") << "<html>no title</html>" << "";
        QTest::newRow("unclosed") << "<title>never closed" << "";
        QTest::newRow("first of two") << "<title>One</title><title>Two</title>" << "One";
    }
    void titles()
    {
        QFETCH(QString, html);
        QFETCH(QString, title);
        QCOMPARE(HttpMetadataParser::parseTitle(html).value_or(QString()), title);
    }

    void bannerLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("ssh with CR LF") << QByteArray("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\nmore\r\n")
                                        << "SSH-2.0-OpenSSH_9.2p1 Debian-2";
        QTest::newRow("leading blank lines") << QByteArray("\r\n\r\n  Login: \n") << "Login:";
        QTest::newRow("200 characters") << QByteArray(200, 'b') << QString(120, u'b') + QStringLiteral("…");
        QTest::newRow("exactly 120") << QByteArray(120, 'c') << QString(120, u'c');
        QTest::newRow("blanks only") << QByteArray(" \r\n ") << "";
        QTest::newRow("malformed UTF-8") << QByteArray("ok\xff\xfe") << QStringLiteral("ok\uFFFD\uFFFD");
    }
    void bannerLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QCOMPARE(HostEnrichmentProbes::firstBannerLine(bytes).value_or(QString()), line);
    }

    void enrichmentDetails()
    {
        ScannedHost host(QStringLiteral("10.0.0.5"));
        QVERIFY(!host.hasEnrichmentDetails());
        host.catalogHints = {QStringLiteral("x")};
        QVERIFY(host.hasEnrichmentDetails());
        host.catalogHints.clear();
        host.macAddress = QStringLiteral("aa:bb:cc:dd:ee:ff");
        QVERIFY(host.hasEnrichmentDetails());
        host.macAddress.reset();
        host.openPorts = {22, 8443};
        QCOMPARE(host.openPortsSummary(), QStringLiteral("ssh, https-alt"));
    }
};

QTEST_GUILESS_MAIN(TestScannerHostRecords)
#include "tst_scanner_host_records.moc"
