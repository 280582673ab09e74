// The KV-751's decoder commands as sent: window opens and closes, binds with
// the stream's credentials only in their parameters, the configuration
// commands, and the chunking that keeps frames within 1400 bytes and 32 windows.
#include "core/devices/ip694/zuze_codec.h"
#include "core/devices/kv751/zuze_packets.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv751;

namespace {

const QString kDecoder = QStringLiteral("AA-BB-CC-DD-EE-01-00-00");

Ip694Source streamSource(const QString &url)
{
    Ip694Source s;
    s.id = QStringLiteral("cam");
    s.label = s.id;
    s.kind = Ip694SourceKind::stream;
    s.rtspUrl = url;
    s.encoderChannel = QStringLiteral("eb-51-ed-81-ee-93-49-02");
    return s;
}

} // namespace

class TestKv751ZuzePackets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paneOneOpensWithItsNumbers()
    {
        Ip694Source tx;
        tx.id = QStringLiteral("enc");
        tx.encoderChannel = QStringLiteral("112233445566");
        tx.encoderIp = QStringLiteral("10.0.0.7");
        const LayoutCell pane1 = Ip694LayoutCatalog::grid2x2().cells.first();
        const OpenPair pair = Ip694ZuzePackets::openPair(Ip694Canvas::p1080, pane1, kDecoder, QStringLiteral("10.0.0.9"), tx);
        QCOMPARE(toJsonText(pair.spec),
                 QStringLiteral("{\"cmd\":\"wnd\",\"cmd id\":56000,\"video channels\":[{\"channel id\":\"aa-bb-cc-dd-ee-01-00-00\","
                                "\"wnds\":[{\"dynamic\":\"false\",\"file\":\"*\",\"form\":\"rectangle\",\"handle\":1888888800,"
                                "\"layer\":1073741825,\"opt\":\"open\",\"pos\":\"0|0|960|540\",\"src\":\"11-22-33-44-55-66-00-01\","
                                "\"status\":1,\"streams\":[{\"v2\":\"1920|1080|25|H264\"},{\"v1\":\"704|576|25|H264\"}],\"uploadQ\":0}]}]}"));
        QCOMPARE(toJsonText(pair.bind),
                 QStringLiteral("{\"cmd\":\"wnd\",\"cmd id\":56001,\"video channels\":[{\"channel id\":\"11-22-33-44-55-66-00-01\","
                                "\"wnds\":[{\"decoders\":[{\"ip\":\"[10.0.0.9]:0\",\"mac\":\"aa-bb-cc-dd-ee-01-00-00\","
                                "\"pos\":\"0|0|1920|1080\",\"status\":1}],\"dynamic\":\"false\",\"file\":\"*\",\"form\":\"rectangle\","
                                "\"handle\":1888888800,\"layer\":1073741825,\"opt\":\"open\",\"params\":{\"audio_in_video\":0,"
                                "\"dest_ip\":\"10.0.0.7\",\"dest_port\":554,\"password\":\"\","
                                "\"stream_addr\":\"rtsp://10.0.0.7:554/chn0/main\",\"user\":\"\"},\"pos\":\"0|0|960|540\","
                                "\"src\":\"11-22-33-44-55-66-00-01/v2/1600000001/0\",\"status\":1,\"uploadQ\":0}]}]}"));
        QCOMPARE(Ip694ZuzePackets::handleOf(64), 1888888863);
    }

    void streamCredentialsGoOnlyIntoParams_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("streamAddr");
        QTest::newRow("plain, no port") << "rtsp://10.1.1.5/live" << 554 << "" << "" << "rtsp://10.1.1.5/live";
        QTest::newRow("credentials and port") << "rtsp://op:pa%24s@10.1.1.5:8554/live#x" << 8554 << "op" << "pa$s"
                                              << "rtsp://10.1.1.5:8554/live";
    }
    void streamCredentialsGoOnlyIntoParams()
    {
        QFETCH(QString, url);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, streamAddr);
        const OpenPair pair = Ip694ZuzePackets::openPair(Ip694Canvas::p720, LayoutCell{3, FracRect{0.5, 0.5, 0.5, 0.5}},
                                                         kDecoder, QStringLiteral("10.0.0.9"), streamSource(url));
        const Json &window = pair.bind["video channels"][0]["wnds"][0];
        const Json &params = window["params"];
        QCOMPARE(params["dest_ip"].get<QString>(), QStringLiteral("10.1.1.5"));
        QCOMPARE(params["dest_port"].get<int>(), port);
        QCOMPARE(params["user"].get<QString>(), user);
        QCOMPARE(params["password"].get<QString>(), password);
        QCOMPARE(params["stream_addr"].get<QString>(), streamAddr);
        QCOMPARE(window["pos"].get<QString>(), QStringLiteral("640|360|640|360"));
        QCOMPARE(window["decoders"][0]["pos"].get<QString>(), QStringLiteral("0|0|1280|720"));
        QCOMPARE(window["src"].get<QString>(), QStringLiteral("eb-51-ed-81-ee-93-49-02/v2/1600000003/0"));
        if (!password.isEmpty())
            QVERIFY(!toJsonText(pair.spec).contains(password));
    }

    void chunking()
    {
        const QList<QList<qint64>> closes = Ip694ZuzePackets::chunkSpecCloses(kDecoder, LayoutCell::managedBandHandles());
        QCOMPARE(closes.size(), 2);
        QCOMPARE(closes.at(0).size(), 32);
        QCOMPARE(closes.at(1).size(), 32);
        const int frame = int(ip694::ZuzeCodec::encode(Ip694ZuzePackets::closeSpecBatch(kDecoder, closes.at(0))).size());
        QVERIFY2(frame <= 1400, qPrintable(QString::number(frame)));
        QList<qint64> handles = LayoutCell::managedBandHandles().mid(0, 33);
        QCOMPARE(Ip694ZuzePackets::chunkSpecCloses(kDecoder, handles).last(), QList<qint64>{1888888832});
        QVERIFY(Ip694ZuzePackets::chunkSpecCloses(kDecoder, {}).isEmpty());

        // A window whose frame alone passes 1400 bytes still goes, alone.
        const SpecPane big{LayoutCell{1, FracRect{0, 0, 1, 1}}, QStringLiteral("0|0|1920|1080"), QString(1500, u'a')};
        const SpecPane small{LayoutCell{2, FracRect{0, 0, 1, 1}}, QStringLiteral("0|0|1|1"), QStringLiteral("aabbccddeeff")};
        const auto chunks = Ip694ZuzePackets::chunkSpecPanes(kDecoder, {small, big, small});
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks.at(1).size(), 1);
        // Binds: about two windows a frame, in order, never past 1400 bytes unless alone.
        QList<Json> binds;
        for (const LayoutCell &cell : Ip694LayoutCatalog::grid3x3().cells)
            binds << Ip694ZuzePackets::openPair(Ip694Canvas::p1080, cell, kDecoder, QStringLiteral("10.0.0.9"),
                                                streamSource(QStringLiteral("rtsp://10.1.1.5/live"))).bind;
        const auto bindChunks = Ip694ZuzePackets::chunkBindBodies(binds);
        int total = 0;
        for (const QList<Json> &c : bindChunks) {
            total += int(c.size());
            QVERIFY(ip694::ZuzeCodec::encode(Ip694ZuzePackets::bindOpenBatch(c)).size() <= 1400);
        }
        QCOMPARE(total, 9);
        QVERIFY(bindChunks.size() >= 4);
        QCOMPARE(Ip694ZuzePackets::bindOpenBatch({Json::object(), Json{{"video channels", 3}}})["video channels"].size(), 0u);
    }

    void closesSyncAndConfiguration()
    {
        QCOMPARE(toJsonText(Ip694ZuzePackets::closeBindBatch({BindClose{1888888800, QStringLiteral("112233445566"), 1600000001}})),
                 QStringLiteral("{\"cmd\":\"wnd\",\"cmd id\":56003,\"video channels\":[{\"channel id\":\"11-22-33-44-55-66-00-00\","
                                "\"wnds\":[{\"handle\":1888888800,\"key\":1600000001,\"opt\":\"close\"}]}]}"));
        QCOMPARE(toJsonText(Ip694ZuzePackets::wndSync(kDecoder)),
                 QStringLiteral("{\"cmd\":\"wnd sync\",\"cmd id\":55200,\"video channels\":[{\"channel id\":\"aa-bb-cc-dd-ee-01-00-00\",\"wnds\":[]}]}"));
        QCOMPARE(toJsonText(Ip694ZuzePackets::setRes(Ip694Canvas::p1080, kDecoder)),
                 QStringLiteral("{\"cmd\":\"config\",\"cmd id\":55100,\"mac\":\"aa-bb-cc-dd-ee-01-00-00\","
                                "\"params\":[{\"video channels[0]/res\":\"1920*1080|88|148|44|4|36|5|148500|1920|1080\"}]}"));
        QCOMPARE(toJsonText(Ip694ZuzePackets::osdInfo(Ip694OsdColor::white, Ip694OsdCorner::rb, kDecoder)),
                 QStringLiteral("{\"cmd\":\"config\",\"cmd id\":55156,\"mac\":\"aa-bb-cc-dd-ee-01-00-00\","
                                "\"params\":[{\"video channels[0]/text pos\":4},{\"video channels[0]/text color\":1}]}"));
        QCOMPARE(toJsonText(Ip694ZuzePackets::deviceName(kDecoder, QStringLiteral("Lobby"))),
                 QStringLiteral("{\"cmd\":\"config\",\"cmd id\":55157,\"mac\":\"aa-bb-cc-dd-ee-01-00-00\",\"name\":\"Lobby\"}"));
        QCOMPARE(Ip694ZuzePackets::idOsd(kDecoder, true)["params"][0]["video channels[0]/test pattern"].get<int>(), 4);
        QCOMPARE(Ip694ZuzePackets::idOsd(kDecoder, false)["params"][0]["video channels[0]/test pattern"].get<int>(), 0);
    }

    void deviceNames()
    {
        QCOMPARE(Ip694DeviceName::normalize(QStringLiteral("  0123456789abcdef ")), QStringLiteral("0123456789abcdef"));
        QCOMPARE(Ip694DeviceName::normalize(QStringLiteral("0123456789abcdefg")), std::nullopt);
        QCOMPARE(Ip694DeviceName::normalize(QStringLiteral("   ")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKv751ZuzePackets)
#include "tst_kv751_zuze_packets.moc"
