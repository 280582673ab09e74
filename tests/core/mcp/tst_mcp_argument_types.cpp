// Every tool's text and number arguments, as its input schema types them,
// given a value of another JSON type: the call, bare or through the meta
// tools, is refused with a tool error that names the argument, never a
// JSON-RPC error carrying the JSON library's text. The rows come from the
// registered tools, so a new tool is swept too; only arguments that a tool
// reads in their text form (the small domains, the meta tools) are left out.
#include "layout_tool_harness.h"

#include "core/mcp/mcp_tool_arguments.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;

namespace {

// Values of another type than the schema's, as an agent may send them.
QList<Json> mistypedValues(const QString &type)
{
    if (type == QLatin1String("string"))
        return {Json(5), Json(false)};
    return {Json("five"), Json::array({1})};
}

// Whether the tool reads the value after all; a refusal of its own counts as
// not taking it.
bool takenAsItIs(const McpTool &tool, const QString &argument, const Json &value)
{
    try {
        return tool.takesOtherType && tool.takesOtherType(argument, value);
    } catch (const McpToolException &) {
        return false;
    }
}

} // namespace

class TestMcpArgumentTypes : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT

    Json refusalOf(const QString &tool, const Json &arguments)
    {
        const Json result = call(tool, arguments);
        return result.contains("rpcError") ? result : refusalBody(result);
    }

private Q_SLOTS:
    void initTestCase() { startHarness(); }
    void cleanupTestCase() { stopHarness(); }

    void mistypedArgumentIsRefusedNamingIt_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("value");
        int kv2Rows = 0;
        for (const McpTool &tool : m_server->tools()) {
            const Json properties = tool.inputSchema.value("properties", Json::object());
            for (const auto &[key, property] : properties.items()) {
                const QString type = mcpCheckedArgumentType(tool.inputSchema, key);
                const QString argument = QString::fromStdString(key);
                for (const Json &value : type.isEmpty() ? QList<Json>() : mistypedValues(type)) {
                    if (takenAsItIs(tool, argument, value))
                        continue;
                    const QByteArray text = toJsonBytes(value);
                    QTest::addRow("%s/%s=%s", qPrintable(tool.name), key.c_str(), text.constData()) << tool.name << argument << text;
                    kv2Rows += tool.domain == QLatin1String("kv2");
                }
            }
        }
        // Every layout tool names a device, a page or a version.
        QVERIFY(kv2Rows > 2 * 60);
    }
    void mistypedArgumentIsRefusedNamingIt()
    {
        QFETCH(QString, tool);
        QFETCH(QString, argument);
        QFETCH(QByteArray, value);
        const Json result = call(tool, Json{{argument.toStdString(), parseJson(value)}});
        const QString dump = toJsonText(result);
        QVERIFY2(!result.contains("rpcError"), qPrintable(dump));
        QVERIFY2(result.value("isError", false), qPrintable(dump));
        const QString text = result["content"][0]["text"].get<QString>();
        QVERIFY2(!text.contains(QLatin1String("json.exception")), qPrintable(text));
        const QRegularExpression named(QStringLiteral("(^|[^A-Za-z0-9_])%1($|[^A-Za-z0-9_])").arg(QRegularExpression::escape(argument)));
        QVERIFY2(named.match(text).hasMatch(), qPrintable(text));
    }

    // Where a tool words the refusal itself, the check keeps its words.
    void refusalKeepsTheToolsOwnWords_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("kind") << "kv2_apply_page_template" << QByteArray(R"({"device_id":"1","kind":5})") << "invalid_kind"
                              << "apply_page_template: kind must be blank|shape|kit|matrix (got: 5)";
        QTest::newRow("kit mode") << "kv2_apply_page_template" << QByteArray(R"({"device_id":"1","kind":"kit","mode":2})")
                                  << "invalid_mode" << "apply_page_template: mode must be minimal|full|custom (got \"2\")";
        QTest::newRow("version") << "kv2_delete_page" << QByteArray(R"({"device_id":"1","page_id":"p","expected_version":true})")
                                 << "invalid_expected_version" << "expected_version must be a number (lastModifiedEpochMs)";
        QTest::newRow("page canvas") << "kv2_add_page" << QByteArray(R"({"device_id":"1","name":"P","canvas_width":"wide"})") << ""
                                     << "add_page: canvas_width must be a number";
        QTest::newRow("required text") << "kv2_get_layout" << QByteArray(R"({"device_id":7})") << ""
                                       << "Missing or invalid required parameter: device_id";
        QTest::newRow("generated id") << "kv2_add_command_folder" << QByteArray(R"({"device_id":"1","name":"F","id":5})") << ""
                                      << "id must be a string (got: number)";
    }
    void refusalKeepsTheToolsOwnWords()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(QString, code);
        QFETCH(QString, error);
        const Json body = refusalOf(tool, parseJson(arguments));
        QCOMPARE(jsonText(body, "error"), error);
        QCOMPARE(jsonText(body, "code"), code);
    }
};

QTEST_GUILESS_MAIN(TestMcpArgumentTypes)
#include "tst_mcp_argument_types.moc"
