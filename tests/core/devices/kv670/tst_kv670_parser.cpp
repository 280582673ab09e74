// The KV-670's reading of its controller: frames cut from the input, each
// parsed under its reply kind, the replies turned into the port model, and
// the routes and commands the pages send.
#include "core/devices/kv670/commands.h"
#include "core/devices/kv670/device.h"
#include "core/devices/kv670/kv670_framer.h"
#include "core/devices/kv670/parser.h"
#include "peers/kv670/fake_kv670_controller.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv670;

namespace {

// Every frame the framer takes from `input`, in order, and what is left.
QStringList framesOf(QString &input)
{
    // A new framer for each call: whatever has to last between two chunks is in `input`, not in
    // the framer.
    KV670Framer framer;
    QStringList frames;
    while (const auto cut = framer.cutReply(input)) {
        // A cut may have no reply in it and just take text away, as with a frame past the limit.
        // Its positions refer to `input` before the removal below, so the frame is copied first.
        if (cut->replyEnd > cut->replyStart)
            frames << input.mid(cut->replyStart, cut->replyEnd - cut->replyStart);
        input.remove(0, cut->consumed);
    }
    return frames;
}

Json unit(const char *alias, const char *type, const char *group, int groupSequence, int sequence)
{
    return {{"aliasName", alias}, {"deviceType", type}, {"group", Json::array({{{"name", group}, {"sequence", groupSequence}}})},
            {"ip", std::string("10.0.0.") + std::to_string(sequence)}, {"online", true}, {"sequence", sequence},
            {"trueName", std::string("NC-") + alias}};
}

// The least a port model needs: empty view settings and a dump. Several units in braces become a
// JSON array; the tests add further replies under their command texts.
Json dumpSettings(Json units)
{
    return {{"settings", Json::object()}, {"config get devicejsonstring", {{"response", std::move(units)}}}};
}

// The first entry whose `key` equals `name`, or null. The pointer goes into `list` and is valid
// until that list changes. An entry without the key counts as having an empty name.
const Json *named(const Json &list, const char *key, const char *name)
{
    for (const Json &entry : list)
        if (entry.value(key, std::string()) == name)
            return &entry;
    return nullptr;
}

} // namespace

