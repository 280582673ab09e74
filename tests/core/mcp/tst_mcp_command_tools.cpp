// The command catalogue and execution tools of the layout domain on a real
// device and layout store: commands created one by one and in batches,
// listed, read, patched, deleted and run against a loopback peer; refusals
// that leave the stored layout byte for byte as it was and its open
// document without a notice; no payload in any log line.
#include "layout_tool_harness.h"

#include "core/layout/document/layout_documents.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_model.h"
#include "peers/http_peer.h"
#include "peers/tcp_peer.h"
#include "support/log_capture.h"

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Clean means without a blocking blunder, not without findings: both seeds keep a button whose
// command is missing, and a batch still saves over that.
enum class Seed { clean, withBlockingBlunder };

// Page 1 holds a button that fires the command "lights", which the layout
// does not have yet; "ping" is shared by the member-less group "g1".
Json seedLayout(Seed seed, int pingPort = 23)
{
    // The code below takes pages.first() from this model, so it relies on empty() supplying a
    // first page.
    layout::LayoutModel model = layout::LayoutModel::empty();
    model.name = QStringLiteral("Hall");
    // The only command in the clean seed. Tests count from it: a batch of three gives four
    // commands, and a single add gives two.
    model.commands.append(layout::LayoutCommand::custom(QStringLiteral("ping"), QStringLiteral("Ping"), layout::Protocol::tcp,
                                                        QStringLiteral("PING"), layout::PayloadFormat::string,
                                                        QStringLiteral("127.0.0.1"), pingPort));
    model.commandFolders.append(layout::CommandFolder{QStringLiteral("f1"), QStringLiteral("Scenes")});
    // The order already names "lights" although no such command exists.
    // deleteReportsDanglingComponents needs that entry to show that a delete takes it out, leaving
    // only "c:ping".
    model.commandOrder = QStringList{QStringLiteral("c:ping"), QStringLiteral("c:lights")};
    auto button = std::make_shared<layout::ButtonComponent>(QStringLiteral("btn-lights"), QStringLiteral("Lights"), 0, 0, 120, 48);
    // The reference dangles until a test adds a command with the id "lights". Deleting that
    // command again must report this button.
    button->commandId = QStringLiteral("lights");
    model.pages.first()->components.append(button);
    layout::ButtonGroup group;
    group.id = QStringLiteral("g1");
    group.name = QStringLiteral("Shared ping");
    // The group refers to "ping" by id only. That makes an update of "ping" answer with
    // sharedByGroupIds, and lets a delete show that a group's reference is not counted as a
    // dangling component.
    group.sharedCommandId = QStringLiteral("ping");
    model.buttonGroups.append(group);
    // Adds a second command and a button bound to it, so the blocking finding sits in the stored
    // layout and not in what a test sends. A refusal must then name "btn-sel".
    if (seed == Seed::withBlockingBlunder) {
        // A button may not send a {{selectedValue}} that nothing fills.
        model.commands.append(layout::LayoutCommand::custom(QStringLiteral("sel"), QStringLiteral("Input"), layout::Protocol::tcp,
                                                            QStringLiteral("IN {{selectedValue}}"), layout::PayloadFormat::string,
                                                            QStringLiteral("127.0.0.1"), 23));
        auto bound = std::make_shared<layout::ButtonComponent>(QStringLiteral("btn-sel"), QStringLiteral("In"), 0, 60, 120, 48);
        bound->commandId = QStringLiteral("sel");
        model.pages.first()->components.append(bound);
    }
    return model.toJson();
}

