#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_status_parser.h"
#include "core/devices/kv752/kvy_units.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv752;

namespace {

const Json &unitsOf(const Json &fragment)
{
    return fragment["config get devicejsonstring"]["response"];
}

} // namespace

class TestKv752Protocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ids_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("slot");
        QTest::newRow("digit") << "5" << "005" << "05";
        QTest::newRow("prefixed") << "DEC-12" << "012" << "12";
        QTest::newRow("no digits kept") << "abc" << "abc" << "abc";
        QTest::newRow("long not cut") << "1234" << "1234" << "1234";
        QTest::newRow("one") << "1" << "001" << "01";
    }
    void ids()
    {
        QFETCH(QString, given);
        QFETCH(QString, unit);
        QFETCH(QString, slot);
        QCOMPARE(padUnitId(given), unit);
        QCOMPARE(padSlotId(given), slot);
    }

    void builders_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::newRow("switch all") << buildSwitchAll("DEC-3", "12") << "KVY SET DEC 003 SWITCH 012 ALL USER admin";
        QTest::newRow("wall source, handle first") << buildWallSource("7", "1", "2", "1")
                                                   << "KVY SET WALL 02 PRESET 01 WND 01 SOURCE 007";
        QTest::newRow("apply wall, preset given first") << buildApplyWall("3", "2") << "KVY APPLY WALL 02 PRESET 03";
        QTest::newRow("volume") << buildDecVolume("4", 75) << "KVY SET DEC 004 AUOUTVOL 75";
        QTest::newRow("video by mode") << buildSwitchForMode("video", "1", "2") << "KVY SET DEC 001 SWITCH 002 VIDEO";
        QTest::newRow("audio by mode") << buildSwitchForMode("audio", "1", "2") << "KVY SET DEC 001 SWITCH 002 AUDIO";
        QTest::newRow("rs232 by mode") << buildSwitchForMode("rs232", "1", "2") << "KVY SET DEC 001 SWITCH 002 RS232";
        QTest::newRow("matrix by mode") << buildSwitchForMode("matrix", "1", "2") << "KVY SET DEC 001 SWITCH 002 ALL USER admin";
        QTest::newRow("led") << buildEncLed("ENC-9", false) << "KVY SET ENC 009 LED OFF";
        QTest::newRow("preset") << buildApplyMatrixPreset("3") << "KVY APPLY MATRIX PRESET 03";
        QTest::newRow("name words joined") << buildSetDecName("3", sanitizeKvyUnitName("  Main \t  Hall ")) << "KVY SET DEC 003 NAME Main_Hall";
        QTest::newRow("blank name") << sanitizeKvyUnitName("   ") << "";
        QTest::newRow("preview trimmed") << buildPreviewRtspUrl(" 10.0.0.5 ") << "rtsp://10.0.0.5:554/chn0/sub";
        QTest::newRow("no preview without address") << buildPreviewRtspUrl("") << "";
    }
    void builders()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    void promptAndGreeting()
    {
        QVERIFY(kvyPromptRegex().match("reply\r\nKV-IP694C> ").hasMatch());
        QVERIFY(!kvyPromptRegex().match("kv-ip694c>").hasMatch());
        QVERIFY(!kvyPromptRegex().match("KV-IP694C> more").hasMatch());
        QVERIFY(looksLikeLogin("\r\nWELCOME to the KV-IP694C\r\n"));
        QVERIFY(!looksLikeLogin("login: "));
    }

    void flatTiles()
    {
        const Json outputs = Json::array({{{"aliasName", "A"}},
                                          {{"aliasName", "B"}, {"videoWallName", "Wall-01"}},
                                          {{"aliasName", "C"}, {"videoWallName", "null"}},
                                          {{"aliasName", "D"}, {"show", false}}});
        const Json walls = Json::array({{{"name", "Wall-01"}}, {{"name", "Hidden"}, {"show", false}}});
        const Json tiles = buildFlatRoutingTiles(outputs, walls);
        QCOMPARE(tiles.size(), 3u);
        QCOMPARE(json::memberLooseText(tiles[1], "aliasName"), QString("C"));
        QCOMPARE(json::memberLooseText(tiles[2], "name"), QString("Wall-01"));
    }

    // The general status: encoders online only with the word ON, decoders
    // routed unless "000" or NULL, routes keyed by true names.
    void generalStatus()
    {
        const QString reply = "KVY GET STATUS\r\nLAN IP 10.0.0.1\r\nIn EDID IP Status\r\n"
                              "001 1080P 192.168.001.011 ON HDMI\r\n002 1080P 192.168.001.012 CONNECTED\r\n"
                              "003 1080P 192.168.001.013 DISCONNECTED\r\n"
                              "Out FromIn IP Status Res Mode\r\n001 002 192.168.001.031 ON 1080P VIDEO\r\n"
                              "002 000 192.168.001.032 OFF 1080P\r\n003 NULL 192.168.001.033 ON\r\n004 0 10.0.0.4 on x WALL\r\n"
                              "Telnet port 23\r\n005 001 10.0.0.5 ON x y\r\n";
        const Json fragment = parseGetStatusBody(reply);
        const Json &units = unitsOf(fragment);
        QCOMPARE(units.size(), 7u);
        QCOMPARE(units[0]["online"], Json(true));
        QCOMPARE(units[1]["online"], Json(false));
        QCOMPARE(units[2]["online"], Json(false));
        QCOMPARE(json::memberLooseText(units[3], "inputVideo"), QString("ENC-002"));
        QCOMPARE(json::memberLooseText(units[3], "kvyMode"), QString("VIDEO"));
        QCOMPARE(json::memberLooseText(units[3], "ip"), QString("192.168.1.31"));
        QVERIFY(!units[4].contains("inputMatrix"));
        QCOMPARE(units[4]["online"], Json(false));
        QVERIFY(!units[4].contains("kvyMode"));
        QVERIFY(!units[5].contains("inputMatrix"));
        QCOMPARE(json::memberLooseText(units[6], "inputMatrix"), QString("ENC-000"));
        QCOMPARE(fragment["matrix get"], (Json{{"DEC-001", "ENC-002"}, {"DEC-004", "ENC-000"}}));
        QCOMPARE(fragment["matrix video get"], fragment["matrix get"]);
        QCOMPARE(fragment["_routeIds"], (Json{{"001", "002"}, {"004", "000"}}));
        QCOMPARE(json::memberLooseText(fragment["config get device status"], "response"), reply);
        QVERIFY(!fragment.contains("vw get"));
    }

    void walls()
    {
        const Json grid = wallRxGrid(2, {"001", "002", "003", "004", "005"}, 2);
        QCOMPARE(grid, (Json::array({Json::array({"DEC-001", "DEC-002"}), Json::array({"DEC-003", "DEC-004"}), Json::array({"DEC-005"})})));
        QCOMPARE(wallRxGrid(2, {}, 2), Json::array());

        const Json walls = parseGetWallStatusBody(
            "=== walls ===\r\nVW Col Row Preset Name\r\n2 2 1 3 Lobby\r\nOutID\r\n3\r\n4\r\nCFG Name\r\n4 Evening\r\n"
            "Group FromIn Layout\r\nG1 7 H2V1\r\nG2 9 H1V1\r\nVW Col Row\r\nOutID\r\n8\r\n");
        QCOMPARE(walls.size(), 1u);
        const Json &lobby = walls["Lobby"];
        QCOMPARE(json::memberLooseText(lobby, "wallHandle"), QString("02"));
        QCOMPARE(json::memberLooseText(lobby, "preset"), QString("04"));
        QCOMPARE(json::memberLooseText(lobby, "tx"), QString("ENC-007"));
        QCOMPARE(lobby["rx"], (Json::array({Json::array({"DEC-003", "DEC-004"})})));
        QCOMPARE(lobby["cols"], Json(2));

        const Json inStatus = parseWallsFromStatus("WALL 1 x NAME Foyer y SOURCE 4\r\nwall 3 NAME Foyer ENC 5\r\n");
        QCOMPARE(inStatus.size(), 1u);
        QCOMPARE(json::memberLooseText(inStatus["Foyer"], "wallHandle"), QString("03"));
        QCOMPARE(json::memberLooseText(inStatus["Foyer"], "tx"), QString("ENC-005"));
    }

    void unitStatus()
    {
        const QString dec = "No. Status\r\n003 On 1080P HDMI VIDEO 60 Lobby\r\n>>IP\r\n192.168.001.033\r\nOutput Type Volume\r\nHDMI 70\r\nSWITCH 002";
        const Json detail = parseDecStatusBody(dec, "3");
        QCOMPARE(detail, (Json{{"decId", "003"}, {"name", "Lobby"}, {"kvyMode", "VIDEO"}, {"ip", "192.168.1.33"}, {"volumeAll", 70}}));
        const Json other = parseDecStatusBody(dec, "4");
        QVERIFY(!other.contains("name"));
        QCOMPARE(other["volumeAll"], Json(70));
        QVERIFY(parseDecStatusBody("nothing here", "4").is_null());
        QCOMPARE(parseSwitchRoutesFromStatus(dec, "Lobby"), (Json{{"Lobby", "ENC-002"}}));
        QCOMPARE(parseSwitchRoutesFromStatus("no route", "Lobby"), Json::object());

        const Json enc = parseEncStatusBody("002 On On 1080P 60 analog Cam\r\n>>IP\r\n10.0.0.2\r\nAudioInterface Volume\r\nANALOG 40", "2");
        QCOMPARE(enc, (Json{{"encId", "002"}, {"name", "Cam"}, {"ip", "10.0.0.2"}, {"volumeInputAnalog", 40}, {"audioSource", "ANALOG"}}));
    }

    void searchLayouts()
    {
        const Json line = parseSearchBody("KVY SEARCH\r\nENC:5 NAME=Cam1 IP=192.168.001.050\r\nDEC 2 SWITCH 7 OFFLINE\r\n"
                                          "DEC NAME=Solo\r\nKV-IP694C>");
        const Json &units = unitsOf(line);
        QCOMPARE(units.size(), 3u);
        QCOMPARE(json::memberLooseText(units[0], "encId"), QString("005"));
        QCOMPARE(json::memberLooseText(units[0], "trueName"), QString("ENC-005"));
        QCOMPARE(json::memberLooseText(units[0], "aliasName"), QString("Cam1"));
        QCOMPARE(json::memberLooseText(units[0], "ip"), QString("192.168.1.50"));
        QCOMPARE(units[0]["sequence"], Json(5));
        QCOMPARE(json::memberLooseText(units[0], "previewJpgUrl"), QString("rtsp://192.168.1.50:554/chn0/sub"));
        QCOMPARE(units[1]["online"], Json(false));
        QCOMPARE(json::memberLooseText(units[1], "inputAudio"), QString("ENC-007"));
        QCOMPARE(json::memberLooseText(units[2], "decId"), QString("003"));
        QCOMPARE(line["matrix get"], (Json{{"DEC-002", "ENC-007"}}));

        const Json table = parseSearchBody("Scan Device Result\r\n1 1 10.0.0.1 aa:bb 9\r\nProject Control Input\r\nNO. x\r\n"
                                           "1 1 10.0.0.2 cc:dd 3\r\nNew Output\r\n2 2 10.0.0.3 ee:ff 4\r\n");
        QCOMPARE(unitsOf(table).size(), 2u);
        QCOMPARE(json::memberLooseText(unitsOf(table)[1], "deviceType"), QString("Receiver"));
        QCOMPARE(json::memberLooseText(unitsOf(table)[1], "mac"), QString("ee:ff"));

        const Json dump = parseSearchBodyWithJson(R"({"devices": [{"type": "RX", "id": "D12"}, {"type": "Encoder", "id": 4}, 5]})");
        QCOMPARE(unitsOf(dump).size(), 2u);
        QCOMPARE(json::memberLooseText(unitsOf(dump)[0], "decId"), QString("012"));
        QCOMPARE(json::memberLooseText(unitsOf(dump)[1], "encId"), QString("004"));
        QCOMPARE(unitsOf(parseSearchBodyWithJson("{ENC:1 IP=1.2.3.4")).size(), 1u);
        QCOMPARE(parseSearchBodyWithJson("  "), (Json{{"config get devicejsonstring", {{"response", Json::array()}}}}));
    }

    // User names, MACs and volumes survive a status poll; the poll's routes
    // follow the names; a search completes known units and adds none.
    void enrichmentAcrossPolls()
    {
        Json settings = parseGetStatusBody("In EDID\r\n002 x 10.0.0.2 ON\r\nOut FromIn\r\n003 002 10.0.0.3 ON a VIDEO\r\n");
        applyUnitEnrichment(settings, {{"encId", "2"}, {"name", "Cam"}, {"audioSource", "HDMI"}},
                            {{"decId", "3"}, {"name", "Lobby"}, {"volumeAll", 30}});
        QCOMPARE(settings["matrix get"], (Json{{"Lobby", "Cam"}}));
        settings["vw get"] = {{"W", {{"tx", "ENC-002"}, {"rx", Json::array({Json::array({"DEC-003", "DEC-9"})})}}}};
        rebindWallAliases(settings);
        QCOMPARE(settings["vw get"]["W"]["tx"], Json("Cam"));
        QCOMPARE(settings["vw get"]["W"]["rx"], (Json::array({Json::array({"Lobby", "DEC-9"})})));

        Json next = parseGetStatusBody("In EDID\r\n002 x 10.0.0.2 ON\r\nOut FromIn\r\n003 002 10.0.0.3 ON a VIDEO\r\n");
        preserveUnitEnrichment(settings, next);
        QCOMPARE(json::memberLooseText(unitsOf(next)[1], "aliasName"), QString("Lobby"));
        QCOMPARE(unitsOf(next)[1]["volumeAll"], Json(30));
        QCOMPARE(next["matrix get"], (Json{{"Lobby", "Cam"}}));

        mergeSearchIntoSettings(next, parseSearchBody("ENC:2 IP=10.9.9.9\r\nENC:8 IP=10.0.0.8\r\n"));
        QCOMPARE(unitsOf(next).size(), 2u);
        QCOMPARE(json::memberLooseText(unitsOf(next)[0], "ip"), QString("10.0.0.2"));
        Json table = parseSearchBody("Project Control Input\r\n1 1 10.0.0.2 aa:bb 2\r\n");
        mergeSearchIntoSettings(next, table);
        QCOMPARE(json::memberLooseText(unitsOf(next)[0], "mac"), QString("aa:bb"));
    }

    void unitIds_data()
    {
        QTest::addColumn<Json>("unit");
        QTest::addColumn<bool>("encoder");
        QTest::addColumn<QString>("id");
        QTest::newRow("alias") << Json{{"aliasName", "Stage E-12"}} << true << "012";
        QTest::newRow("sequence") << Json{{"sequence", 3}} << false << "003";
        QTest::newRow("blank id") << Json{{"encId", " "}} << true << "";
        QTest::newRow("id field") << Json{{"decId", "7"}, {"trueName", "DEC-9"}} << false << "007";
    }
    void unitIds()
    {
        QFETCH(Json, unit);
        QFETCH(bool, encoder);
        QFETCH(QString, id);
        QCOMPARE(resolveUnitId(unit, encoder).value_or(QString()), id);
    }

    void addresses()
    {
        QCOMPARE(normalizeIp(" 010.001.000.009 "), QString("10.1.0.9"));
        QCOMPARE(normalizeIp("1.2.3"), QString("1.2.3"));
        QCOMPARE(normalizeIp("1.2.x.4"), QString("1.2.x.4"));
    }
};

QTEST_GUILESS_MAIN(TestKv752Protocol)
#include "tst_kv752_protocol.moc"
