// What the KV-752 routing page's tiles say and play: the lookups by name,
// each preview's stream address, and the tile texts, layouts and pictures
// drawn from the port lists.
#include "core/app/app_context.h"
#include "core/devices/kv752/device.h"
#include "core/common/value_helpers.h"
#include "support/sandbox.h"
#include "ui/devices/kv752/routing_lookups.h"
#include "ui/devices/kv752/routing_tiles.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv752;

namespace {

const Json kInputs = Json::array({
    {{"deviceType", "Transmitter"}, {"trueName", "ENC-001"}, {"aliasName", "Laptop"}, {"ip", "10.0.0.11"}},
    {{"deviceType", "Transmitter"}, {"trueName", "ENC-002"}, {"aliasName", "PC"}, {"ip", "10.0.0.12"}, {"txIp", "10.0.1.12"}},
    {{"deviceType", "Transmitter"}, {"trueName", "ENC-003"}, {"aliasName", "Demo"}, {"ip", "999.999.999.999"}},
});

Json decoder(const Json &fields)
{
    Json unit = {{"deviceType", "Receiver"}, {"trueName", "DEC-001"}, {"aliasName", "Lobby"}, {"ip", "10.0.0.31"}};
    unit.update(fields);
    return unit;
}

} // namespace

class TestKv752Tiles : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void lookups()
    {
        QCOMPARE(videoWallDisplayName(Json("Wall-01")), QStringLiteral("Wall-01"));
        QCOMPARE(videoWallDisplayName(Json("site_floor_Main")), QStringLiteral("Main"));
        QCOMPARE(videoWallDisplayName(Json("null")), QString());
        QVERIFY(!unitMatchesName(Json{{"aliasName", "null"}}, Json("null")));
        QVERIFY(unitMatchesName(Json{{"txName", "ENC-009"}}, Json("ENC-009")));
        // The first match that is a map; the copy is the caller's.
        const Json list = Json::array({"Laptop", {{"aliasName", "Laptop"}, {"n", 1}}});
        Json found = findPortMap(list, [](const Json &unit) { return unitMatchesName(unit, Json("Laptop")); });
        QCOMPARE(found.value("n", 0), 1);
        found["n"] = 2;
        QCOMPARE(list[1]["n"].get<int>(), 1);
        QVERIFY(findPortMap(Json::array({"Laptop"}), [](const Json &) { return true; }).empty());
    }

    void previewUrls_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("image");
        const QString own = QStringLiteral("rtsp://10.0.0.31:554/chn0/sub");
        QTest::newRow("encoder plays itself") << R"({"deviceType": "Transmitter", "ip": "10.0.0.11"})"
                                              << "rtsp://10.0.0.11:554/chn0/sub" << "rtsp://10.0.0.11:554/chn0/sub";
        QTest::newRow("decoder plays its source") << R"({"inputVideo": "PC"})" << "rtsp://10.0.0.12:554/chn0/sub" << own;
        QTest::newRow("matrix route when no video") << R"({"inputMatrix": "ENC-001"})" << "rtsp://10.0.0.11:554/chn0/sub"
                                                    << own;
        QTest::newRow("null source: own") << R"({"inputVideo": "null", "inputMatrix": ""})" << own << own;
        QTest::newRow("unknown source: own") << R"({"inputVideo": "Tuner"})" << own << own;
        QTest::newRow("wall: source's stream") << R"({"deviceType": null, "videoWallName": "W", "tx": "PC"})"
                                               << "rtsp://10.0.0.12:554/chn0/sub" << "rtsp://10.0.1.12:554/chn0/sub";
        QTest::newRow("wall without a known source") << R"({"deviceType": null, "videoWallName": "W", "tx": "Tuner"})" << ""
                                                     << "";
        QTest::newRow("wall named null") << R"({"deviceType": null, "videoWallName": "null", "tx": "PC"})" << "" << "";
        QTest::newRow("demo address") << R"({"deviceType": null, "videoWallName": "W", "tx": "Demo"})"
                                      << "rtsp://999.999.999.999:554/chn0/sub" << "";
    }
    void previewUrls()
    {
        QFETCH(QString, unit);
        QFETCH(QString, video);
        QFETCH(QString, image);
        Json record = decoder(jsonDecode(unit));
        if (record["deviceType"].is_null())
            record.erase("deviceType");
        const Json ports = {{"inputs", kInputs}};
        QCOMPARE(videoPreviewUrl(record, ports), video);
        QCOMPARE(imagePreviewUrl(record, ports), image);
    }

    void tiles_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("wall");
        QTest::addColumn<bool>("audioRouting");
        QTest::addColumn<bool>("previews");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("layout");
        QTest::addColumn<QString>("picture");
        const QString off = QStringLiteral("previewOff");
        QTest::newRow("unrouted: no picture") << R"({"inputMatrix": "No input"})" << "" << false << true << "Lobby"
                                              << QStringList{"V: No input"} << QList<int>{} << "";
        QTest::newRow("split audio") << R"({"inputVideo": "ENC-001", "inputAudio": "ENC-002"})" << "" << true << false
                                     << "Lobby" << QStringList{"A: ENC-002", "V: ENC-001"} << QList<int>{} << off;
        QTest::newRow("split audio, routing off") << R"({"inputVideo": "ENC-001", "inputAudio": "ENC-002"})" << "" << false
                                                  << false << "Lobby" << QStringList{"V: ENC-001"} << QList<int>{} << off;
        QTest::newRow("live source") << R"({"aliasName": "", "inputVideo": "Laptop"})" << "" << false << true << "DEC-001"
                                     << QStringList{"V: Laptop"} << QList<int>{}
                                     << "rtsp_video_rtsp://10.0.0.11:554/chn0/sub";
        QTest::newRow("wall named null") << "" << R"({"videoWallName": "null", "name": "", "tx": "PC", "rx": [["a", "b"], "x"]})"
                                         << false << true << "Video Wall" << QStringList{"V: PC"} << QList<int>{2, 0}
                                         << "rtsp_preview_rtsp://10.0.0.12:554/chn0/sub";
        QTest::newRow("wall without source") << "" << R"({"videoWallName": "site_Main", "tx": "null"})" << false << true
                                             << "Main" << QStringList{"V: No input"} << QList<int>{} << off;
    }
    void tiles()
    {
        QFETCH(QString, output);
        QFETCH(QString, wall);
        QFETCH(bool, audioRouting);
        QFETCH(bool, previews);
        Device device(m_sandbox.context());
        device.item.ipaddr = QStringLiteral("10.0.0.10");
        device.settings["settings"] = {{"audioRouting", audioRouting}, {"showPreviews", previews}};
        device.ports = {{"inputs", kInputs}, {"outputs", Json::array()}, {"videoWalls", Json::array()}};
        if (!output.isEmpty())
            device.ports["outputs"].push_back(decoder(jsonDecode(output)));
        if (!wall.isEmpty())
            device.ports["videoWalls"].push_back(jsonDecode(wall));
        RoutingTiles tiles(device, m_sandbox.context().streamEngines(), nullptr);
        tiles.update();
        QCOMPARE(tiles.tileCount(), 1);
        const avip::OutputTile tile = tiles.tile(0);
        QTEST(tile.title, "title");
        QTEST(QStringList(tile.notes) << tile.route, "lines");
        QTEST(tile.wallLayout, "layout");
        QTEST(tile.pictureKey, "picture");
    }

    // A demo controller opens no stream: its tiles show the still capture,
    // the wall's tinted by its source's place among the inputs.
    void demoShowsCaptures()
    {
        Device device(m_sandbox.context());
        device.item.ipaddr = QStringLiteral("999.999.999.999");
        device.initSettings();
        device.settings["settings"]["showPreviews"] = true;
        RoutingTiles tiles(device, m_sandbox.context().streamEngines(), nullptr);
        tiles.update();
        QStringList keys;
        for (int i = 0; i < tiles.tileCount(); ++i)
            keys << tiles.tile(i).pictureKey;
        QCOMPARE(keys, (QStringList{"demo", "demo", "demo_1"}));
    }
};

QTEST_MAIN(TestKv752Tiles)
#include "tst_kv752_tiles.moc"
