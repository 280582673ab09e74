// What the routing page's tiles say and play over a KV-752: the lookups by
// name, each preview's stream address, the tile texts, layouts and pictures
// drawn from the port lists, and how the grid of tiles takes the window.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "peers/kv752/fake_kv752_controller.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "support/ui/text_fit.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/preview_addresses.h"
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/devices/kinds/avip_controller/routing_tiles.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kv752/main_page.h"

#include <QScrollArea>

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv752;

namespace {

// ENC-002 has a "txIp" that differs from its "ip", so the rows can tell which of the two an
// address was built from. ENC-003 carries the demo address.
const Json kInputs = Json::array({
    {{"deviceType", "Transmitter"}, {"trueName", "ENC-001"}, {"aliasName", "Laptop"}, {"ip", "10.0.0.11"}},
    {{"deviceType", "Transmitter"}, {"trueName", "ENC-002"}, {"aliasName", "PC"}, {"ip", "10.0.0.12"}, {"txIp", "10.0.1.12"}},
    {{"deviceType", "Transmitter"}, {"trueName", "ENC-003"}, {"aliasName", "Demo"}, {"ip", "999.999.999.999"}},
});

// A decoder record with the given fields laid over the defaults: {"aliasName": ""} blanks "Lobby"
// but leaves "DEC-001" as the true name. A field given as null replaces the default too, which is
// how previewUrls marks a wall.
Json decoder(const Json &fields)
{
    Json unit = {{"deviceType", "Receiver"}, {"trueName", "DEC-001"}, {"aliasName", "Lobby"}, {"ip", "10.0.0.31"}};
    unit.update(fields);
    return unit;
}

// The KV-752 of the demo list, as the demo home opens it.
DeviceItem demoSample(AppContext &context)
{
    // If the demo list holds no 752, the fallback at the end is a plain record with the demo
    // address, so callers get an item in either case.
    const QList<DeviceItem> samples = test::waitTask(context.devices().getAllDemoDevice({}));
    for (const DeviceItem &sample : samples)
        if (sample.kvId.get() == QLatin1String("752"))
            return sample;
    return test::kv752Record(QStringLiteral("999.999.999.999"));
}

} // namespace

