// The KV-661 family without a matrix: its three kinds, the command library
// through the command handler, the login page variables, the caption page
// and the caption form, and the ports read from a routing list.
#include "core/devices/framework/command_handler.h"
#include "core/devices/framework/device_families.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/kv661/command_library.h"
#include "core/devices/kv661/device.h"
#include "core/devices/kv661/parser.h"
#include "core/services/http/http_service.h"
#include "peers/kv661/fake_kv661_matrix.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv661;
using kelzo::test::waitTask;

namespace {

// Puts the sections between the html tags in the order scenes, inputs, outputs. An empty string
// leaves its section out, which is how the rows without a title are made.
QString kv661LibraryCaption(const QString &scenes, const QString &inputs, const QString &outputs)
{
    return QStringLiteral("<html>") + scenes + inputs + outputs + QStringLiteral("</html>");
}

// One text field of the caption page, with `name` as both id and name. For (1, "input1", "PC") it
// gives a div labelled 1 whose input has the value PC. The index goes in by its own arg() call;
// name and value go in together, so a place marker inside a name would not be filled by the value.
QString kv661LibraryField(int index, const QString &name, const QString &value)
{
    return QStringLiteral("<div>%1 : <input id='%2' name='%2' type='text' value='%3' maxlength='16' /></div>\n")
        .arg(index)
        .arg(name, value);
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so a row starts with a new sandbox and
// sees nothing an earlier one stored. Devices are locals of the test functions and are gone before
// cleanup() drops the sandbox they took their context from.
class TestKv661Library : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    // In each row totalPorts is twice ports, inputs and outputs together: 18 + 18 = 36 for the
    // first.
    void kinds_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("ports");
        QTest::addColumn<int>("totalPorts");
        QTest::addColumn<bool>("lockEditor");
        QTest::newRow("KV-661") << "661" << 18 << 36 << true;
        QTest::newRow("KV-657") << "657" << 36 << 72 << false;
        QTest::newRow("KV-664") << "664" << 80 << 160 << false;
    }
    // Goes from the id through the family descriptor to the factory, as opposed to building a
    // Device directly, so the registration of each kind is tested along with its port counts.
    void kinds()
    {
        QFETCH(QString, kvId);
        QFETCH(int, ports);
        QFETCH(int, totalPorts);
        QFETCH(bool, lockEditor);
        const FamilyDescriptor *family = familyOf(kvId);
        // QVERIFY leaves the function when it fails, so the lines below may use the pointer and
        // call the factory.
        QVERIFY(family && family->factory);
        QCOMPARE(kindOffers(kvId, FamilyOffer::lockEditor), lockEditor);
        QVERIFY(loginKvIds().contains(kvId));
        const DeviceObjectPtr object = family->factory(m_sandbox->context());
        // `object` keeps the ownership; this is a plain view of it and is valid as long as
        // `object` lives.
        auto *device = dynamic_cast<Device *>(object.get());
        QVERIFY(device);
        device->init(test::FakeKv661Matrix::record(kvId, QStringLiteral("10.0.0.9")));
        QCOMPARE(device->inputCount(), ports);
        QCOMPARE(device->outputCount(), ports);
        QCOMPARE(device->presetCount(), 40);
        QCOMPARE(device->totalPorts(), totalPorts);
        // Named by their numbers and unrouted until the matrix is read.
        QCOMPARE(device->outputPorts().size(), ports);
        QCOMPARE(device->outputPorts().last().name, QString::number(ports));
        QCOMPARE(device->outputPorts().last().feed, -1);
        // The parentheses matter: they build a list of `ports` entries that all hold kUnrouted.
        // Braces would make a list of two numbers.
        QCOMPARE(device->routingList(), QList<int>(ports, kUnrouted));
        QVERIFY(device->deniedInput()->contains(QStringLiteral("&")));
        QVERIFY(!device->deniedInput()->contains(QStringLiteral("_")));
    }

