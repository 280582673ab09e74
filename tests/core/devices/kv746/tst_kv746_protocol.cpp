// The audio matrix's status parser, command texts and stored-state
// normalisation, without a network: a table of replies with the port map
// each leaves, a table of commands (the element forms checked well-formed by
// xmllint), and a table of stored records opened as either model.
#include "core/devices/kv746/commands.h"
#include "core/devices/kv746/device.h"
#include "core/devices/kv746/status_reply.h"
#include "support/log_capture.h"
#include "support/sandbox.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv746;

namespace {

// Builds a complete port map with default entries, its keys being port numbers from 1 written as
// text. An empty size argument stands for the 16-port model.
Json fresh(MatrixSize size)
{
    Json ports = {{"outputs", Json::object()}, {"inputs", Json::object()}};
    for (int n = 1; n <= size.outputs; ++n)
        ports["outputs"][std::to_string(n)] = defaultOutputEntry(n, size);
    for (int n = 1; n <= size.inputs; ++n)
        ports["inputs"][std::to_string(n)] = defaultInputEntry(n, size);
    return ports;
}

// Gives count zeros with some positions replaced: levels({{0, -6}}) is -6 followed by fifteen
// zeros. Positions must stay below count, as writing past the end would lengthen the list.
Json levels(std::initializer_list<std::pair<int, int>> set, int count = 16)
{
    Json list = Json(std::vector<int>(size_t(count), 0));
    for (const auto &[at, value] : set)
        list[size_t(at)] = value;
    return list;
}

} // namespace

