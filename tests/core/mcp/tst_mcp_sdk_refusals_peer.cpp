// Edits an agent gets wrong, sent by the official MCP TypeScript SDK client
// (npm @modelcontextprotocol/sdk) to the agent endpoint of this process, one
// call at a time: wrong-typed command and macro fields, the media tools over
// a stored layout no reader accepts (as source and as destination), a whole
// layout with one component id twice, and a reply pattern too costly to
// match. Each is refused with its reason, and after each the stored text of
// every layout device is byte for byte what it was.
#include "sdk_call_harness.h"

#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_model.h"

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Page 1 has two buttons that fire "power" ("Power On"), which the macro
// "m-on" runs too; "burst" sends a text that a nested repetition chokes on.
Json panelLayout()
{
    layout::LayoutModel model = layout::LayoutModel::empty();
    model.name = QStringLiteral("Hall");
    model.commands.append(layout::LayoutCommand::custom(QStringLiteral("power"), QStringLiteral("Power On"), layout::Protocol::tcp,
                                                        QStringLiteral("PWR ON"), layout::PayloadFormat::string,
                                                        QStringLiteral("127.0.0.1"), 23));
    model.commands.append(layout::LayoutCommand::custom(QStringLiteral("burst"), QStringLiteral("Burst"), layout::Protocol::tcp,
                                                        QString(40, u'a') + u'!', layout::PayloadFormat::string,
                                                        QStringLiteral("127.0.0.1"), 23));
    for (const char *id : {"btn-on", "btn-on-2"}) {
        auto button = std::make_shared<layout::ButtonComponent>(QString::fromLatin1(id), QStringLiteral("On"), 0, 0, 120, 48);
        button->commandId = QStringLiteral("power");
        model.pages.first()->components.append(button);
    }
    Json tree = model.toJson();
    tree["macros"] = Json::array({Json{{"id", "m-on"}, {"name", "All on"},
                                       {"steps", Json::array({Json{{"stepType", "command"}, {"commandId", "power"}}})}}});
    return tree;
}

// Newer than this build reads: kept as it is, never replaced unasked.
const char *const kUnreadable =
    R"({"version":"9.0.0","pages":[{"id":"p1","name":"Main"}],"commands":[{"id":"c1","name":"Keep me"}]})";

} // namespace

class TestMcpSdkRefusals : public QObject, protected test::SdkCallHarness
{
    Q_OBJECT
    QString m_panel;       // readable layout
    QString m_unreadable;  // a stored layout no reader accepts
    QString m_other;       // readable, a destination

    QString newLayoutDevice(const QString &text)
    {
        const QString id = addDevice("-2", "127.0.0.1");
        for (DeviceItem record : devices().allDevices)
            if (QString::number(record.id.get()) == id) {
                record.layoutData = text;
                if (!waitTask(devices().updateDevice(record)))
                    return QString();
            }
        return id;
    }