    // The counts are exact, so adding or removing a command means changing the number here too.
    void library()
    {
        const Json library = commandLibrary();
        QCOMPARE(library["version"], "1.0.0");
        QCOMPARE(library["default"], "tcp");
        QCOMPARE(library["http"].size(), size_t(10));
        QCOMPARE(library["tcp"].size(), size_t(29));
        for (const auto &[name, entry] : library["tcp"].items()) {
            QCOMPARE(entry["method"], "raw");
            // Where a text command declares parameters, each of its places is one of them.
            const Json params = entry.value("params", Json::object());
            // Places in a template are written {{name}}; the expression below captures the word
            // between the braces.
            const QString templ = QString::fromStdString(entry["commandString"].get<std::string>());
            const QRegularExpression place(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
            // The empty() test sits in the loop condition, so a template whose command declares no
            // parameters is passed over, whatever places it has.
            for (auto it = place.globalMatch(templ); it.hasNext() && !params.empty();)
                QVERIFY2(params.contains(it.next().captured(1).toStdString()), name.c_str());
            // Holds for the text commands as a whole: a parameter declared as optional fails here.
            for (const auto &[param, spec] : params.items())
                QCOMPARE(spec["required"], true);
        }
    }

    // An expected value that starts with "!" stands for a refusal, and the rest is the message of
    // the exception. Other values are the finished request.
    void commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("expected");
        // Starts with a comma and ends with the closing brace, so it completes an object that was
        // left open after the command's own parameters. What it adds must not show up in the
        // request.
        const QString page = QStringLiteral(",\"host\":\"10.0.0.9\",\"httpMethod\":\"GET\",\"port\":80}");
        // The command counts ports from zero: input 3 is sent as 2 and output 5 as 4, hence
        // prm=2,4.
        QTest::newRow("route input 3 to output 5") << "switchSource" << "{\"in\":2,\"out\":4" + page
                                                   << "get_json_cmd.php?cmd=o2ox&prm=2,4";
        // 255 is still accepted; 256 is refused further down, so the upper bound is inclusive.
        QTest::newRow("ports at the top of the range") << "switchSource" << "{\"in\":255,\"out\":0" + page
                                                       << "get_json_cmd.php?cmd=o2ox&prm=255,0";
        QTest::newRow("all to one") << "switchSourceAllToOne" << "{\"in\":0" + page << "get_json_cmd.php?cmd=o2a&prm=0";
        // mid(1) takes off the leading comma, which would not be valid directly after the opening
        // brace.
        QTest::newRow("all to none, page parameters only") << "switchSourceAllToNone" << "{" + page.mid(1)
                                                           << "get_json_cmd.php?cmd=a2n&prm=0";
        QTest::newRow("all to all") << "switchSourceAllToAll" << "{}" << "get_json_cmd.php?cmd=a2a&prm=0";
        // The comma belongs to the request and stays although nothing follows it: id 3 gives
        // prm=3,.
        QTest::newRow("load keeps its comma") << "loadMode" << "{\"id\":3}" << "get_json_cmd.php?cmd=load&prm=3,";
        QTest::newRow("save, second request") << "saveMode2" << "{\"id\":40}"
                                              << "update_json_splice.php?action=save&mx_scene_sel=40";
        QTest::newRow("input out of range") << "switchSource" << "{\"in\":256,\"out\":4}"
                                            << "!Parameter in must be an integer between 0 and 255";
        // The type counts as well as the range. The text "2" is not turned into the number 2.
        QTest::newRow("input as text") << "switchSource" << "{\"in\":\"2\",\"out\":4}"
                                       << "!Parameter in must be an integer between 0 and 255";
        QTest::newRow("output missing, no default fills it") << "switchSource" << "{\"in\":2}"
                                                             << "!Missing required parameter: out";
        // Presets count from 1, unlike ports, so 0 is refused here while 40 passes in the row
        // above.
        QTest::newRow("preset 0") << "saveMode1" << "{\"id\":0}" << "!Parameter id must be an integer between 1 and 40";
        QTest::newRow("a text command is not sent") << "switchVideo" << "{\"in\":1,\"out\":1}"
                                                    << "!Command switchVideo not found for method http";
    }
    // Both outcomes go through the same column. If a refusal is expected but a command is built,
    // the first comparison fails, because no request begins with "!"; an unexpected refusal fails
    // in the catch block.
    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QString, parameters);
        QFETCH(QString, expected);
        HttpService http;
        const CommandHandler handler(http, commandLibrary());
        const Json given = parseJson(parameters.toUtf8());
        try {
            QCOMPARE(handler.buildCommand(name, given, QStringLiteral("1.0.0")), expected);
        } catch (const KelzoException &error) {
            QCOMPARE(QStringLiteral("!") + error.message(), expected);
        }
    }

    // The demo matrix in the process takes the command; the view shows the
    // change, and the next read brings it back from the demo.
    void demoCommandReachesTheDemo()
    {
        Device device(m_sandbox->context());
        // 999 is more than a part of an IPv4 address can hold, so this address cannot be a host on
        // a network. The demo answers under it.
        device.item = test::FakeKv661Matrix::record(QStringLiteral("661"), QStringLiteral("999.999.999.999"));
        device.init(device.item);
        // Counts from zero: input 2 to output 3. The result is not looked at until the settings
        // have been read again below.
        const QString reply = waitTask(device.executeCommand(QStringLiteral("switchSource"), Json{{"in", 1}, {"out", 2}}));
        QCOMPARE(reply, QStringLiteral("HTTP response: {\"result\":1}"));
        // route() takes the output first and counts from one: output 6 gets input 4.
        QVERIFY(waitTask(device.route(6, 4)));
        // The routing list counts inputs from zero and the port's feed from one, so the same route
        // reads 3 here and 4 in the next line. Both are checked before the new read, so they show
        // the device's own update.
        QCOMPARE(device.routingList().at(5), 3);
        QCOMPARE(device.outputPorts().at(5).feed, 4);
        // From here on the values come from the demo. Entry 2 holding 1 shows that the first
        // command arrived there.
        waitTask(device.getAllSettings());
        QCOMPARE(device.routingList().at(2), 1);
        QCOMPARE(device.outputPorts().at(5).feed, 4);
    }

    void loginVariables_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // The results are compared as text, so the order of the keys counts too. Numbers become
        // JSON numbers, mx_key stays text, and mx_host keeps the quotes it has on the page.
        QTest::newRow("all six, others ignored")
            << "var mx_port=18;\nvar mx_scene=40;\nvar mx_keypad=0;\nvar mx_host=\"10.0.0.9\";\nvar mx_key=abcd;\n"
               "var mx_login=1;\nvar mx_lang=2;"
            << "{\"mx_port\":18,\"mx_scene\":40,\"mx_keypad\":0,\"mx_host\":\"\\\"10.0.0.9\\\"\",\"mx_key\":\"abcd\",\"mx_login\":1}";
        QTest::newRow("a later one wins") << "var mx_port=18; var mx_port=36;" << "{\"mx_port\":36}";
        // A page without variables gives an empty object and no exception.
        QTest::newRow("none") << "<html>Login</html>" << "{}";
        QTest::newRow("a number that is not one") << "var mx_scene=forty;" << "!";
    }
    // "!" stands for any KelzoException, whatever its message. JSON text cannot be "!", so a row
    // that expects the exception also fails if parsing succeeds.
    void loginVariables()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        try {
            QCOMPARE(toJsonText(parseLoginVariables(body)), expected);
        } catch (const KelzoException &) {
            QCOMPARE(expected, QStringLiteral("!"));
        }
    }

    // The sizes are the numbers of scenes, inputs and outputs, in that order.
    void captionPage_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QList<int>>("sizes");
        const QString scenes = QStringLiteral("<h2>Scene</h2>") + kv661LibraryField(1, "scene1", "Morning")
                               + kv661LibraryField(2, "scene2", "Evening");
        const QString inputs = QStringLiteral("<h2>Input</h2>") + kv661LibraryField(1, "input1", "PC")
                               + kv661LibraryField(2, "input2", "Cam");
        const QString outputs = QStringLiteral("<h2>Output</h2>") + kv661LibraryField(1, "output1", "TV");
        QTest::newRow("three sections") << kv661LibraryCaption(scenes, inputs, outputs) << QList<int>{2, 2, 1};
        QTest::newRow("no scene title") << kv661LibraryCaption({}, inputs, outputs) << QList<int>{0, 2, 1};
        // Without the output title the inputs run to the end and take the output fields too.
        QTest::newRow("no output title") << kv661LibraryCaption(scenes, inputs, kv661LibraryField(1, "output1", "TV"))
                                         << QList<int>{2, 3, 0};
        QString wrapped = kv661LibraryCaption(scenes, inputs, outputs);
        // Puts a line break inside an attribute value. The sizes must stay 2, 2, 1, so matching a
        // field has to run across lines.
        wrapped.replace(QStringLiteral("value='Morning'"), QStringLiteral("value='Good\nmorning'"));
        QTest::newRow("a caption over two lines") << wrapped << QList<int>{2, 2, 1};
        QTest::newRow("not a caption page") << "<html><form>login</form></html>" << QList<int>{0, 0, 0};
    }
    void captionPage()
    {
        QFETCH(QString, html);
        QFETCH(QList<int>, sizes);
        const Json caption = parseCaptionPage(html);
        QCOMPARE(int(caption["scenes"].size()), sizes[0]);
        QCOMPARE(int(caption["inputs"].size()), sizes[1]);
        QCOMPARE(int(caption["outputs"].size()), sizes[2]);
        // In the rows that have inputs the first is input1 with "PC", so one expected object
        // serves them. Index and maxlength are compared as text, not as numbers.
        if (sizes[1] > 0) {
            const Json expected = {{"index", "1"}, {"id", "input1"},  {"name", "input1"},
                                   {"type", "text"}, {"value", "PC"}, {"maxlength", "16"}};
            QCOMPARE(caption["inputs"][0], expected);
        }
    }

    void captionForm()
    {
        // The extra braces around a single field make it a list with one object instead of the
        // object itself.
        Json caption = {{"scenes", {{{"name", "scene1"}, {"value", "Day & Night"}}}},
                        {"inputs", {{{"name", "input1"}, {"value", "Blu ray"}}, {{"name", "input2"}, {"value", "50%"}}}},
                        {"outputs", {{{"name", "output1"}, {"value", "Büro"}}}}};
        // A space becomes +, & becomes %26, % becomes %25, and ü is encoded as its two UTF-8 bytes
        // C3 BC. The empty btn_save is not in the caption; the body gets it between scenes and
        // inputs.
        QCOMPARE(captionFormBody(caption),
                 QByteArray("scene1=Day+%26+Night&btn_save=&input1=Blu+ray&input2=50%25&output1=B%C3%BCro"));
        // Form encoding differs from plain URL encoding: * stays as it is and ~ is escaped.
        QCOMPARE(formEncode(QStringLiteral("a+b=c/d*e-f.g_h~")), QByteArray("a%2Bb%3Dc%2Fd*e-f.g_h%7E"));
    }

    void portsFromRouting()
    {
        Device device(m_sandbox->context());
        device.init(test::FakeKv661Matrix::record(QStringLiteral("661"), QStringLiteral("10.0.0.9")));
        Json settings = device.settings;
        // The position is the output and the value the input, both from zero. The 2 in first place
        // means output 1 shows input 3; 65535 means no input and is passed on without adding one.
        settings[kRoutingKey] = Json::array({2, 65535, 0});
        settings[kCaptionKey]["outputs"] = Json::array({Json{{"value", "TV"}}});
        settings[kCaptionKey]["inputs"] = Json::array();
        const Json ports = device.parsePorts(settings);
        QCOMPARE(ports["outputs"]["1"]["in"], "3");
        QCOMPARE(ports["outputs"]["1"]["name"], "TV");
        QCOMPARE(ports["outputs"]["2"]["in"], "65535");
        QCOMPARE(ports["outputs"]["3"]["in"], "1");
        // The list has three entries for 18 outputs; those past its end count as unrouted.
        for (int n = 4; n <= 18; ++n)
            QCOMPARE(ports["outputs"][std::to_string(n)]["in"], "65535");
        // The same routes seen from the inputs: input 1 feeds output 3, input 3 feeds output 1,
        // and input 2 has an empty list, not a missing one.
        QCOMPARE(ports["inputs"]["1"]["out"], Json::array({"3"}));
        QCOMPARE(ports["inputs"]["2"]["out"], Json::array());
        QCOMPARE(ports["inputs"]["3"]["out"], Json::array({"1"}));
        // A caption list shorter than the ports names the rest by their numbers.
        QCOMPARE(ports["inputs"]["18"]["name"], "18");
        // Entries keep what the filter set.
        QCOMPARE(ports["outputs"]["2"]["show"], true);

        // Without any routing list even output 1, which had input 3 above, falls back to 65535.
        settings.erase(kRoutingKey);
        const Json unrouted = device.parsePorts(settings);
        QCOMPARE(unrouted["outputs"]["1"]["in"], "65535");
    }
};

QTEST_GUILESS_MAIN(TestKv661Library)
#include "tst_kv661_library.moc"