class TestKv746Protocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // path is a JSON pointer into the port map and expected is JSON text. An expected object is
    // compared on its own keys only, and an empty logged column means that no skip message may
    // appear.
    void statusReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("logged");

        // Row 102 belongs to output 3, since rows count from 100. The inputs in it count from 0,
        // and each value becomes the level at that input's position.
        const QString row102 = QStringLiteral("<HMmx no=\"102\">\n<In no=\"0\">-6</In>\n<In no=\"3\">0</In>\n</HMmx>");
        QTest::newRow("row sets mix and levels") << row102 << 16 << "/outputs/3" << R"({"in":[0,3],"routingVol":)" + QString::fromStdString(levels({{0, -6}}).dump()) + "}" << "";
        // Elements may be split by any line ending or by none. The mix keeps the order of the
        // reply, 2, 4, 1, while levels are placed by position, so nothing is sorted here.
        QTest::newRow("several In elements on one line, closing line with one more")
            << "<HMmx no=\"100\">\r\n<In no=\"2\">-1</In><In no=\"4\">5</In>\r<In no=\"1\">3</In></HMmx>" << 16 << "/outputs/1"
            << R"({"in":[2,4,1],"routingVol":)" + QString::fromStdString(levels({{1, 3}, {2, -1}, {4, 5}}).dump()) + "}" << "";
        // Channels from 0 are inputs and channels from 100 outputs. Channel 5 is input 6, whose
        // level is held at position 5 of its own vol list; channel 101 is output 2, position 1.
        QTest::newRow("input volume") << "<HLevCtrl no=\"5\">-20</HLevCtrl>" << 16 << "/inputs/6/vol/5" << "-20" << "";
        QTest::newRow("output volume") << "<HLevCtrl no=\"101\">3</HLevCtrl>" << 16 << "/outputs/2/vol/1" << "3" << "";
        QTest::newRow("last of a repeated volume wins")
            << "<HLevCtrl no=\"101\">3</HLevCtrl>\n<HLevCtrl no=\"101\">-4</HLevCtrl>" << 16 << "/outputs/2/vol/1" << "-4" << "";
        // These numbers are passed over without a skip message, also as an In element inside a
        // valid row, so output 2 keeps an empty mix.
        QTest::newRow("channels 96 and 196 change nothing")
            << "<HLevCtrl no=\"96\">7</HLevCtrl>\n<HMmx no=\"196\">\n<In no=\"0\">1</In>\n</HMmx>\n<HMmx no=\"101\">\n<In no=\"96\">4</In>\n</HMmx>"
            << 16 << "/outputs/2/in" << "[]" << "";
        // Channel 20 would be input 21 of 16. It is logged, and the list of the last real input
        // must still be all zeros.
        QTest::newRow("input volume beyond the model")
            << "<HLevCtrl no=\"20\">1</HLevCtrl>" << 16 << "/inputs/16/vol" << QString::fromStdString(levels({}).dump())
            << "getAllSettings: Skipping input volume 21 (inputIndex: 20, inputCount: 16)";
        // Row 108 is position 8, one past the last output of an 8-port model. The 16-port model
        // would accept it as output 9.
        QTest::newRow("row beyond the KV-737")
            << "<HMmx no=\"108\">\n<In no=\"0\">1</In>\n</HMmx>" << 8 << "/outputs/8/in" << "[]"
            << "getAllSettings: Skipping output 9 (outputIndex: 8, outputCount: 8)";
        // Only the bad element is lost; the good one after it still lands in the mix.
        QTest::newRow("a malformed In element is skipped")
            << "<HMmx no=\"100\">\n<In no=\"x\">1</In>\n<In no=\"2\">4</In>\n</HMmx>" << 16 << "/outputs/1/in" << "[2]"
            << "Error parsing In element: ";
        // Row 101 starts before row 100 has closed, so nothing of row 100 is applied and output 1
        // keeps its empty mix.
        QTest::newRow("a row without its end is dropped")
            << "<HMmx no=\"100\">\n<In no=\"2\">4</In>\n<HMmx no=\"101\">\n<In no=\"1\">2</In>\n</HMmx>" << 16
            << "/outputs/1/in" << "[]" << "";
    }

    void statusReply()
    {
        QFETCH(QString, reply);
        QFETCH(int, inputs);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        const MatrixSize size{inputs, inputs};
        Json ports = fresh(size);
        // Must exist before applyStatus() runs, or its messages would be missed.
        test::LogCapture log;
        applyStatus(statusLines(reply), ports, size);
        Json value = ports.at(Json::json_pointer(path.toStdString()));
        const Json want = Json::parse(expected.toStdString());
        // Reduces the port entry to the expected keys, so a row can check in and routingVol
        // without spelling out the name, flags and volumes.
        if (want.is_object()) {
            Json picked = Json::object();
            for (const auto &[key, v] : want.items())
                picked[key] = value[key];
            value = picked;
        }
        // Comparing the dumped text makes a failure print both values in readable form.
        QCOMPARE(QString::fromStdString(value.dump()), QString::fromStdString(want.dump()));
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
        else
            QVERIFY2(!log.contains(QStringLiteral("Skipping")), qPrintable(log.lines().join('\n')));
        // Names and flags the pages keep are never touched.
        QCOMPARE(ports["outputs"]["1"]["name"], Json("Output1"));
        QCOMPARE(ports["inputs"]["1"]["show"], Json(true));
    }

    void badKeyLeavesThePortsAsTheyWere()
    {
        const MatrixSize size;
        Json ports = fresh(size);
        const Json before = ports;
        // The first row is valid and only the last line has a key that is no number. The reply is
        // applied as a whole or not at all, so the valid row must not show in the ports either.
        const QStringList lines = statusLines(QStringLiteral("<HMmx no=\"100\">\n<In no=\"1\">2</In>\n</HMmx>\n<HLevCtrl no=\"x\">1</HLevCtrl>"));
        QVERIFY_THROWS_EXCEPTION(std::exception, applyStatus(lines, ports, size));
        QCOMPARE(ports, before);
    }

    void missingPortsAreCreated()
    {
        const MatrixSize size{8, 8};
        Json ports = {{"outputs", Json::object()}, {"inputs", Json::object()}};
        test::LogCapture log;
        // One volume line on an empty map is enough to fill both sides up to the model's size.
        // Channel 2 is input 3, so -3 ends up at position 2 of its list.
        applyStatus(statusLines(QStringLiteral("<HLevCtrl no=\"2\">-3</HLevCtrl>")), ports, size);
        QCOMPARE(ports["inputs"].size(), size_t(8));
        QCOMPARE(ports["outputs"].size(), size_t(8));
        QCOMPARE(ports["inputs"]["3"]["vol"][2], Json(-3));
        QCOMPARE(ports["outputs"]["8"]["routingVol"].size(), size_t(8));
        // The input named in the reply is not counted as missing, which gives 7 of 8; no output
        // was named, so all 8 are.
        QVERIFY(log.contains(QStringLiteral("getAllSettings: Created 7 missing input(s) and 8 missing output(s)")));
    }

    // The arguments depend on the kind. For a mix they are input and output counted from 0, and
    // for a volume the side, the channel and the value. An empty expected text means that the
    // command set has no such command.
    void commands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("expected");

        // The second argument picks output 3, hence row 102. The inputs and levels come from the
        // port map that commands() prepares, not from the arguments.
        QTest::newRow("whole mix row, inputs ascending")
            << QStringList{"0", "2"} << "switch_source" << "tcp" << "<HMmx no=\"102\"><In no=\"0\">-6</In><In no=\"3\">0</In></HMmx>\n";
        // An output without inputs still gives a command, a row with nothing in it.
        QTest::newRow("empty mix row") << QStringList{"0", "0"} << "switch_source" << "tcp" << "<HMmx no=\"100\"></HMmx>\n";
        QTest::newRow("volume") << QStringList{"outputs", "103", "-12"} << "set_volume" << "tcp" << "<HLevCtrl no=\"103\">-12</HLevCtrl>\n";
        // Numbers are parsed and written anew, so 05 becomes 5 and 007 becomes 7.
        QTest::newRow("volume, leading zeros dropped") << QStringList{"inputs", "05", "007"} << "set_volume" << "tcp" << "<HLevCtrl no=\"5\">7</HLevCtrl>\n";
        // Position 2 in output 1's level list holds -3, and the text counts ports from 1: out 1,
        // in 3.
        QTest::newRow("add with the stored level") << QStringList{"2", "0"} << "add_source" << "rs232" << "s out 1 hit in 3 lvl -3!";
        // Position 20 is past the 16 stored levels, so the level falls back to 0 and the command
        // is still made.
        QTest::newRow("add, level of an input outside the list") << QStringList{"20", "0"} << "add_source" << "rs232" << "s out 1 hit in 21 lvl 0!";
        QTest::newRow("remove") << QStringList{"2", "0"} << "remove_source" << "rs232" << "s out 1 remove in 3!";
        // Whole mix rows exist only in the tcp set and single adds only in the rs232 set. The
        // wrong pairing and an unknown set all give an empty text.
        QTest::newRow("no rs232 mix row") << QStringList{"0", "2"} << "switch_source" << "rs232" << "";
        QTest::newRow("no tcp add") << QStringList{"0", "2"} << "add_source" << "tcp" << "";
        QTest::newRow("unknown set") << QStringList{"0", "2"} << "switch_source" << "udp" << "";
    }

    void commands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, kind);
        QFETCH(QString, set);
        QFETCH(QString, expected);
        Json ports = fresh({});
        // Stored in descending order, so the ascending order in the expected row has to come from
        // generateCommand().
        ports["outputs"]["3"]["in"] = Json::array({3, 0});
        ports["outputs"]["3"]["routingVol"] = levels({{0, -6}});
        ports["outputs"]["1"]["routingVol"] = levels({{2, -3}});
        const QString text = generateCommand(ports, arguments, kind, set);
        QCOMPARE(text, expected);
        // The element forms are what the matrix parses as XML.
        if (set == QLatin1String("tcp") && !text.isEmpty()) {
            const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
            // The text has already been compared by now; without the tool just the XML check of
            // this row is skipped.
            if (xmllint.isEmpty())
                QSKIP("xmllint (libxml2-utils) is not installed");
            QProcess check;
            check.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("-")});
            QVERIFY(check.waitForStarted());
            check.write(text.toUtf8());
            // xmllint reads standard input to its end, so without closing the channel it would
            // keep waiting and waitForFinished() would time out.
            check.closeWriteChannel();
            QVERIFY(check.waitForFinished());
            QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
        }
    }

    void commandArgumentThatIsNoNumberThrows()
    {
        // A non-numeric input must raise an error and not turn into a command for some other port.
        QVERIFY_THROWS_EXCEPTION(std::exception, generateCommand(fresh({}), {"a", "1"}, "add_source", "rs232"));
    }

    void storedStateOpenedAsEitherModel_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("count");
        QTest::newRow("KV-746") << "746" << 16;
        QTest::newRow("KV-737") << "737" << 8;
    }

    // Opens one record, stored with 16 ports a side, as a model of the same size and as one with
    // 8. The size decides whether the sides are kept or rebuilt.
    void storedStateOpenedAsEitherModel()
    {
        QFETCH(QString, kvId);
        QFETCH(int, count);
        test::Sandbox sandbox;
        Device device(sandbox.context());
        // Stored as a KV-746 with one renamed output and one list of the wrong length.
        Json stored = fresh({});
        // These edits mix values worth keeping, a name and a mix that fits both models, with a
        // list of two volumes, a text where a flag belongs and an output list that holds no
        // number.
        stored["outputs"]["2"]["name"] = "Stage";
        stored["outputs"]["2"]["in"] = Json::array({1, 4});
        stored["outputs"]["3"]["vol"] = Json::array({1, 2});
        stored["outputs"]["4"]["show"] = "no";
        stored["inputs"]["1"]["out"] = Json::array({"x"});
        // Group 0 is stored with one input and no outputs, and group 3 points at port 12, which
        // the 8-port model does not have. autoRefresh is left out, so that its default has to be
        // filled in.
        Json settings = {{"settings", {{"cmdSet", "rs232"}}},
                         {"groups", {{"0", {{"id", "0"}, {"name", "Everything"}, {"inputs", {1}}, {"outputs", Json::array()}}},
                                     {"3", {{"id", 3}, {"name", "Hall"}, {"inputs", {12}}, {"outputs", {12}}}}}}};
        device.item.kvId = kvId;
        device.item.ipaddr = QStringLiteral("127.0.0.1");
        device.item.portnamelist = QString::fromStdString(stored.dump());
        device.item.savemodelist = QString::fromStdString(settings.dump());
        device.restoreFromRecord();
        // Started after the restore, so the messages checked below come from initSettings().
        test::LogCapture log;
        device.initSettings();

        QCOMPARE(device.inputCount(), count);
        // Inputs and outputs both have volumes, hence twice the port count: 32 or 16.
        QCOMPARE(device.volumeCount(), 2 * count);
        QCOMPARE(int(device.ports["outputs"].size()), count);
        QCOMPARE(int(device.ports["inputs"].size()), count);
        // The name and the mix survive on either model, also when the sides are rebuilt.
        QCOMPARE(device.ports["outputs"]["2"]["name"], Json("Stage"));
        QCOMPARE(device.ports["outputs"]["2"]["in"], Json::array({1, 4}));
        QCOMPARE(int(device.ports["outputs"]["8"]["routingVol"].size()), count);
        const Json group0 = device.settings["groups"]["0"];
        QCOMPARE(group0["name"], Json("Everything"));
        // Group 0 is widened to each port of the model, with numbers from 1, so its last output
        // equals the count. Its stored name stays.
        QCOMPARE(int(group0["inputs"].size()), count);
        QCOMPARE(group0["outputs"].back(), Json(count));
        // Other groups are left as stored, even where the port number is beyond the model.
        QCOMPARE(device.settings["groups"]["3"]["outputs"], Json::array({12}));
        QCOMPARE(device.settings["settings"]["autoRefresh"], Json(false));
        QCOMPARE(device.settings["settings"]["cmdSet"], Json("rs232"));
        // This table has 16 outputs for both models; it does not follow the port count.
        QCOMPARE(device.ioTables["outputs"].size(), size_t(16));
        if (count == 8) {
            // The sides were rebuilt: bad values fell back to their defaults.
            QCOMPARE(int(device.ports["outputs"]["3"]["vol"].size()), 8);
            QCOMPARE(device.ports["outputs"]["4"]["show"], Json(true));
            QCOMPARE(device.ports["inputs"]["1"]["out"], Json::array());
            QVERIFY(log.contains(QStringLiteral("initSettings: Re-initializing outputs (current: 16, expected: 8)")));
            QVERIFY(log.contains(QStringLiteral("initSettings: Invalid out list for input 1: ")));
        } else {
            // Counts that match keep the stored entries as they are.
            QCOMPARE(device.ports["outputs"]["3"]["vol"], Json::array({1, 2}));
        }
    }

    void defaultsAndLockableFunctions()
    {
        test::Sandbox sandbox;
        Device device(sandbox.context());
        device.item.kvId = QStringLiteral("746");
        device.restoreFromRecord();
        device.initSettings();
        // With nothing stored, the settings must be exactly these three keys; an extra one would
        // fail the comparison.
        QCOMPARE(device.settings["settings"], Json({{"cmdSet", "tcp"}, {"lastViewedPageIndex", 1}, {"autoRefresh", false}}));
        QCOMPARE(device.ports["inputs"]["16"]["name"], Json("Input16"));
        QCOMPARE(device.modes, Json({{"1", {{"name", "Preset1"}, {"data", Json::object()}}}}));
        const Json lockable = device.userLockableMap();
        QCOMPARE(lockable["ports"]["outputVolumeModal"], Json({{"name", "Output Volume per Input"}, {"enabled", false}, {"parent", "ports"}}));
        // Adds up the entries of all groups, so the total of 10 holds however they are spread.
        int keys = 0;
        for (const auto &[group, entries] : lockable.items())
            keys += int(entries.size());
        QCOMPARE(keys, 10);
    }
};

QTEST_MAIN(TestKv746Protocol)
#include "tst_kv746_protocol.moc"