// The stored command of that id, or null.
Json commandIn(const Json &tree, const QString &id)
{
    // A tree without "commands" is walked as an empty array, and an entry without an id reads as
    // null, which equals no string. Both cases end in the null below. The result is a copy, so
    // callers may pass a temporary such as stored(m_panel).
    for (const Json &command : tree.value("commands", Json::array()))
        if (command.value("id", Json()) == Json(id))
            return command;
    return nullptr;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of its _data
// function, so no row sees the devices or layouts of the one before. QObject has to stay the first
// base because moc requires it. The harness base supplies the bridge, the server and the call
// helpers used below.
class TestMcpCommandTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    QString m_panel;    // opens the layout page
    QString m_premade;  // opens a premade page

    // Replaces the device's whole layout and waits for the save, so what a test added earlier is
    // gone. Call it before watch() and before taking a snapshot, or the seeding itself shows up as
    // a change.
    void storeSeed(const QString &deviceId, Seed seed, int pingPort = 23)
    {
        waitTask(m_bridge->saveLayoutJson(deviceId, toJsonText(seedLayout(seed, pingPort)), true));
    }
    // Parses the text anew on each call, so a tree held in a variable is a snapshot and does not
    // follow later writes. Tests that need byte equality compare storedText() instead.
    Json stored(const QString &deviceId) { return parseJson(storedText(deviceId).toUtf8()); }

    // Counts the notices of the device's open document while it lives.
    struct Notices {
        // Holding the pointer keeps the document alive for the test. It is declared before the
        // receiver, so it is destroyed after it: the connection is cut first and the document
        // released second.
        std::shared_ptr<layout::LayoutDocument> document;
        // Context object of the connection: destroying it disconnects the lambda, so no notice can
        // reach a counter that is gone.
        QObject receiver;
        int count = 0;
    };
    // Opens the document and counts from zero from this moment on. Call it after seeding and
    // before the tool under test, and keep the returned pointer, since dropping it ends the count.
    std::unique_ptr<Notices> watch(const QString &deviceId)
    {
        auto notices = std::make_unique<Notices>();
        notices->document = context().layoutDocuments().open(deviceId.toLongLong());
        // The lambda captures the address of the heap object and not of the local unique_ptr, so
        // it stays valid when the pointer is returned to the caller.
        Notices *raw = notices.get();
        QObject::connect(raw->document.get(), &layout::LayoutDocument::changed, &raw->receiver, [raw] { ++raw->count; });
        return notices;
    }

private Q_SLOTS:
    void init()
    {
        // Devices and seeds are stored through the harness, so it has to run before any of the
        // lines below.
        startHarness();
        // The panel is added before the premade device, and devicesListedAndRead expects the rows
        // in this order.
        m_panel = addDevice("-2");
        m_premade = addDevice("719");
        // toLongLong() turns an empty id into 0, so an empty id is stopped here and not carried
        // into later calls.
        QVERIFY(!m_panel.isEmpty() && !m_premade.isEmpty());
        storeSeed(m_panel, Seed::clean);
        // The premade device gets the same layout, so its refusal without "force" comes from the
        // kind of device and not from a missing layout.
        storeSeed(m_premade, Seed::clean);
    }
    void cleanup() { stopHarness(); }

    // Checks two separate things: the order in which the tools are registered, and which of them
    // are listed. A tool can be registered and found by name without being listed.
    void registeredInFamilyOrder()
    {
        QStringList kv2;
        for (const McpTool &tool : m_server->tools())
            if (tool.name.startsWith(QLatin1String("kv2_")))
                kv2 << tool.name;
        QCOMPARE(kv2.mid(0, 2), (QStringList{"kv2_list_devices", "kv2_get_device"}));
        // Cuts out eight names in a row, so a tool registered in between or in another order
        // fails. If the first name were missing, indexOf gives -1 and mid(-1, 8) yields only the
        // first seven names, which also fails.
        QCOMPARE(kv2.mid(kv2.indexOf(QStringLiteral("kv2_list_commands")), 8),
                 (QStringList{"kv2_list_commands", "kv2_get_command", "kv2_add_command", "kv2_batch_add_commands",
                              "kv2_update_command", "kv2_delete_command", "kv2_execute_command", "kv2_get_execution_state"}));
        QVERIFY(isListed(QStringLiteral("kv2_list_devices")) && isListed(QStringLiteral("kv2_batch_add_commands")));
        // The tool is in the registry, as the comparison above and findTool below show, yet it is
        // kept out of the listing, while its batch form is listed.
        QVERIFY(!isListed(QStringLiteral("kv2_add_command")));
        const Json schema = m_server->findTool(QStringLiteral("kv2_add_command"))->inputSchema;
        QCOMPARE(schema["$defs"].size(), size_t(3));  // deviceId, commandPartial, expectedVersion
    }

    void devicesListedAndRead()
    {
        // The list comes back twice in one result, as JSON text in the first content entry and as
        // structuredContent.items. Both have to agree.
        const Json list = call("kv2_list_devices", Json::object());
        const Json rows = parseJson(jsonText(list["content"][0], "text").toUtf8());
        QCOMPARE(list["structuredContent"]["items"], rows);
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0]["id"], m_panel.toStdString());
        QCOMPARE(rows[0]["isKv2LayoutSurface"], true);
        QCOMPARE(rows[1]["layoutMode"], "premade");
        // The list leaves "ports" out altogether, while reading one device must give the key even
        // when its value is null. Hence contains() is tested apart from is_null() below.
        QVERIFY(!rows[0].contains("ports"));

        const Json row = structured("kv2_get_device", Json{{"device_id", m_panel}});
        QVERIFY(row.contains("ports") && row["ports"].is_null());
        QCOMPARE(row["layoutName"], "Hall");
        // Three stages of checking one id: the number 7 is not a string and counts as invalid,
        // "x7" is a string but not numeric, and "999" is well formed but belongs to no device.
        for (const auto &[arguments, message] :
             {std::pair{Json{{"device_id", 7}}, QStringLiteral("Missing or invalid required parameter: device_id")},
              std::pair{Json{{"device_id", "x7"}}, QStringLiteral("device_id must be numeric (got: x7)")},
              std::pair{Json{{"device_id", "999"}}, QStringLiteral("Unknown device: 999")}})
            QCOMPARE(jsonText(refusalBody(call("kv2_get_device", arguments)), "error"), message);

        // With both devices gone the list must still be an empty array in both forms, neither null
        // nor a missing key.
        QVERIFY(waitTask(context().devices().deleteDevice(m_panel.toLongLong())));
        QVERIFY(waitTask(context().devices().deleteDevice(m_premade.toLongLong())));
        const Json none = call("kv2_list_devices", Json::object());
        QCOMPARE(none["structuredContent"], (Json{{"items", Json::array()}}));
        QCOMPARE(jsonText(none["content"][0], "text"), QStringLiteral("[]"));
    }

    void addCreatesWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("expected");  // fields of the stored command
        // Without a protocol or an id the command becomes "http" and "custom" and gets a generated
        // id. It needs no port, whereas a tcp command without one is refused.
        QTest::newRow("name only") << QByteArray(R"({"name":"Power"})") << QByteArray(R"({"protocol":"http","type":"custom"})");
        // A port given as text is trimmed and converted: " 23" is stored as 23.
        QTest::newRow("port as text") << QByteArray(R"({"id":"a","name":"A","protocol":"tcp","target":"127.0.0.1","port":" 23"})")
                                      << QByteArray(R"({"id":"a","port":23})");
        // A real number is accepted when it has no fraction: 23.0 passes as 23, while
        // refusalsWriteNothing has 80.5 turned down.
        QTest::newRow("whole real port") << QByteArray(R"({"id":"b","name":"B","protocol":"udp","target":"127.0.0.1","port":23.0})")
                                         << QByteArray(R"({"port":23})");
        // "icmp" is an alias stored as "remote", and its case does not matter: updatePatches uses
        // "Icmp". The regular names are stricter, since "TCP" is refused.
        QTest::newRow("icmp alias") << QByteArray(R"({"id":"c","name":"C","protocol":"ICMP","target":"10.0.0.1"})")
                                    << QByteArray(R"({"protocol":"remote"})");
        // A {{mac}} placeholder passes where a malformed literal address is refused. The prefix
        // stays the text "24", unlike a port, which becomes a number.
        QTest::newRow("templated mac, prefix as text")
            << QByteArray(R"({"id":"d","name":"Wake","protocol":"wol","parameters":{"mac":"{{mac}}","subnetPrefix":"24"}})")
            << QByteArray(R"({"protocol":"wol","parameters":{"mac":"{{mac}}","subnetPrefix":"24"}})");
        // Upper edge of the range 1 to 65535. The values outside it are rows of
        // refusalsWriteNothing.
        QTest::newRow("highest port") << QByteArray(R"({"id":"e","name":"E","protocol":"tcp","target":"127.0.0.1","port":65535})")
                                      << QByteArray(R"({"port":65535})");
    }
    void addCreatesWithDefaults()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, expected);
        // Must be in place before the tool runs, otherwise the notice of the add would be missed.
        const auto notices = watch(m_panel);
        const Json before = stored(m_panel);
        const Json added = structured("kv2_add_command", Json{{"device_id", m_panel}, {"command", parseJson(command)}});
        const Json made = added["addedCommand"];
        QVERIFY2(made.is_object(), qPrintable(QString::fromStdString(added.dump())));
        const Json fields = parseJson(expected);
        // Compares only the fields the row names. A field missing from the command reads as null
        // and fails with its key as the message.
        for (const auto &[key, value] : fields.items())
            QVERIFY2(made.value(key, Json()) == value, key.c_str());
        const QString id = jsonText(made, "id");
        // Accepts a generated id, "cmd-" and twelve lowercase hexadecimal digits, or one of the
        // single letters the rows supply.
        QVERIFY2(QRegularExpression(QStringLiteral("^(cmd-[0-9a-f]{12}|[a-e])$")).match(id).hasMatch(), qPrintable(id));
        // The stamp must grow strictly, because callers pass it back as expected_version: an
        // unchanged value would hide this write from the conflict check.
        QVERIFY(added["lastModifiedEpochMs"].get<qint64>() > before["lastModifiedEpochMs"].get<qint64>());
        QVERIFY(!added.contains("response_format"));
        const Json after = stored(m_panel);
        // The answer has to be the command as stored, defaults and converted values included, not
        // an echo of the arguments.
        QCOMPARE(commandIn(after, id), made);
        QCOMPARE(after["commandOrder"], before["commandOrder"]);  // no order entry for the new command
        // The notice may arrive through the event loop after the tool has answered, so this polls
        // until the count is 1 and does not compare at once.
        QTRY_COMPARE(notices->count, 1);
    }

    // Every refusal leaves the stored text as it was and tells the open
    // document nothing.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %1 the device
        QTest::addColumn<bool>("onPremade");
        QTest::addColumn<bool>("blockingBlunder");  // the stored layout has one
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");  // its start
        const QString add = QStringLiteral("kv2_add_command");
        const QString batch = QStringLiteral("kv2_batch_add_commands");
        const QString update = QStringLiteral("kv2_update_command");
        // The columns after the arguments are onPremade, blockingBlunder, code and the start of
        // the message. A message is cut short where the text goes on with something that varies,
        // such as the device id.
        QTest::newRow("taken id") << add << QByteArray(R"({"device_id":"%1","command":{"id":"ping","name":"Again"}})") << false
                                  << false << "" << "Command id already exists: ping";
        QTest::newRow("unknown folder") << add << QByteArray(R"({"device_id":"%1","command":{"name":"X","folderId":"nope"}})")
                                        << false << false << ""
                                        << "Command references unknown folderId \"nope\". Use add_command_folder";
        // The same omission is fine for http, where the port is optional.
        QTest::newRow("tcp without port") << add
                                          << QByteArray(R"({"device_id":"%1","command":{"name":"X","protocol":"tcp","target":"127.0.0.1"}})")
                                          << false << false << "" << "tcp command needs a \"port\"";
        // The port rows separate three failures with their own wording: a number with a fraction
        // (80.5), text that is no integer ("abc") and a value outside 1 to 65535. Several leave
        // out the target as well, and the port is still what the message names.
        QTest::newRow("port 80.5") << add << QByteArray(R"({"device_id":"%1","command":{"name":"X","protocol":"tcp","port":80.5}})")
                                   << false << false << "" << "kv2_add_command: \"port\" must be a whole number (got: 80.5)";
        QTest::newRow("port abc") << add << QByteArray(R"({"device_id":"%1","command":{"name":"X","protocol":"tcp","port":"abc"}})")
                                  << false << false << "" << "kv2_add_command: \"port\" must be an integer (got: abc)";
        QTest::newRow("port 70000") << add << QByteArray(R"({"device_id":"%1","command":{"name":"X","protocol":"tcp","port":70000}})")
                                    << false << false << "" << "kv2_add_command: \"port\" must be 1–65535 (got: 70000)";
        // Text is converted before the range is checked, so "0" gets the range message and not the
        // one for text that is no integer.
        QTest::newRow("port 0 as text") << add << QByteArray(R"({"device_id":"%1","command":{"name":"X","protocol":"udp","port":"0"}})")
                                        << false << false << "" << "kv2_add_command: \"port\" must be 1–65535 (got: 0)";
        // A bad port in a batch is reported under the tool's name without an index, unlike the
        // commands[n] messages of the batch rows further down.
        QTest::newRow("batch port -1")
            << batch << QByteArray(R"({"device_id":"%1","commands":[{"name":"A","protocol":"tcp","port":-1}]})") << false << false
            << "" << "kv2_batch_add_commands: \"port\" must be 1–65535 (got: -1)";
        QTest::newRow("update port 70000") << update
                                           << QByteArray(R"({"device_id":"%1","command_id":"ping","patch":{"port":70000}})")
                                           << false << false << "" << "kv2_update_command: \"port\" must be 1–65535 (got: 70000)";
        QTest::newRow("protocol TCP") << add << QByteArray(R"({"device_id":"%1","command":{"name":"X","protocol":"TCP","port":23}})")
                                      << false << false << ""
                                      << "Command \"protocol\" must be one of: tcp, http, udp, remote, wol (got: TCP)";
        // A literal address needs six bytes, and this one has five. The templated row of
        // addCreatesWithDefaults is the counterpart that passes.
        QTest::newRow("five-byte MAC")
            << add << QByteArray(R"({"device_id":"%1","command":{"name":"W","protocol":"wol","parameters":{"mac":"AA:BB:CC:DD:EE"}}})")
            << false << false << "" << "wol command parameters.mac is invalid (use AA:BB:CC:DD:EE:FF)";
        // One above the highest prefix length, 32.
        QTest::newRow("subnet prefix 33")
            << add
            << QByteArray(R"({"device_id":"%1","command":{"name":"W","protocol":"wol","parameters":{"mac":"AA:BB:CC:DD:EE:FF","subnetPrefix":33}}})")
            << false << false << "" << "wol command parameters.subnetPrefix must be 0–32";
        // Builds one entry more than the limit of 512. The comma goes before each entry except the
        // first, so no trailing comma breaks the JSON, and "]}" is appended in the row below.
        // batchOfFiveHundredTwelve covers the accepted side.
        QByteArray many = R"({"device_id":"%1","commands":[)";
        for (int i = 0; i < 513; ++i)
            many += QByteArray(i ? "," : "") + R"({"name":"N"})";
        QTest::newRow("513 entries") << batch << many + "]}" << false << false << ""
                                     << "batch_add_commands: refusing 513 commands (max 512)";
        // Indexes count from zero and name the repeat, not the first use: "a" stands at 0 and 2,
        // so the message says commands[2].
        QTest::newRow("duplicate in batch")
            << batch << QByteArray(R"({"device_id":"%1","commands":[{"id":"a","name":"A"},{"name":"B"},{"id":"a","name":"C"}]})")
            << false << false << "" << "batch_add_commands: commands[2] duplicate command id \"a\"";
        // The first entry is valid, yet it must not be stored either: one bad entry refuses the
        // whole batch.
        QTest::newRow("batch entry invalid") << batch << QByteArray(R"({"device_id":"%1","commands":[{"name":"A"},{"id":"b"}]})")
                                             << false << false << ""
                                             << "batch_add_commands: commands[1]: Command \"name\" is required (string)";
        // The command sent has nothing wrong with it. The refusal comes from a button already in
        // the stored layout, so the save looks at the whole layout and not only at the new
        // entries.
        QTest::newRow("blocking blunder elsewhere")
            << batch << QByteArray(R"({"device_id":"%1","commands":[{"name":"Fine","target":"10.0.0.9"}]})") << false << true
            << "binding_blunders" << "layout has blocking binding blunders — fix before persist";
        // A number where the layout reader expects text. The command is refused up front, so no
        // layout is stored that could not be read back.
        QTest::newRow("field the reader refuses")
            << add << QByteArray(R"({"device_id":"%1","command":{"id":"x","name":"X","payloadString":12}})") << false << false << ""
            << "Command \"x\" has a field the app cannot read: Layout key \"payloadString\" must be text";
        QTest::newRow("batch field the reader refuses")
            << batch << QByteArray(R"({"device_id":"%1","commands":[{"name":"A"},{"id":"x","name":"B","payloadString":12}]})") << false
            << false << "" << "batch_add_commands: commands[1]: Command \"x\" has a field the app cannot read";
        QTest::newRow("response_format full")
            << batch << QByteArray(R"({"device_id":"%1","commands":[{"name":"A"}],"response_format":"full"})") << false << false
            << "" << "response_format must be \"concise\" or \"detailed\" (got: full)";
        // Flags must be real booleans. The message prints the value as JSON, which is why the text
        // "true" appears in quotes here while the number 1 in the next row does not.
        QTest::newRow("dry_run as text") << batch
                                         << QByteArray(R"({"device_id":"%1","commands":[{"name":"A"}],"dry_run":"true"})")
                                         << false << false << "" << "batch_add_commands: \"dry_run\" must be true or false (got: \"true\")";
        // Runs on the premade device on purpose: the type of "force" must be checked before the
        // kind of device, or the answer would be non_kv2_surface.
        QTest::newRow("force as number") << add << QByteArray(R"({"device_id":"%1","command":{"name":"A"},"force":1})") << true
                                         << false << "" << "add_command: \"force\" must be true or false (got: 1)";
        // A version of 1 is one millisecond after the epoch, so it cannot match the stamp of a
        // layout that was just seeded.
        QTest::newRow("stale expected_version")
            << add << QByteArray(R"({"device_id":"%1","command":{"name":"A"},"expected_version":1})") << false << false
            << "layout_conflict" << "layout_conflict: layout changed since this mutation started (expected lastModifiedEpochMs=1";
        QTest::newRow("premade without force") << add << QByteArray(R"({"device_id":"%1","command":{"name":"A"}})") << true
                                               << false << "non_kv2_surface" << "non_kv2_surface: device ";
        QTest::newRow("empty patch") << update << QByteArray(R"({"device_id":"%1","command_id":"ping","patch":{}})") << false
                                     << false << "" << "update_command: \"patch\" must be a non-empty object";
        // A null in the patch clears the port. The patched command is then validated as a whole,
        // so it fails with the same message as a tcp command created without a port.
        QTest::newRow("patch breaks validation")
            << update << QByteArray(R"({"device_id":"%1","command_id":"ping","patch":{"port":null}})") << false << false << ""
            << "tcp command needs a \"port\"";
        QTest::newRow("unknown command") << update
                                         << QByteArray(R"({"device_id":"%1","command_id":"nope","patch":{"name":"N"}})") << false
                                         << false << "" << "Unknown command \"nope\" on device ";
        QTest::newRow("delete unknown") << "kv2_delete_command" << QByteArray(R"({"device_id":"%1","command_id":"nope"})")
                                        << false << false << "" << "Unknown command \"nope\" on device ";
    }
    // Runs each row in the same steps: seed, watch, snapshot, call, then compare the error body,
    // the stored text and the notice count.
    void refusalsWriteNothing()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(bool, onPremade);
        QFETCH(bool, blockingBlunder);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const QString device = onPremade ? m_premade : m_panel;
        // Seeding again is a change of its own, so it comes before the watch and the snapshot.
        if (blockingBlunder)
            storeSeed(device, Seed::withBlockingBlunder);
        const auto notices = watch(device);
        const QString before = storedText(device);
        // Two empty texts would compare equal below and prove nothing, so a stored layout is
        // required first.
        QVERIFY(!before.isEmpty());

        const Json result = call(tool, parseJson(QString::fromUtf8(arguments).arg(device).toUtf8()));
        // A result without the flag counts as a success here and fails the comparison.
        QCOMPARE(result.value("isError", false), true);
        const Json body = refusalBody(result);
        QVERIFY2(jsonText(body, "error").startsWith(message), qPrintable(jsonText(body, "error")));
        QCOMPARE(jsonText(body, "code"), code);
        // A refusal for blunders must also say what to clear: the code of the blunder, the id of
        // the component and the next step.
        if (code == QLatin1String("binding_blunders")) {
            QCOMPARE(body["blunders"]["blocking"][0]["code"], "selected_value_on_button");
            QCOMPARE(body["blunders"]["blocking"][0]["sampleIds"], Json::array({"btn-sel"}));
            QCOMPARE(body["before_done"], "Clear blunders.blocking, then kv2_verify_layout with codes.");
        }
        // Delivers notices that are still queued. Without it a late notice would arrive after the
        // count was compared with 0, and the test would pass wrongly.
        QCoreApplication::processEvents();
        QCOMPARE(storedText(device), before);
        QCOMPARE(notices->count, 0);
    }

    // Sends the same entries twice, first as a dry run and then for real, with one watcher over
    // both. The single notice at the end therefore also shows that the preview sent none.
    void batchPreviewsThenSaves()
    {
        // Three kinds of entry: one with its own id and a numeric port, one without protocol, port
        // or id, and one whose port is text.
        const Json entries = Json::array({Json{{"id", "vol"}, {"name", "Volume"}, {"protocol", "tcp"}, {"target", "127.0.0.1"},
                                               {"port", 23}, {"payloadString", "VOL {{level}}"}},
                                          Json{{"name", "Mute"}, {"target", "10.0.0.2"}, {"payloadString", "mute"}},
                                          Json{{"name", "Amp"}, {"protocol", "udp"}, {"target", "127.0.0.1"}, {"port", "9"}}});
        const QString before = storedText(m_panel);
        const qint64 storedVersion = stored(m_panel)["lastModifiedEpochMs"].get<qint64>();
        const auto notices = watch(m_panel);

        const Json preview = structured("kv2_batch_add_commands", Json{{"device_id", m_panel}, {"commands", entries}, {"dry_run", true}});
        QCOMPARE(preview["saved"], false);
        QCOMPARE(preview["addedCount"], 3);
        // The total the layout would have: the three new commands and the seeded "ping".
        QCOMPARE(preview["commandCount"], 4);
        // A dry run reports the version that is stored, not one it would create, so a caller can
        // still pass it as expected_version.
        QCOMPARE(preview["lastModifiedEpochMs"], storedVersion);
        QVERIFY(jsonText(preview, "next").startsWith(QStringLiteral("Re-run with dry_run:false to persist.")));
        QCoreApplication::processEvents();
        QCOMPARE(storedText(m_panel), before);
        QCOMPARE(notices->count, 0);

        // Neither dry_run nor response_format is given, so this also fixes the defaults: it saves
        // and answers concisely.
        const Json saved = structured("kv2_batch_add_commands", Json{{"device_id", m_panel}, {"commands", entries}});
        QCOMPARE(saved["saved"], true);
        QCOMPARE(saved["response_format"], "concise");
        QCOMPARE(saved["steer"], "Concise response. Pass response_format:\"detailed\" for full payloads.");
        QVERIFY(!saved.contains("addedCommands") && !saved.contains("warning"));
        // command_id repeats the first id of the batch, and the "next" text is built around it,
        // hence "vol" in the sentence below.
        const QString first = jsonText(saved, "command_id");
        QCOMPARE(first, QStringLiteral("vol"));
        // Ids are returned for the entries that brought none as well.
        QCOMPARE(saved["command_ids"].size(), size_t(3));
        QCOMPARE(jsonText(saved, "next"), QStringLiteral("Bind via kv2_create_component_grid shared_command_id=vol (or "
                                                          "kv2_update_group). Preview: kv2_execute_group_command execute:false "
                                                          "— not kv2_execute_command."));
        // The page's button fires a command that is still missing, the mute
        // command has no port: warnings only, the batch is saved.
        QVERIFY(saved["lastModifiedEpochMs"].get<qint64>() > storedVersion);
        const Json after = stored(m_panel);
        QCOMPARE(after["commands"].size(), size_t(4));
        // The ids come back in the order of the entries: index 2 is "Amp", whose port was sent as
        // the text "9" and is stored as the number 9.
        QCOMPARE(commandIn(after, saved["command_ids"][2].get<QString>())["port"], 9);
        // One notice for the whole batch, not one for each of its three commands.
        QTRY_COMPARE(notices->count, 1);
    }

    void batchWarnsFromEight_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("format");
        // Seven and eight sit on either side of the threshold for the batch size warning, and the
        // third row shows that the detailed format words it differently.
        QTest::newRow("seven, concise") << 7 << QString();
        QTest::newRow("eight, concise") << 8 << QString();
        QTest::newRow("eight, detailed") << 8 << QStringLiteral("detailed");
    }
    void batchWarnsFromEight()
    {
        QFETCH(int, count);
        QFETCH(QString, format);
        Json entries = Json::array();
        // The host name "test" is what raises suspicious_target, so the number of findings equals
        // the number of entries.
        for (int i = 0; i < count; ++i)
            entries.push_back(Json{{"name", "Cell " + std::to_string(i)}, {"target", "test"}});
        // As a dry run the seed stays as it is, and only the shape of the answer is examined.
        Json arguments{{"device_id", m_panel}, {"commands", entries}, {"dry_run", true}};
        if (!format.isEmpty())
            arguments["response_format"] = format;
        const Json result = structured("kv2_batch_add_commands", arguments);
        const bool detailed = format == QLatin1String("detailed");
        QCOMPARE(result.contains("warning"), count >= 8);
        if (count >= 8)
            QVERIFY(jsonText(result, "warning").startsWith(detailed ? QStringLiteral("Added 8 commands in one batch.")
                                                                   : QStringLiteral("Added 8 commands — prefer ONE")));
        // The two formats exclude each other's extras: detailed carries the added commands,
        // concise carries the hint on how to get them.
        QCOMPARE(result.contains("addedCommands"), detailed);
        QCOMPARE(result.contains("steer"), !detailed);
        // Every entry aimed at the host "test" is a warning, listed by code
        // with the first ids and no hint.
        const Json warnings = result["blunders"]["warnings"];
        // A single group whatever the number of entries. The seed's button with the missing
        // command adds no entry of its own here.
        QCOMPARE(warnings.size(), size_t(1));
        QCOMPARE(warnings[0]["code"], "suspicious_target");
        // n counts the findings in full, while the sample stops at five: with seven entries n is 7
        // and five ids are shown.
        QCOMPARE(warnings[0]["n"], count);
        QCOMPARE(warnings[0]["sampleIds"].size(), size_t(5));
        QVERIFY(!warnings[0].contains("hint"));
        // before_done belongs to blocking findings, so it must be absent along with them.
        QVERIFY(!result["blunders"].contains("blocking") && !result.contains("before_done"));
        QCOMPARE(result["blunders"]["expandArgs"]["device_id"], m_panel.toStdString());
        // The last key, whatever the format.
        QCOMPARE(std::prev(result.end()).key(), std::string("lastModifiedEpochMs"));
    }

    // The largest batch that is accepted. The row with 513 entries in refusalsWriteNothing is the
    // first that is not.
    void batchOfFiveHundredTwelve()
    {
        Json entries = Json::array();
        for (int i = 0; i < 512; ++i)
            entries.push_back(Json{{"name", "N"}, {"target", "10.0.0.3"}});
        const Json result = structured("kv2_batch_add_commands", Json{{"device_id", m_panel}, {"commands", entries}, {"dry_run", true}});
        QCOMPARE(result["addedCount"], 512);
    }

    void readsListAndOne()
    {
        structured("kv2_add_command",
                   Json{{"device_id", m_panel},
                        {"command", Json{{"id", "route"}, {"name", "Route"}, {"protocol", "tcp"}, {"target", "127.0.0.1"},
                                         {"port", 23}, {"folderId", "f1"}, {"payloadString", "SET {{row}} {{col}} {{row}}"}}}});
        const Json list = structured("kv2_list_commands", Json{{"device_id", m_panel}});
        QCOMPARE(list["count"], 2);
        // Compares the whole row: the list leaves the payload out, and kv2_get_command is where it
        // can be read.
        QCOMPARE(list["commands"][1], (Json{{"id", "route"}, {"name", "Route"}, {"type", "custom"}, {"protocol", "tcp"},
                                            {"target", "127.0.0.1"}, {"port", 23}, {"folderId", "f1"}}));
        // A command outside any folder still carries the key with null. Indexing a const Json
        // requires the key to exist, so it may not be dropped from the row.
        QCOMPARE(list["commands"][0]["folderId"], nullptr);

        const Json one = structured("kv2_get_command", Json{{"device_id", m_panel}, {"command_id", "route"}});
        QCOMPARE(one["payloadEcho"], "SET {{row}} {{col}} {{row}}");
        // The tokens come back sorted with repeats kept: the payload names row, col, row and the
        // answer is col, row, row.
        QCOMPARE(one["unresolvedPlaceholders"], Json::array({"col", "row", "row"}));
        QVERIFY(jsonText(one, "templateNote").startsWith(QStringLiteral("These {{…}} tokens stay literal")));
        const Json plain = structured("kv2_get_command", Json{{"device_id", m_panel}, {"command_id", "ping"}});
        QCOMPARE(plain["payloadEcho"], "PING");
        // Without placeholders both keys are absent, not empty.
        QVERIFY(!plain.contains("unresolvedPlaceholders") && !plain.contains("templateNote"));
    }

    void updatePatches_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QByteArray>("expected");  // fields of the stored command
        QTest::addColumn<bool>("synced");
        // The patch changes only the readable text, so "payload" has to follow it. Otherwise the
        // command would show the new text and keep the old payload.
        QTest::newRow("payloadString alone") << QByteArray(R"({"payloadString":"PING 2"})")
                                             << QByteArray(R"({"payloadString":"PING 2","payload":"PING 2"})") << true;
        // A payload given explicitly wins: it is stored as sent, nothing is derived from
        // payloadString, and the sync flag is absent.
        QTest::newRow("both payload keys") << QByteArray(R"({"payloadString":"A","payload":"42"})")
                                           << QByteArray(R"({"payloadString":"A","payload":"42"})") << false;
        // An id inside the patch is ignored while the rest is applied. Renaming the id would cut
        // off the group and order entries that refer to it.
        QTest::newRow("id kept") << QByteArray(R"({"id":"x","name":"Renamed"})") << QByteArray(R"({"id":"ping","name":"Renamed"})")
                                 << false;
        // The conversions of kv2_add_command, text ports and the icmp alias, apply to patches as
        // well.
        QTest::newRow("port as text") << QByteArray(R"({"port":"2323"})") << QByteArray(R"({"port":2323})") << false;
        QTest::newRow("icmp alias") << QByteArray(R"({"protocol":"Icmp"})") << QByteArray(R"({"protocol":"remote"})") << false;
    }
    void updatePatches()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QByteArray, expected);
        QFETCH(bool, synced);
        const auto notices = watch(m_panel);
        const Json result = structured("kv2_update_command", Json{{"device_id", m_panel}, {"command_id", "ping"}, {"patch", parseJson(patch)}});
        // The key appears only when the payload was derived from payloadString. Otherwise it is
        // left out and not set to false.
        QCOMPARE(result.contains("payloadSyncedFromString"), synced);
        QVERIFY(jsonText(result, "payloadNote").startsWith(QStringLiteral("Readable authoring uses payloadString")));
        // "ping" is the shared command of group g1, whose template is a snapshot.
        QCOMPARE(result["sharedByGroupIds"], Json::array({"g1"}));
        QVERIFY(jsonText(result, "warning").startsWith(QStringLiteral("ButtonGroup.commandTemplate is a SNAPSHOT")));
        const Json command = commandIn(stored(m_panel), QStringLiteral("ping"));
        const Json fields = parseJson(expected);
        for (const auto &[key, value] : fields.items())
            QVERIFY2(command.value(key, Json()) == value, key.c_str());
        // As with an add, the answer must match what was stored, not merely the patch.
        QCOMPARE(result["updatedCommand"], command);
        QTRY_COMPARE(notices->count, 1);
    }

    void deleteReportsDanglingComponents()
    {
        // Supplies the command the seeded button already refers to, so that the delete below
        // really takes something away from a component.
        structured("kv2_add_command", Json{{"device_id", m_panel},
                                           {"command", Json{{"id", "lights"}, {"name", "Lights"}, {"target", "10.0.0.4"}}}});
        // Taken before the delete, only to learn the id of the page for the expected reference.
        const Json page = stored(m_panel)["pages"][0];
        const Json removed = structured("kv2_delete_command", Json{{"device_id", m_panel}, {"command_id", "lights"}});
        QCOMPARE(removed["removed"], "lights");
        QCOMPARE(removed["danglingReferences"],
                 Json::array({Json{{"pageId", page["id"]}, {"componentId", "btn-lights"}, {"type", "button"}}}));
        QVERIFY(jsonText(removed, "note").startsWith(QStringLiteral("These components still reference")));
        const Json after = stored(m_panel);
        QVERIFY(commandIn(after, QStringLiteral("lights")).is_null());
        // The delete also removes the "c:lights" entry of the order. Adding the command had left
        // the order alone, because addCreatesWithDefaults expects no entry for a new command.
        QCOMPARE(after["commandOrder"], Json::array({"c:ping"}));
        QCOMPARE(after["pages"][0]["components"][0]["commandId"], "lights");  // components are not changed

        // A command only a group shares: nothing dangles, the group keeps it.
        const Json shared = structured("kv2_delete_command", Json{{"device_id", m_panel}, {"command_id", "ping"}});
        // Only components count as dangling references. The group g1 still names "ping" but is not
        // reported, and the note is left out with the empty list.
        QCOMPARE(shared["danglingReferences"], Json::array());
        QVERIFY(!shared.contains("note"));
        QCOMPARE(stored(m_panel)["buttonGroups"][0]["sharedCommandId"], "ping");
    }

    // Sent exactly as stored to a loopback peer; payloads never reach the log.
    void executeSendsWithoutLoggingPayload()
    {
        // The port of this peer goes into the command below, so the test depends on no fixed port
        // being free.
        test::TcpPeer peer(test::TcpPeer::Echo);
        const QString device = addDevice("-2", "127.0.0.1");
        storeSeed(device, Seed::clean, peer.port());
        // "zq7731" is a marker that should occur nowhere else, so finding it in a log line can
        // only mean the payload leaked.
        const QString secret = QStringLiteral("PWR zq7731 ON");
        // Starts before the first tool call, so the lines written by adding and updating the
        // command are searched too and not only those of the send.
        test::LogCapture log;
        // Created with a harmless payload and patched afterwards. The peer must receive the
        // patched text, which shows that the update reaches the bytes sent.
        structured("kv2_add_command", Json{{"device_id", device},
                                           {"command", Json{{"id", "pwr"}, {"name", "Power"}, {"protocol", "tcp"},
                                                            {"target", "127.0.0.1"}, {"port", peer.port()}, {"payloadString", "x"}}}});
        structured("kv2_update_command", Json{{"device_id", device}, {"command_id", "pwr"}, {"patch", Json{{"payloadString", secret}}}});

        const Json preview = structured("kv2_execute_command", Json{{"device_id", device}, {"command_id", "pwr"}, {"dry_run", true}});
        QCOMPARE(preview["executed"], false);
        QCOMPARE(preview["payloadEcho"], secret.toStdString());
        // The stored layout keeps the wire form as hexadecimal.
        QCOMPARE(jsonText(preview, "payloadWire").toLower(), QString::fromLatin1(secret.toUtf8().toHex(' ')));

        // A pattern that cannot compile is refused before anything is sent.
        const Json badPattern = call("kv2_execute_command", Json{{"device_id", device}, {"command_id", "pwr"}, {"expected_pattern", "("}});
        QCOMPARE(jsonText(refusalBody(badPattern), "code"), QStringLiteral("invalid_expected_pattern"));
        const Json textFlag = call("kv2_execute_command", Json{{"device_id", device}, {"command_id", "pwr"}, {"dry_run", "true"}});
        QCOMPARE(jsonText(refusalBody(textFlag), "error"),
                 QStringLiteral("execute_command: \"dry_run\" must be true or false (got: \"true\")"));
        // Covers the three calls above together: the preview, the bad pattern and the flag given
        // as text must not even open a connection.
        QCOMPARE(peer.connections(), 0);

        const Json sent = structured("kv2_execute_command", Json{{"device_id", device}, {"command_id", "pwr"}});
        QCOMPARE(sent["executed"], true);
        // size() counts UTF-16 units, not bytes. The two agree here because the payload is plain
        // ASCII: 13 characters, 13 bytes. A payload with other letters would need the size of its
        // UTF-8 form.
        QCOMPARE(sent["bytesSent"], secret.size());
        QVERIFY(jsonText(sent, "report").startsWith(QStringLiteral("command \"Power\" (Protocol.tcp) on 127.0.0.1 → ")));
        // The peer reads through the event loop and may lag behind the tool's answer, so this
        // waits for the bytes.
        QTRY_COMPARE(peer.received(), secret.toUtf8());
        // The payload could leak in encoded form too, so the loop looks for the marker as well as
        // for the whole text as hexadecimal, both run together (505752…) and spaced (50 57 52…).
        const QString hex = QString::fromLatin1(secret.toUtf8().toHex());
        const QString spacedHex = QString::fromLatin1(secret.toUtf8().toHex(' '));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("zq7731")) && !line.contains(hex, Qt::CaseInsensitive)
                         && !line.contains(spacedHex, Qt::CaseInsensitive),
                     qPrintable(line));
        // Also proves that the capture was working: with an empty log the loop above would pass
        // without checking anything.
        QVERIFY(log.contains(QStringLiteral("command=\"Power\"")));  // the send was logged by name
    }

    // Headers, cookies, query and body of an HTTP command reach the device,
    // never the log.
    void httpCommandSecretsStayOutOfTheLog_data()
    {
        QTest::addColumn<QByteArray>("command");  // %1 the peer's port
        // The request is given as one curl line with the marker in the query, a header, the cookie
        // and the body. The port stands in it twice, and a single arg() call replaces both places.
        QTest::newRow("request text") << QByteArray(
            R"({"id":"h","name":"Api","protocol":"http","target":"127.0.0.1","port":%1,"httpAdvancedRequest":)"
            R"("curl -X POST 'http://127.0.0.1:%1/api?token=zq7731' -H 'X-Api-Key: zq7731' -H 'Cookie: sid=zq7731' -d 'body=zq7731'"})");
        // The same request data through separate fields: the payload serves as path and query, the
        // headers come as an object.
        QTest::newRow("path and headers") << QByteArray(
            R"({"id":"h","name":"Api","protocol":"http","target":"127.0.0.1","port":%1,"payloadString":"set?key=zq7731",)"
            R"("httpHeaders":{"X-Api-Key":"zq7731","Authorization":"Bearer zq7731"}})");
    }
    void httpCommandSecretsStayOutOfTheLog()
    {
        QFETCH(QByteArray, command);
        test::HttpPeer peer;
        // The peer has to listen before its port is written into the command.
        QVERIFY(peer.listen());
        const QString device = addDevice("-2", "127.0.0.1");
        storeSeed(device, Seed::clean);
        test::LogCapture log;
        structured("kv2_add_command", Json{{"device_id", device}, {"command", parseJson(QString::fromUtf8(command).arg(peer.port()).toUtf8())}});
        const Json sent = structured("kv2_execute_command", Json{{"device_id", device}, {"command_id", "h"}});
        QCOMPARE(sent["executed"], true);
        // Exactly one request: a repeated send would show here.
        QCOMPARE(peer.requests().size(), qsizetype(1));
        const test::HttpPeerRequest &request = peer.requests().first();
        // Both rows put the marker into the query and into X-Api-Key, so these two checks hold for
        // either. They show that the secrets were really sent, without which a clean log would
        // mean nothing.
        QVERIFY(request.target.contains("zq7731"));
        QCOMPARE(request.header("X-Api-Key"), QByteArray("zq7731"));
        // Shows that the executor did write to the captured log, so the loop below has lines to
        // search.
        QVERIFY(log.contains(QStringLiteral("CommandExecutor: ")));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("zq7731")), qPrintable(line));
    }

    void addPageAttachesBlunders()
    {
        // The target "test" makes this a suspicious_target warning, which the answer for the new
        // page has to carry further down.
        structured("kv2_add_command", Json{{"device_id", m_panel},
                                           {"command", Json{{"id", "amp"}, {"name", "Amp"}, {"protocol", "udp"}, {"target", "test"},
                                                            {"port", 9}}}});
        storeSeed(m_premade, Seed::withBlockingBlunder);
        // Only the new page's controls count: the blocking button elsewhere
        // does not stop a page from being added.
        const Json forced = structured("kv2_add_page", Json{{"device_id", m_premade}, {"name", "Extra"}, {"force", true}});
        QCOMPARE(forced["saved"], true);
        QVERIFY(!forced.contains("before_done"));

        const Json page = structured("kv2_add_page", Json{{"device_id", m_panel}, {"name", "Stage"}});
        QCOMPARE(page["saved"], true);
        const Json blunders = page["blunders"];
        // Compared as a whole entry, so an added key such as a hint would fail.
        QCOMPARE(blunders["warnings"][0], (Json{{"code", "suspicious_target"}, {"n", 1}, {"sampleIds", Json::array({"amp"})}}));
        // expandArgs holds the arguments for asking again in detail, limited to the new page and
        // the codes found.
        QCOMPARE(blunders["expandArgs"], (Json{{"device_id", m_panel}, {"page_id", page["page_id"]}, {"codes", Json::array({"suspicious_target"})}}));
        // The format is checked before anything is saved, although it only shapes the answer: the
        // page "Late" must not appear in the stored layout.
        const Json badFormat = call("kv2_add_page", Json{{"device_id", m_panel}, {"name", "Late"}, {"response_format", "full"}});
        QCOMPARE(badFormat.value("isError", false), true);
        QVERIFY(!storedText(m_panel).contains(QStringLiteral("Late")));
    }
};

// Creates a QCoreApplication without a GUI. The polling macros and processEvents() above need an
// application object and its event loop, but no window.
QTEST_GUILESS_MAIN(TestMcpCommandTools)
#include "tst_mcp_command_tools.moc"