// One sandbox serves all tests here, so a test that needs a device makes its own and does not rely
// on what another one left. The tests without a device call the framer, the parser and the command
// builders directly.
class TestKv670Parser : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    // Chunks are what arrives piece by piece, frames what must be taken from them in order, and
    // left what must still be in the input at the end.
    void frames_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("left");
        // A frame runs from its header to the blank line after its body, and both belong to it.
        const QString matrix = QStringLiteral("matrix information:\r\nt1 r1\r\n\r\n");
        const QString audio = QStringLiteral("matrix audio information:\r\n{\"r1\": \"t2\"}\r\n\r\n");
        // The banner needs no blank line. The line break before it is dropped, the one after it is
        // part of the frame.
        QTest::newRow("banner") << QStringList{"\r\nWelcome to the KV-IP604C\r\n"} << QStringList{"Welcome to the KV-IP604C\r\n"}
                                << "";
        // Split once inside the header and once between the two line breaks at the end, so nothing
        // may be taken before the third chunk.
        QTest::newRow("split over chunks") << QStringList{"matrix infor", "mation:\r\nt1 r1\r\n", "\r\n"} << QStringList{matrix}
                                           << "";
        // The header at the end is incomplete, so the echoed command before it cannot be dropped
        // yet: 8 + 14 = 22 characters, within the 24 that are kept while no header is found.
        QTest::newRow("two in one segment, the rest kept")
            << QStringList{matrix + audio + "vw get\r\nVideo wall inf"} << QStringList{matrix, audio} << "vw get\r\nVideo wall inf";
        QTest::newRow("audio frame before the matrix frame") << QStringList{audio + matrix} << QStringList{audio, matrix} << "";
        QTest::newRow("text before a header dropped") << QStringList{"> junk\r\n" + matrix} << QStringList{matrix} << "";
        // Of the 50 characters the last 24 stay: 14 times x and the 10 of "matrix inf", which may
        // still grow into a header.
        QTest::newRow("no header: only a possible start kept")
            << QStringList{QString(40, QLatin1Char('x')) + "matrix inf"} << QStringList{}
            << (QString(40, QLatin1Char('x')) + "matrix inf").right(24);
        // A frame that never ends does not grow without end; the next one is taken.
        const QString endless = QStringLiteral("device json string:\r\n[") + QString(KV670Framer::kMaxFrameChars, QLatin1Char('x'));
        // Header and bracket come on top of kMaxFrameChars, so this text is over the limit. It
        // goes as a whole, and the "{" that follows is kept as the start of new input.
        QTest::newRow("unfinished frame past the limit dropped") << QStringList{endless, "{"} << QStringList{} << "{";
        QTest::newRow("then the next frame taken") << QStringList{endless, matrix} << QStringList{matrix} << "";
        // Exactly at the limit is still waited for. The last chunk takes the frame 5 characters
        // over it, but brings its end, so the frame is taken.
        QTest::newRow("a long frame within the limit kept")
            << QStringList{endless.left(KV670Framer::kMaxFrameChars), "]\r\n\r\n"}
            << QStringList{endless.left(KV670Framer::kMaxFrameChars) + "]\r\n\r\n"} << "";
    }
    void frames()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, frames);
        QFETCH(QString, left);
        // Lasts over all chunks, as the input of a connection does: each chunk is appended to what
        // the one before left over.
        QString input;
        QStringList taken;
        for (const QString &chunk : chunks) {
            input += chunk;
            taken += framesOf(input);
        }
        QCOMPARE(taken, frames);
        QCOMPARE(input, left);
    }

    // The kind is the key under which a reply is stored, for most of them the command that asks
    // for it. The value column is JSON text and is parsed before comparing, so its spacing does
    // not matter.
    void replies_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("banner") << "Welcome to the KV-IP604C\r\n" << "Welcome to the KV-IP604C"
                                << QByteArray(R"({"response":"Welcome to the KV-IP604C"})");
        // The words are read in pairs, transmitter then receiver, and stored the other way round:
        // "t1 r1" becomes r1 with the value t1. Two blanks count as one, and t3 without a partner
        // is left out.
        QTest::newRow("matrix pairs, last one unpaired") << "matrix information:\r\nt1 r1\r\nt2  r2 t3\r\n\r\n" << "matrix get"
                                                          << QByteArray(R"({"r1":"t1","r2":"t2"})");
        // This body is already keyed by receiver and is taken as it is. The comma before the
        // closing brace, which strict JSON does not allow, is accepted.
        QTest::newRow("audio matrix as JSON") << "matrix audio information:\r\n{\"r1\": \"t2\",}\r\n\r\n" << "matrix audio get"
                                              << QByteArray(R"({"r1":"t2"})");
        // The first line holds the wall's name and its source. Each "Row" line adds one list to
        // rx, without its label.
        QTest::newRow("wall with two rows") << "Video wall information:\r\nw t\r\nRow 1: r1 r2\r\nRow 2: r3 r4\r\n\r\n" << "vw get"
                                            << QByteArray(R"({"w":{"videoWallName":"w","tx":"t","rx":[["r1","r2"],["r3","r4"]]}})");
        // A wall without a source gets the text "null", not a JSON null, and an empty rx.
        QTest::newRow("one-word wall line") << "Video wall information:\r\nw\r\n\r\n" << "vw get"
                                            << QByteArray(R"({"w":{"videoWallName":"w","tx":"null","rx":[]}})");
        // The dump is an array, so it is put under "response"; the status in the next row is an
        // object already and is stored unchanged.
        QTest::newRow("device dump") << "device json string:\r\n[{\"aliasName\": \"a\"}]\r\n\r\n" << "config get devicejsonstring"
                                     << QByteArray(R"({"response":[{"aliasName":"a"}]})");
        QTest::newRow("device status") << "devices status info:\r\n{\"devices status\": []}\r\n\r\n" << "config get device status"
                                       << QByteArray(R"({"devices status":[]})");
        // The kind is recognised but the lines are not read: the value is empty. The port model
        // takes its scenes from the scene dump.
        QTest::newRow("scene list") << "scene list:\r\n1 a\r\n\r\n" << "scene get" << QByteArray("{}");
        // The header has no colon here and stays in the value, while the line breaks at the end
        // are cut off.
        QTest::newRow("heartbeat") << "devices json info\r\nalive\r\n\r\n" << "heartbeat"
                                   << QByteArray(R"({"response":"devices json info\r\nalive"})");
    }
    void replies()
    {
        QFETCH(QString, frame);
        QFETCH(QString, kind);
        QFETCH(QByteArray, value);
        const ParsedReply reply = parseReply(frame);
        QCOMPARE(reply.kind, kind);
        QCOMPARE(reply.value, parseJson(value));
    }

    // A body that looks like JSON but does not decode is dropped with nothing
    // stored, and so is every frame while the poll is paused.
    void framesNotFiled()
    {
        // parseReply() passes the error on to its caller. processResponse() below must not: an
        // exception from it would end this test.
        QVERIFY_THROWS_EXCEPTION(std::exception, parseReply(QStringLiteral("device json string:\r\n[{\"a\": ]\r\n\r\n")));
        Device device(m_sandbox.context());
        QSignalSpy filed(&device, &Device::replyProcessed);
        // The body starts with a brace, so it is read as JSON and fails for the missing colon. It
        // must not be taken for a pair of words instead.
        device.processResponse(QStringLiteral("matrix information:\r\n{\"r1\" 1}\r\n\r\n"));
        QVERIFY(!device.settings.contains("matrix get"));
        device.pauseTimer = true;
        device.processResponse(QStringLiteral("matrix information:\r\nt1 r1\r\n\r\n"));
        QVERIFY(!device.settings.contains("matrix get"));
        device.pauseTimer = false;
        // A heartbeat is stored but not announced: the signal count is still 0 after three
        // replies, one broken, one paused and this one.
        device.processResponse(QStringLiteral("devices json info\r\n\r\n"));
        QVERIFY(device.settings.contains("heartbeat"));
        QCOMPARE(filed.size(), 0);
        // The same frame that was dropped during the pause is now stored and announced under its
        // kind.
        device.processResponse(QStringLiteral("matrix information:\r\nt1 r1\r\n\r\n"));
        QCOMPARE(filed.size(), 1);
        QCOMPARE(filed[0][0].toString(), QStringLiteral("matrix get"));
    }

    void portModel()
    {
        // Each unit covers one case: "Stray" has a group sequence of its own, "Wall-L" is part of
        // a wall, and "Odd" is neither transmitter nor receiver and appears in no list.
        Json settings = dumpSettings({unit("Laptop", "Transmitter", "Lobby", 1, 1), unit("Screen", "Receiver", "Lobby", 1, 2),
                                      unit("Door", "Receiver", "Lobby", 1, 1), unit("Stray", "Receiver", "Lobby", 9, 3),
                                      unit("Wall-L", "Receiver", "Hall", 2, 1), unit("Odd", "Switch", "Lobby", 1, 1)});
        // "Ghost" is routed but not in the dump. It still becomes an output.
        settings["matrix get"] = {{"Screen", "Laptop"}, {"Ghost", "Laptop"}};
        settings["matrix video get"] = {{"Screen", "Laptop"}, {"Door", "N/A"}};
        settings["matrix audio get"] = {{"Screen", "null"}};
        settings["vw get"] = {{"Hall_1x1", {{"videoWallName", "Hall_1x1"}, {"tx", "Laptop"}, {"rx", {{"Wall-L"}}}}}};
        settings["config get scenejsonstring"] = {{"response", {{{"name", "Hall-Full"}}}}};
        // The model from before: "Door" was hidden by the user, and the new dump must not bring it
        // back.
        Json current = emptyPortModel();
        current["outputs"].push_back({{"aliasName", "Door"}, {"trueName", "NC-Door"}, {"show", false}});
        Json ports = parsePortModel(current, settings);

        QCOMPARE(ports["inputs"].size(), 1u);
        // Four receivers from the dump, Screen, Door, Stray and Wall-L, and Ghost from the routes.
        QCOMPARE(ports["outputs"].size(), 5u);
        const Json &screen = *named(ports["outputs"], "aliasName", "Screen");
        QCOMPARE(screen["inputMatrix"], Json("Laptop"));
        QCOMPARE(screen["inputAudio"], Json("null"));
        QCOMPARE(screen["previewJpgUrl"], Json("http://10.0.0.1/capture.jpg"));
        QCOMPARE(screen["previewMjpegUrl"], Json("http://10.0.0.1/stream"));
        QCOMPARE((*named(ports["outputs"], "aliasName", "Door"))["show"], Json(false));
        // The whole entry is compared, so an output known from a route alone has nothing but its
        // alias and its source.
        QCOMPARE(*named(ports["outputs"], "aliasName", "Ghost"), (Json{{"aliasName", "Ghost"}, {"inputMatrix", "Laptop"}}));
        QCOMPARE(named(ports["outputs"], "aliasName", "Wall-L")->value("videoWallName", std::string()), "Hall_1x1");

        // Groups by name and sequence: "Stray" shares a name but not a sequence and is in no group.
        QCOMPARE(ports["groups"].size(), 2u);
        const Json &lobby = ports["groups"][0];
        QCOMPARE(lobby["name"], Json("Lobby"));
        QCOMPARE(lobby["show"], Json(true));
        QCOMPARE(lobby["encoders"].size(), 1u);
        // Screen and Door. "Odd" names the same group and sequence but has no type that belongs in
        // either list.
        QCOMPARE(lobby["decoders"].size(), 2u);
        // Sorted by the unit's sequence: Door has 1 and Screen 2, although the dump lists Screen
        // first.
        QCOMPARE(lobby["decoders"][0]["aliasName"], Json("Door"));
        // The group's entries carry the routes too, not just the names.
        QCOMPARE(lobby["decoders"][1]["inputMatrix"], Json("Laptop"));
        QCOMPARE(ports["scenes"][0]["show"], Json(true));

        // Without a new dump the entries stay as they were; "N/A" names no source.
        for (Json &entry : ports["outputs"])
            if (entry["aliasName"] == "Door")
                entry["previewJpgUrl"] = "kept";
        settings.erase("config get devicejsonstring");
        // The model goes back in as the current one, as from poll to poll. There are still five
        // outputs afterwards, so Ghost is not added a second time.
        ports = parsePortModel(ports, settings);
        const Json &door = *named(ports["outputs"], "aliasName", "Door");
        QCOMPARE(door["show"], Json(false));
        QCOMPARE(door["previewJpgUrl"], Json("kept"));
        QCOMPARE(ports["outputs"].size(), 5u);
    }

    // The three lists name their entries under different keys, so each row gives the list and its
    // key.
    void hiddenStaysHidden_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("key");
        QTest::newRow("group") << "groups" << "name";
        QTest::newRow("wall") << "videoWalls" << "videoWallName";
        QTest::newRow("scene") << "scenes" << "name";
    }
    void hiddenStaysHidden()
    {
        QFETCH(QString, list);
        QFETCH(QString, key);
        Json settings = dumpSettings({unit("A", "Receiver", "First", 1, 1), unit("B", "Receiver", "Second", 2, 1)});
        // A wall with no source and no rows; its name is what matters here.
        const auto wall = [](const char *name) { return Json{{"videoWallName", name}, {"tx", "null"}, {"rx", Json::array()}}; };
        settings["vw get"] = {{"First", wall("First")}, {"Second", wall("Second")}};
        settings["config get scenejsonstring"] = {{"response", {{{"name", "First"}}, {{"name", "Second"}}}}};
        Json ports = parsePortModel(emptyPortModel(), settings);
        const std::string field = list.toStdString();
        for (Json &entry : ports[field])
            if (entry[key.toStdString()] == "Second")
                entry["show"] = false;
        // The next reply lists them the other way round.
        settings["vw get"] = {{"Second", wall("Second")}, {"First", wall("First")}};
        ports = parsePortModel(ports, settings);
        // The defaults are the opposite of what is expected, so an entry that has lost its "show"
        // fails in both lines. Hidden entries are found again by name; by position the flag would
        // move to the other wall.
        QCOMPARE(named(ports[field], key.toLatin1(), "Second")->value("show", true), false);
        QCOMPARE(named(ports[field], key.toLatin1(), "First")->value("show", false), true);
    }

    void routing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rx");
        QTest::addColumn<QString>("tx");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("command");
        QTest::newRow("video keeps the audio, moves the previews")
            << "video" << "Screen" << "Camera" << "Camera" << "Laptop" << "http://10.0.0.2/capture.jpg"
            << "matrix video set Camera Screen\n";
        // Previews follow the picture, so a route for the sound leaves them at Laptop.
        QTest::newRow("audio keeps the previews") << "audio" << "Screen" << "Camera" << "Laptop" << "Camera"
                                                  << "http://10.0.0.1/capture.jpg" << "matrix audio set Camera Screen\n";
        // The receiver may be given by its own name instead of its alias. The command repeats the
        // name as it was given.
        QTest::newRow("matrix, found by its own name") << "matrix" << "NC-Screen" << "Camera" << "Camera" << "Camera"
                                                        << "http://10.0.0.2/capture.jpg" << "matrix set Camera NC-Screen\n";
        // Previews need the address of a known input. For an unknown encoder they become null,
        // which reads as the empty string here; the route itself is still made.
        QTest::newRow("an encoder not in the inputs has no previews")
            << "matrix" << "Screen" << "Elsewhere" << "Elsewhere" << "Elsewhere" << "" << "matrix set Elsewhere Screen\n";
    }
    void routing()
    {
        QFETCH(QString, mode);
        QFETCH(QString, rx);
        QFETCH(QString, tx);
        Device device(m_sandbox.context());
        device.item = test::kv670Record(QStringLiteral("127.0.0.1:1"));
        Json settings = dumpSettings({unit("Laptop", "Transmitter", "Lobby", 1, 1), unit("Camera", "Transmitter", "Lobby", 1, 2),
                                      unit("Screen", "Receiver", "Lobby", 1, 1)});
        // Video and audio both start on Laptop, so a signal that must stay can be told from one
        // that moved.
        settings["matrix get"] = settings["matrix video get"] = settings["matrix audio get"] = {{"Screen", "Laptop"}};
        device.parsePorts(settings);
        // Connected after parsePorts(), so the count below is that of the route alone.
        QSignalSpy changes(&device, &DeviceObject::changed);
        device.routeImmediate(mode, rx, tx);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::routes));
        const Json &output = device.ports["outputs"][0];
        QTEST(QString::fromStdString(output["inputVideo"].get<std::string>()), "video");
        QTEST(QString::fromStdString(output["inputAudio"].get<std::string>()), "audio");
        QTEST(output["previewJpgUrl"].is_null() ? QString() : QString::fromStdString(output["previewJpgUrl"].get<std::string>()),
              "preview");
        // The group holds its own copy of the output. A route has to change both, or a view by
        // groups would show the old source.
        QCOMPARE(device.ports["groups"][0]["decoders"][0], output);
        // Checks the command's text apart from the device. The transmitter comes before the
        // receiver in the command, the reverse of routeImmediate()'s order.
        QTEST(Commands::route(Commands::routeModeOf(mode), tx, rx).text, "command");
    }

    void unknownReceiverChangesNothing()
    {
        Device device(m_sandbox.context());
        // A copy to compare with. The device has no ports yet, so no receiver can be found: no
        // change and no signal, and no exception either.
        const Json before = device.ports;
        QSignalSpy changes(&device, &DeviceObject::changed);
        device.routeImmediate(QStringLiteral("matrix"), QStringLiteral("Nobody"), QStringLiteral("Laptop"));
        QCOMPARE(device.ports, before);
        QCOMPARE(changes.size(), 0);
    }

    // Letters, digits, hyphen, underscore and dot may be part of a name. A name with a blank, a
    // semicolon or a dollar sign, or an empty one, gives no command.
    void shellNames_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("built");
        QTest::newRow("plain") << "Wall-L_2.a" << true;
        QTest::newRow("blank") << "Wall L" << false;
        QTest::newRow("semicolon") << "Wall;reboot" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dollar") << "$(id)" << false;
    }
    void shellNames()
    {
        QFETCH(QString, alias);
        QFETCH(bool, built);
        // The name is tried in each place where it enters a command line: as the unit addressed
        // and, in the last entry, as the part after the hyphen of the encoder's own name.
        const QList<CommandLine> lines = {Commands::outputVolume(alias, 40), Commands::inputVolume(alias, 40),
                                          Commands::lineOutStep(alias, true),
                                          Commands::reconnect(RouteMode::matrix, alias, QStringLiteral("NCE7200-02D4E6F00101")),
                                          Commands::reconnect(RouteMode::video, QStringLiteral("Screen"), QStringLiteral("NCE-") + alias)};
        for (const CommandLine &line : lines) {
            // A line is either built or refused: the text is empty exactly when it was not built.
            QCOMPARE(line.isBuilt(), built);
            QCOMPARE(line.text.isEmpty(), !built);
            // The refusal quotes the rejected part. For the last entry that is what follows
            // "NCE-", without the prefix.
            if (!built)
                QVERIFY2(line.refusal.contains(QLatin1Char('"') + alias + QLatin1Char('"')), qPrintable(line.refusal));
        }
    }

    // The commands are already built while the rows are made; the test function just compares the
    // texts.
    void catalogue_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // The part of the encoder's name up to the hyphen is left out. The ending tells the
        // signals to connect again: va for matrix, a for audio.
        QTest::newRow("reconnect") << Commands::reconnect(RouteMode::matrix, "Screen", "NCE7200-02D4E6F00101").text
                                   << "command Screen e e_reconnect::02D4E6F00101::va\n";
        QTest::newRow("reconnect audio") << Commands::reconnect(RouteMode::audio, "Screen", "NCE7200-02D4E6F00101").text
                                         << "command Screen e e_reconnect::02D4E6F00101::a\n";
        QTest::newRow("output volume") << Commands::outputVolume("Screen", 55).text
                                       << "command Screen echo 55 > /sys/devices/platform/1500_i2s/analog_out_vol\n";
        QTest::newRow("line out down") << Commands::lineOutStep("Screen", false).text
                                       << "command Screen gbconfig --line-out=all --level-down\n";
        // In the group form a blank follows each name, so one is left before the line break. The
        // form for one unit in the next row has none.
        QTest::newRow("cec group") << Commands::cecAll(CecAction::standby, {"NCD-1", "NCD-2"}).text
                                   << "config set device cec standby NCD-1 NCD-2 \n";
        QTest::newRow("cec one") << Commands::cec(CecAction::onetouchplay, "NCD-1").text
                                 << "config set device cec onetouchplay NCD-1\n";
        // The two blanks before the name are part of the command text.
        QTest::newRow("reboot") << Commands::reboot("NCD-1").text << "config set device reboot  NCD-1\n";
        QTest::newRow("wall") << Commands::wallSource("Hall_2x1", "Laptop").text << "vw change Hall_2x1 Laptop\n";
        QTest::newRow("scene") << Commands::scene("Hall-Full").text << "scene active Hall-Full\n";
        // A line break inside a name would end the command and send the rest as a second one, so
        // no text is built.
        QTest::newRow("a route name with a line break") << Commands::route(RouteMode::matrix, "Laptop\nreboot", "Screen").text << "";
        // Polls end with \r\n, the commands above with \n alone.
        QTest::newRow("poll") << Commands::pollLine("vw get") << "vw get\r\n";
        QTest::newRow("preview") << Commands::previewUrl("10.0.0.1", PreviewType::mjpeg) << "http://10.0.0.1/stream";
    }
    void catalogue()
    {
        QFETCH(QString, built);
        QTEST(built, "expected");
    }
};

QTEST_GUILESS_MAIN(TestKv670Parser)
#include "tst_kv670_parser.moc"