    QStringList storedTexts()
    {
        return {storedText(m_panel), storedText(m_unreadable), storedText(m_other)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString problem = sdkProblem();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        startHarness();
        m_panel = newLayoutDevice(toJsonText(panelLayout()));
        m_unreadable = newLayoutDevice(QString::fromLatin1(kUnreadable));
        Json other = layout::LayoutModel::empty().toJson();
        other["name"] = "Lobby";
        m_other = newLayoutDevice(toJsonText(other));
        QVERIFY(!m_panel.isEmpty() && !m_unreadable.isEmpty() && !m_other.isEmpty());

        QVERIFY2(startSdk(), m_node.readAllStandardError().constData());
    }
    void cleanupTestCase()
    {
        stopSdk();
    }

    void refusedAndNothingStored_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %P the panel, %U the unreadable one, %O the other
        QTest::addColumn<QString>("code");          // empty: none expected
        QTest::addColumn<QString>("says");          // part of the refusal's text

        QTest::newRow("update_command payloadString a number")
            << "kv2_update_command" << QByteArray(R"({"device_id":"%P","command_id":"power","patch":{"payloadString":12}})")
            << "" << "\"payloadString\"";
        QTest::newRow("add_command payloadString a number")
            << "kv2_add_command"
            << QByteArray(R"({"device_id":"%P","command":{"name":"Off","protocol":"tcp","port":23,"payloadString":5}})") << ""
            << "\"payloadString\"";
        QTest::newRow("batch_add_commands appendCrlf a word")
            << "kv2_batch_add_commands"
            << QByteArray(R"({"device_id":"%P","commands":[{"name":"Mute","protocol":"tcp","port":23,"appendCrlf":"yes"}]})")
            << "" << "\"appendCrlf\"";
        QTest::newRow("add_macro delayMs a word")
            << "kv2_add_macro"
            << QByteArray(R"({"device_id":"%P","macro":{"name":"Later","steps":[{"commandId":"power","delayMs":"soon"}]}})")
            << "invalid_macro_field" << "\"delayMs\"";
        QTest::newRow("update_macro step commandId a number")
            << "kv2_update_macro" << QByteArray(R"({"device_id":"%P","macro_id":"m-on","patch":{"steps":[{"commandId":5}]}})")
            << "invalid_macro_field" << "\"commandId\"";

        QTest::newRow("transfer from an unreadable layout")
            << "kv2_transfer_layout_media" << QByteArray(R"({"source_device_id":"%U","dest_device_id":"%O"})")
            << "layout_unreadable" << "source device";
        QTest::newRow("transfer onto an unreadable layout")
            << "kv2_transfer_layout_media" << QByteArray(R"({"source_device_id":"%P","dest_device_id":"%U"})")
            << "layout_unreadable" << "destination device";
        QTest::newRow("export an unreadable layout")
            << "kv2_export_layout_portable_file" << QByteArray(R"({"device_id":"%U"})") << "layout_unreadable"
            << "Unsupported layout version";
        QTest::newRow("push an unreadable layout")
            << "kv2_push_layout_media_to_peer"
            << QByteArray(R"({"host":"127.0.0.1","port":9,"source_device_id":"%U","token":"t"})") << "layout_unreadable"
            << "Unsupported layout version";

        QTest::newRow("save_layout with one component id twice")
            << "kv2_save_layout" << QByteArray(R"({"device_id":"%P","layout":"duplicate ids"})") << ""
            << "duplicate component id";

        QTest::newRow("pattern too costly to match")
            << "kv2_execute_command"
            << QByteArray(R"({"device_id":"%P","command_id":"burst","dry_run":true,"expected_pattern":"(a+)+$"})")
            << "expected_pattern_too_costly" << "too costly";
    }
    void refusedAndNothingStored()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(QString, code);
        QFETCH(QString, says);
        QString text = QString::fromUtf8(arguments);
        text.replace(QStringLiteral("%P"), m_panel).replace(QStringLiteral("%U"), m_unreadable).replace(QStringLiteral("%O"), m_other);
        Json args = parseJson(text.toUtf8());
        if (args.value("layout", Json()) == Json("duplicate ids")) {
            Json layout = parseJson(storedText(m_panel).toUtf8());
            Json twin = layout["pages"][0]["components"][0];
            twin["y"] = 200;
            layout["pages"][0]["components"].push_back(twin);
            args["layout"] = layout;
        }
        const QStringList before = storedTexts();

        const Json answer = callThroughSdk(tool, args);
        QVERIFY2(answer.is_object(), m_node.readAllStandardError().constData());
        QVERIFY2(answer.value("isError", false), answer.dump().c_str());
        const Json body = answer["structured"].is_object() ? answer["structured"] : Json{{"error", answer["text"]}};
        QVERIFY2(jsonText(body, "error").contains(says), qPrintable(jsonText(body, "error")));
        QCOMPARE(jsonText(body, "code"), code);

        const QStringList after = storedTexts();
        for (int i = 0; i < before.size(); ++i)
            QVERIFY2(after.at(i).toUtf8() == before.at(i).toUtf8(), qPrintable(QStringLiteral("layout %1 changed").arg(i)));
    }

    // The same calls with force:true do what they are told.
    void forceCopiesOverTheUnreadableLayout()
    {
        const Json answer = callThroughSdk(
            QStringLiteral("kv2_transfer_layout_media"),
            Json{{"source_device_id", m_panel}, {"dest_device_id", m_unreadable}, {"force", true}});
        QVERIFY2(!answer.value("isError", true), answer.dump().c_str());
        QCOMPARE(answer["structured"]["saved"], true);
        const Json copied = parseJson(storedText(m_unreadable).toUtf8());
        QCOMPARE(copied["name"], "Hall");
        QCOMPARE(copied["commands"].size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestMcpSdkRefusals)
#include "tst_mcp_sdk_refusals_peer.moc"