// Qt Test runs all functions and rows on one object, so they share this sandbox; what a row
// changes is kept in a Device of its own.
class TestKv752Tiles : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void lookups()
    {
        avip::Wall wall;
        // The shown name is what follows the last underscore: "site_floor_Main" becomes "Main",
        // while the hyphen in "Wall-01" splits nothing. The text "null" counts as no name.
        const QList<std::pair<QString, QString>> names{{"Wall-01", "Wall-01"}, {"site_floor_Main", "Main"}, {"null", ""}};
        for (const auto &[name, shown] : names) {
            wall.name = name;
            QCOMPARE(wall.displayName(), shown);
        }
        Device device(m_sandbox.context());
        // Three entries, of which two are objects: one whose alias is the text "null", one known
        // only by its "txName", and a bare string that must be dropped.
        device.ports = {{"inputs", Json::array({{{"aliasName", "null"}}, {{"txName", "ENC-009"}}, "Laptop"})}};
        const avip::ControllerState state = device.controllerState();
        // Only records are units; a name of "null" names nothing.
        QCOMPARE(state.encoders.size(), 2);
        QVERIFY(!state.encoders[0].answersTo(QStringLiteral("null")));
        QVERIFY(state.encoders[1].answersTo(QStringLiteral("ENC-009")));
        // The pointers are compared, not the contents: the lookup hands out the entry inside
        // state.encoders, so its result must not outlive the state or a change to that list.
        QCOMPARE(state.encoderNamed(QStringLiteral("ENC-009")), &state.encoders[1]);
    }

    void previewUrls_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("image");
        // The stream of the unit that decoder() builds at 10.0.0.31. A decoder's video falls back
        // to it when no source is found, and its image uses it whatever the routing.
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
        // A wall has no stream of its own to fall back to, so both addresses are empty, even
        // though the record still carries the "ip" that decoder() put there.
        QTest::newRow("wall without a known source") << R"({"deviceType": null, "videoWallName": "W", "tx": "Tuner"})" << ""
                                                     << "";
        // For a source at the demo address the video address is still put together, but the image
        // address stays empty.
        QTest::newRow("demo address") << R"({"deviceType": null, "videoWallName": "W", "tx": "Demo"})"
                                      << "rtsp://999.999.999.999:554/chn0/sub" << "";
    }
    void previewUrls()
    {
        QFETCH(QString, unit);
        QFETCH(QString, video);
        QFETCH(QString, image);
        Json record = decoder(jsonDecode(unit));
        Device device(m_sandbox.context());
        device.ports = {{"inputs", kInputs}, {"outputs", Json::array()}, {"videoWalls", Json::array()}};
        const QString type = json::memberLooseText(record, "deviceType");
        // The record goes into the list its type belongs to. An encoder replaces the whole input
        // list, so that encoders.first() below is the row's record; walls and decoders leave
        // kInputs in place, because their sources are looked up there.
        if (record["deviceType"].is_null())
            device.ports["videoWalls"].push_back(record);
        else if (type == QLatin1String("Transmitter"))
            device.ports["inputs"] = Json::array({record});
        else
            device.ports["outputs"].push_back(record);
        const avip::ControllerState state = device.controllerState();
        // Walls and decoders are asked for first, since the inputs are filled in those cases as
        // well: testing the encoders first would pick the wrong branch for them.
        if (!state.walls.isEmpty()) {
            QCOMPARE(avip::wallVideoUrl(device, state, state.walls.first()), video);
            QCOMPARE(avip::wallImageUrl(device, state, state.walls.first()), image);
        } else if (!state.decoders.isEmpty()) {
            QCOMPARE(avip::decoderVideoUrl(device, state, state.decoders.first()), video);
            QCOMPARE(avip::unitImageUrl(device, state.decoders.first()), image);
        } else {
            QCOMPARE(avip::encoderVideoUrl(device, state.encoders.first()), video);
            QCOMPARE(avip::unitImageUrl(device, state.encoders.first()), image);
        }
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
        // An unrouted decoder has an empty picture key even with previews on, unlike the last row,
        // where a wall without a source gets "previewOff".
        QTest::newRow("unrouted: no picture") << R"({"inputMatrix": "No input"})" << "" << false << true << "Lobby"
                                              << QStringList{"V: No input"} << QList<int>{} << "";
        // The audio line shows only with audio routing on; the next row has the same sources with
        // it off and keeps just the "V:" line.
        QTest::newRow("split audio") << R"({"inputVideo": "ENC-001", "inputAudio": "ENC-002"})" << "" << true << false
                                     << "Lobby" << QStringList{"A: ENC-002", "V: ENC-001"} << QList<int>{} << off;
        QTest::newRow("split audio, routing off") << R"({"inputVideo": "ENC-001", "inputAudio": "ENC-002"})" << "" << false
                                                  << false << "Lobby" << QStringList{"V: ENC-001"} << QList<int>{} << off;
        // With the alias blank the title falls back to the true name. The source is given by its
        // alias, "Laptop", which leads to ENC-001 and so to 10.0.0.11.
        QTest::newRow("live source") << R"({"aliasName": "", "inputVideo": "Laptop"})" << "" << false << true << "DEC-001"
                                     << QStringList{"V: Laptop"} << QList<int>{}
                                     << "rtsp_video_rtsp://10.0.0.11:554/chn0/sub";
        // The layout has one number for each entry of "rx": the list of two gives 2, and "x",
        // which is no list, gives 0. With "null" as the wall's name and an empty "name", the title
        // is the general "Video Wall". The key's prefix also differs from a decoder's:
        // "rtsp_preview_" instead of "rtsp_video_".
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
        auto device = std::make_shared<Device>(m_sandbox.context());
        device->item.ipaddr = QStringLiteral("10.0.0.10");
        device->settings["settings"] = {{"audioRouting", audioRouting}, {"showPreviews", previews}};
        device->ports = {{"inputs", kInputs}, {"outputs", Json::array()}, {"videoWalls", Json::array()}};
        // Each row fills either the output or the wall and leaves the other empty, which is why
        // exactly one tile is expected. A wall is taken as written, without the defaults of
        // decoder().
        if (!output.isEmpty())
            device->ports["outputs"].push_back(decoder(jsonDecode(output)));
        if (!wall.isEmpty())
            device->ports["videoWalls"].push_back(jsonDecode(wall));
        avip::RoutingTiles tiles(device, m_sandbox.context().streamEngines(), nullptr);
        tiles.update();
        QCOMPARE(tiles.tileCount(), 1);
        const avip::OutputTile tile = tiles.tile(0);
        QTEST(tile.title, "title");
        // The route comes after the notes, so the expected lists have "A:" before "V:".
        QTEST(QStringList(tile.notes) << tile.route, "lines");
        QTEST(tile.wallLayout, "layout");
        QTEST(tile.pictureKey, "picture");
    }

    // The columns follow the room: the largest tiles with which every one
    // shows, and, when even the narrowest cannot all show, as many columns
    // as the width holds, scrolled.
    void gridColumnsFollowTheRoom_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("tileWidth");
        // Three columns could be at most 1840 / 3 = 613 wide, so two columns of 794 give the
        // larger tiles.
        QTest::newRow("three in full HD") << 3 << QSize(1840, 900) << 2 << 794;
        // Three columns of 610 take 1830 of the 1840, so here the width sets the limit.
        QTest::newRow("five in full HD") << 5 << QSize(1840, 900) << 3 << 610;
        // Two columns would leave each tile at most 700 / 2 = 350, less than the 384 of a single
        // column.
        QTest::newRow("five, portrait") << 5 << QSize(700, 1100) << 1 << 384;
        // A single tile stays narrower than the 1240 of the room, because its height has to fit as
        // well.
        QTest::newRow("one") << 1 << QSize(1240, 600) << 1 << 1066;
        // Five columns of 244 take 1220 of the 1240; sixty tiles then make twelve rows, which 600
        // of height cannot show at once.
        QTest::newRow("sixty: scrolled") << 60 << QSize(1240, 600) << 5 << 244;
        // No tiles still give one column of the full width, not zero columns.
        QTest::newRow("none") << 0 << QSize(800, 500) << 1 << 800;
    }
    void gridColumnsFollowTheRoom()
    {
        QFETCH(int, count);
        QFETCH(QSize, room);
        // The calculation needs only the count and the room, so no grid or window is created here.
        const avip::TileGrid::Fit fit = avip::TileGrid::fit(count, room.width(), room.height());
        QTEST(fit.columns, "columns");
        QTEST(fit.tileWidth, "tileWidth");
    }

    // The demo controller's page in the window sizes of a desktop: the tiles
    // all show, together spanning most of the width or of the height, and no
    // text is cut.
    void pageFillsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void pageFillsTheWindow()
    {
        QFETCH(QSize, window);
        // Applied before the page is built, so that the layout and the text check below work with
        // the theme in force.
        applyTheme(*qApp);
        kv752::MainPage page(m_sandbox.context(), DevicePageArguments{demoSample(m_sandbox.context()), nullptr});
        page.resize(window);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        avip::TileGrid *grid = page.routingPage()->grid();
        QTRY_COMPARE(grid->cards().size(), 3);
        auto *scroll = grid->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The smallest rectangle around all cards. Uniting with a null QRect gives the other
        // rectangle, so the empty start does not pull the origin in.
        const auto covered = [&] {
            QRect spanned;
            for (avip::OutputCard *card : grid->cards())
                spanned |= card->geometry();
            return spanned;
        };
        // QRect::bottom() and right() are the last pixel inside, so a card from 0 with height 600
        // ends at 599 and fits a room of 600. Covering four fifths of one direction is enough,
        // since the other may be what limits the tiles. The multiplication comes first because 4 /
        // 5 alone would be 0 in integers.
        const auto fills = [&] {
            const QSize room = scroll->viewport()->size();
            const QRect spanned = covered();
            return spanned.bottom() < room.height() && spanned.right() < room.width()
                   && (spanned.width() >= room.width() * 4 / 5 || spanned.height() >= room.height() * 4 / 5);
        };
        // Tried again until the layout has settled; on failure the message gives the spanned
        // rectangle and the size of the viewport.
        QTRY_VERIFY2(fills(), qPrintable(QStringLiteral("tiles over %1,%2 %3x%4 of %5x%6")
                                             .arg(covered().x())
                                             .arg(covered().y())
                                             .arg(covered().width())
                                             .arg(covered().height())
                                             .arg(scroll->viewport()->width())
                                             .arg(scroll->viewport()->height())));
        for (avip::OutputCard *card : grid->cards())
            QCOMPARE(card->size(), grid->cards().first()->size());
        // Comes after the wait above, so the texts are measured at the cards' final size.
        KELZO_VERIFY_TEXT_FITS(&page);
        test::saveScreenshot(&page, QStringLiteral("kv752_grid_%1x%2").arg(window.width()).arg(window.height()));
    }

    // A demo controller opens no stream: its tiles show the still capture,
    // the wall's tinted by its source's place among the inputs.
    void demoShowsCaptures()
    {
        auto device = std::make_shared<Device>(m_sandbox.context());
        device->item = demoSample(m_sandbox.context());
        test::waitTask(device->pullAll());
        // Set after the pull, so that it holds whatever the pull put into the settings. With
        // previews off, the keys would not show that a demo avoids streams.
        device->settings["settings"]["showPreviews"] = true;
        avip::RoutingTiles tiles(device, m_sandbox.context().streamEngines(), nullptr);
        tiles.update();
        QStringList keys;
        for (int i = 0; i < tiles.tileCount(); ++i)
            keys << tiles.tile(i).pictureKey;
        // The decoders come first and share one key; the wall comes last, with its source's place
        // added to the key.
        QCOMPARE(keys, (QStringList{"demo", "demo", "demo_1"}));
    }
};

QTEST_MAIN(TestKv752Tiles)
#include "tst_kv752_tiles.moc"
