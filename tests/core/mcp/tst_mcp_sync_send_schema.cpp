// What an agent learns about sync_send before calling it: the peer's token is
// declared beside the host and port a live send needs.
#include "core/data/device_data.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_server.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

class TestMcpSyncSendSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describedWithItsToken()
    {
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        AppContext &context = sandbox.context();
        const std::shared_ptr<McpServer> server = buildMcpKelzoServer(context.agent(), context.mcpDeviceLock(), nullptr);

        const auto response = waitTask(server->dispatch(
            Json{{"id", 1},
                 {"method", "tools/call"},
                 {"params", {{"name", "mcp_describe_tool"}, {"arguments", {{"name", "sync_send"}}}}}}));
        QVERIFY(response && response->contains("result"));
        const Json described = (*response)["result"]["structuredContent"];
        const Json schema = described["inputSchema"];
        QCOMPARE(schema["type"], "object");
        QCOMPARE(schema["required"], Json::array({"host", "port"}));
        QCOMPARE(schema["properties"]["token"]["type"], "string");
        QVERIFY(schema["properties"]["token"].value("description", std::string()).find("portable_layout_token")
                != std::string::npos);
        const std::string description = described.value("description", std::string());
        QVERIFY2(description.rfind("Send local device config to a peer. Default execute=false returns a payload summary "
                                   "only. Live send defaults to upsert_keep_others; replace_all requires execute=true "
                                   "AND confirm=true.",
                                   0)
                     == 0,
                 description.c_str());
        QVERIFY(description.find("token") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestMcpSyncSendSchema)
#include "tst_mcp_sync_send_schema.moc"
