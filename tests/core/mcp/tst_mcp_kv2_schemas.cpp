// Every layout tool's input schema, as an agent host's validator reads it:
// a valid JSON Schema (draft 2020-12, python3-jsonschema) whose every $ref
// resolves inside the schema's own $defs; a dropdown group without options
// does not pass the group tool's.
#include "layout_tool_harness.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;

namespace {

// Reads {tool name: schema} and prints one line per problem.
const char *const kCheckScript = R"PY(
import json, sys
from jsonschema import Draft202012Validator
from jsonschema.exceptions import SchemaError
schemas = json.load(open(sys.argv[1], encoding="utf-8"))
def refs(node):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "$ref":
                yield value
            else:
                yield from refs(value)
    elif isinstance(node, list):
        for item in node:
            yield from refs(item)
for name, schema in schemas.items():
    try:
        Draft202012Validator.check_schema(schema)
    except SchemaError as error:
        print(f"{name}: {error.message}")
    defs = schema.get("$defs", {})
    for ref in refs(schema):
        if not ref.startswith("#/$defs/") or ref[len("#/$defs/"):] not in defs:
            print(f"{name}: unresolved {ref}")
    unused = set(defs) - {r[len("#/$defs/"):] for r in refs(schema)}
    if unused:
        print(f"{name}: unused $defs {sorted(unused)}")
    Draft202012Validator(schema).is_valid({})
# A dropdown group must carry its options, and passes with them.
add = Draft202012Validator(schemas["kv2_add_group"])
group = {"name": "G", "componentIds": ["a"], "childType": "dropdown"}
if add.is_valid({"device_id": "1", "group": group}):
    print("kv2_add_group: a dropdown group without optionsList passes")
if not add.is_valid({"device_id": "1", "group": dict(group, optionsList=["x"])}):
    print("kv2_add_group: a dropdown group with optionsList fails")
print(f"checked {len(schemas)}")
)PY";

} // namespace

// The schemas come from the running server, so each test starts the harness first and then hands
// what the tools declare to a Python validator.
class TestMcpKv2Schemas : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startHarness(); }
    void cleanup() { stopHarness(); }

    void everyKv2SchemaIsValidAndSelfContained()
    {
        // Python and its jsonschema package are optional on the machine: when either is absent the
        // test is skipped, not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QProcess probe;
        // Importing the package is the whole probe. Python exits with a code other than zero when
        // the import fails.
        probe.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import jsonschema")});
        QVERIFY(probe.waitForFinished(30000));
        if (probe.exitCode() != 0)
            QSKIP("python3-jsonschema is not installed");

        // One object from tool name to schema, so the script can name the tool in each problem it
        // prints. Tools without the kv2_ prefix are left out.
        Json schemas = Json::object();
        for (const McpTool &tool : m_server->tools())
            if (tool.name.startsWith(QLatin1String("kv2_")))
                schemas[tool.name.toStdString()] = tool.inputSchema;
        // The component tools are among them.
        for (const char *name : {"kv2_add_component", "kv2_batch_add_components", "kv2_update_component",
                                 "kv2_batch_update_components", "kv2_remove_component", "kv2_batch_remove_components",
                                 "kv2_batch_nudge_components"})
            QVERIFY2(schemas.contains(name), name);
        QCOMPARE(schemas["kv2_batch_add_components"]["$defs"].size(), size_t(4));  // deviceId, pageId, componentPartial, expectedVersion

        // The directory and its file are removed when dir goes out of scope, so it has to live
        // until Python has finished.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("schemas.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toJsonBytes(schemas));
        // Closing flushes the buffered bytes; Python opens the file by its path and could
        // otherwise read a cut-off document.
        file.close();
        QProcess check;
        // With -c, Python puts "-c" in sys.argv[0], so the file name arrives as sys.argv[1]. No
        // shell is involved, so the script's quotes and line breaks need no escaping.
        check.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kCheckScript), file.fileName()});
        QVERIFY(check.waitForFinished(60000));
        const QString out = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
        // The script exits with zero even when it has printed problems, so this catches only a
        // crash, such as a KeyError when kv2_add_group is not among the schemas.
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
        // The closing count must be the only output. Any problem line before it breaks the match,
        // and the number shows that every schema written was also looped over.
        QCOMPARE(out, QStringLiteral("checked %1").arg(schemas.size()));
    }
};

QTEST_GUILESS_MAIN(TestMcpKv2Schemas)
#include "tst_mcp_kv2_schemas.moc"
