#include "core/matrix/chip_model.h"
#include "core/matrix/name_rules.h"
#include "core/matrix/port_filter.h"
#include "core/matrix/preset_command.h"
#include "peers/fake_matrix.h"
#include "support/log_capture.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::LogCapture;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// Inputs 1 and 3 feed outputs 1, 2 and 3; output 4 is fed by nothing.
Json routedPorts()
{
    return j(R"({"inputs": {"1": {"name": "In1", "out": ["1", "2"], "position": "1"},
                            "2": {"name": "In2", "out": [], "position": "2"},
                            "3": {"name": "In3", "out": ["3"], "position": "3"}},
                 "outputs": {"1": {"name": "Out1", "in": "1", "position": "1"},
                             "2": {"name": "Out2", "in": "1", "position": "2"},
                             "3": {"name": "Out3", "in": "3", "position": "3"},
                             "4": {"name": "Out4", "in": "", "position": "4"}}})");
}

} // namespace

class TestMatrixModels : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
private Q_SLOTS:
    void connectedPorts_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("output fed by input 1") << R"({"in": "1"})" << QStringList{"1"};
        QTest::newRow("output with a number") << R"({"in": 3})" << QStringList{"3"};
        QTest::newRow("output fed by nothing") << R"({"in": null})" << QStringList{};
        QTest::newRow("output with empty in") << R"({"in": ""})" << QStringList{""};
        QTest::newRow("in and out count as output") << R"({"in": "2", "out": ["1"]})" << QStringList{"2"};
        QTest::newRow("input gives output names") << R"({"out": ["2", "1"]})" << QStringList{"Out2", "Out1"};
        QTest::newRow("input with number keys") << R"({"out": [3]})" << QStringList{"Out3"};
        QTest::newRow("input naming no output") << R"({"out": ["9", "4"]})" << QStringList{"Out4"};
        QTest::newRow("neither") << R"({"name": "x"})" << QStringList{};
    }
    void connectedPorts()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, expected);
        test::fakematrix::Device device(m_sandbox.context());
        device.ports = routedPorts();
        QCOMPARE(parseConnectedPorts(Json::parse(entry.toStdString()), device), expected);
    }

    void routeCleanup_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<bool>("ok");
        // The changed map, as {"input key": out list} and {"output key": in}; empty when unchanged.
        QTest::addColumn<QString>("outLists");
        QTest::addColumn<QString>("inKeys");
        QTest::newRow("nothing selected") << QStringList{} << QStringList{} << true << "" << "";
        QTest::newRow("no outputs, with input") << QStringList{"2"} << QStringList{} << true << "" << "";
        QTest::newRow("outputs without input") << QStringList{} << QStringList{"1"} << false << "" << "";
        QTest::newRow("already fed") << QStringList{"1"} << QStringList{"2", "1"} << true << "" << "";
        QTest::newRow("taken from other inputs")
            << QStringList{"2"} << QStringList{"1", "3"} << true << R"({"1": ["2"], "2": ["1", "3"], "3": []})"
            << R"({"1": "2", "2": "1", "3": "2", "4": ""})";
        QTest::newRow("unfed output joins") << QStringList{"3"} << QStringList{"4"} << true
                                            << R"({"1": ["1", "2"], "2": [], "3": ["3", "4"]})"
                                            << R"({"1": "1", "2": "1", "3": "3", "4": "3"})";
        QTest::newRow("missing output") << QStringList{"2"} << QStringList{"9"} << false << "" << "";
    }
    void routeCleanup()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, outputs);
        QFETCH(bool, ok);
        QFETCH(QString, outLists);
        QFETCH(QString, inKeys);
        test::fakematrix::Device device(m_sandbox.context());
        device.ports = routedPorts();
        device.choiceChipListInput = input;
        device.choiceChipListOutput = outputs;
        QCOMPARE(cleanupChips(device), ok);
        Json lists = Json::object(), ins = Json::object();
        for (auto &[key, entry] : device.ports["inputs"].items())
            lists[key] = entry["out"];
        for (auto &[key, entry] : device.ports["outputs"].items())
            ins[key] = entry["in"];
        if (outLists.isEmpty()) {
            QCOMPARE(device.ports, routedPorts());
        } else {
            QCOMPARE(lists, Json::parse(outLists.toStdString()));
            QCOMPARE(ins, Json::parse(inKeys.toStdString()));
        }
        // The selection is the caller's to clear.
        QCOMPARE(device.choiceChipListOutput, outputs);
    }

    void cleanupKeepsWhatItChangedBeforeAnError()
    {
        LogCapture log;
        test::fakematrix::Device device(m_sandbox.context());
        device.ports = routedPorts();
        device.ports["inputs"]["3"].erase("out");
        device.choiceChipListInput = {"2"};
        device.choiceChipListOutput = {"4"};
        QVERIFY(!cleanupChips(device));
        QCOMPARE(device.ports["outputs"]["4"]["in"], Json("2"));
        QCOMPARE(device.ports["inputs"]["2"]["out"], j(R"(["4"])"));
        QVERIFY(log.contains("cleanupChips: "));
    }

    void showFlags_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("missing and null become true, false stays")
            << R"({"inputs": {"1": {"name": "a"}, "2": {"show": false}}, "outputs": {"1": {"show": null}}})"
            << R"({"inputs": {"1": {"name": "a", "show": true}, "2": {"show": false}}, "outputs": {"1": {"show": true}}})"
            << "addOrUpdateShowProperty: Updated ports with show property.";
        QTest::newRow("no outputs") << R"({"inputs": {"1": {"name": "a"}}})" << R"({"inputs": {"1": {"name": "a"}}})"
                                    << "addOrUpdateShowProperty: ports map is null.";
    }
    void showFlags()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, logLine);
        LogCapture log;
        Json map = Json::parse(before.toStdString());
        addOrUpdateShowProperty(map);
        QCOMPARE(map, Json::parse(after.toStdString()));
        QVERIFY(log.contains(logLine));
    }

    void portLookup_data()
    {
        QTest::addColumn<QString>("ports");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name"); // empty: no entry
        QTest::newRow("map") << R"({"inputs": {"1": {"name": "a"}, "2": {"name": "b"}}})" << 2 << 1 << "b";
        QTest::newRow("list") << R"({"inputs": [{"name": "a"}, {"name": "b"}, {"name": "c"}]})" << 3 << 2 << "c";
        QTest::newRow("map entry not a map") << R"({"inputs": {"1": 5}})" << 1 << 0 << "";
        QTest::newRow("past the end") << R"({"inputs": [{"name": "a"}]})" << 1 << 1 << "";
        QTest::newRow("neither map nor list") << R"({"inputs": "x"})" << 0 << 0 << "";
        QTest::newRow("missing side") << R"({})" << 0 << 0 << "";
    }
    void portLookup()
    {
        QFETCH(QString, ports);
        QFETCH(int, length);
        QFETCH(int, index);
        QFETCH(QString, name);
        LogCapture log;
        Json map = Json::parse(ports.toStdString());
        QCOMPARE(portLength(map, "inputs"), length);
        Json *entry = portData(map, "inputs", index);
        QCOMPARE(entry ? jsonText(*entry, "name") : QString(), name);
        if (entry) {
            (*entry)["show"] = false; // writes reach the map itself
            QCOMPARE(portData(map, "inputs", index)->value("show", true), false);
        }
        QVERIFY(log.lines().isEmpty());
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("denied");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << "Stage left" << QStringList{":"} << "";
        QTest::newRow("empty") << "" << QStringList{} << "Missing name";
        QTest::newRow("held by two inputs") << "Cam" << QStringList{} << "Duplicate";
        QTest::newRow("held by one input and one output") << "Desk" << QStringList{} << "";
        QTest::newRow("held once") << "Out2" << QStringList{} << "";
        QTest::newRow("denied text") << "A:B" << QStringList{";", ":"} << "Invalid input: \":\"";
        QTest::newRow("duplicate before denied") << "Cam" << QStringList{"C"} << "Duplicate";
        QTest::newRow("accent") << "Caf\u00e9" << QStringList{} << "Invalid character input.";
        QTest::newRow("tab") << "A\tB" << QStringList{} << "Invalid character input.";
    }
    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, denied);
        QFETCH(QString, message);
        const Json ports = j(R"({"inputs": {"1": {"name": "Cam"}, "2": {"name": "Cam"}, "3": {"name": "Desk"}},
                                 "outputs": {"1": {"name": "Desk"}, "2": {"name": "Out2"}}})");
        const auto result = validation(name, ports, denied.isEmpty() ? std::nullopt : std::optional(denied));
        QCOMPARE(result.value_or(QString()), message);
    }

    void presetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("message");
        QTest::newRow("own name") << "Movie" << 1 << "";
        QTest::newRow("another's name") << "Movie" << 2 << "Preset name is duplicated!";
        QTest::newRow("new name") << "Concert" << 2 << "";
        QTest::newRow("empty") << "" << 1 << "Preset name is empty.";
        QTest::newRow("outside ASCII") << "\u00dcbung" << 3 << "Invalid character input.";
    }
    void presetNames()
    {
        QFETCH(QString, name);
        QFETCH(int, preset);
        QFETCH(QString, message);
        const Json modes = j(R"({"1": {"name": "Movie"}, "2": {"name": "Music"}, "3": {"name": "Game"}})");
        QCOMPARE(presetNameError(name, preset, modes).value_or(QString()), message);
    }

    void presetCommands()
    {
        QCOMPARE(presetCommand("#preset:", 2, "exe=0"), QStringLiteral("#preset:3 exe=0"));
        QCOMPARE(presetCommand("#group", 0, "exe=2"), QStringLiteral("#group1 exe=2"));
        const Json modes = j(R"({"1": {"name": "Movie"}, "2": {"data": {}}})");
        QCOMPARE(presetName(modes, 0), QStringLiteral("Movie"));
        QCOMPARE(presetName(modes, 1), QString());
    }
};

QTEST_GUILESS_MAIN(TestMatrixModels)
#include "tst_matrix_models.moc"
