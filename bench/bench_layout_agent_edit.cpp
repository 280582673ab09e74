// The agent's small component update ("kv2_update_component" moving one
// button) on a layout of 4 pages × 40 components, and on one of 10 pages × 50:
// with no one holding the layout open, and with it open with two listeners,
// as a layout page and an editor would hear it. The call goes through the composed agent server as
// an agent's does and includes the store's write; beside it, the store's
// outside write of the same change alone.
#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_provisioning.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_server.h"
#include "store_fixture.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The serial runs on across the pages, so the ids are unique in the layout: button c of page p is
// "b" followed by p * perPage + c. Both benchmarks rely on this to find their button. Ten buttons
// make a row: c = 23 lies at x 300, y 120.
QString layoutText(int pages = 4, int perPage = 40)
{
    LayoutModel layout = LayoutModel::empty();
    // Drops whatever pages the empty layout starts with, so that page index 1 is "p1".
    layout.pages.clear();
    int serial = 0;
    for (int p = 0; p < pages; ++p) {
        auto page = std::make_shared<OperationPage>(QStringLiteral("p%1").arg(p), QStringLiteral("Page %1").arg(p));
        for (int c = 0; c < perPage; ++c, ++serial) {
            Json object = Json::parse(R"({"type":"button","commandId":"c1"})");
            object["id"] = QStringLiteral("b%1").arg(serial);
            object["text"] = QStringLiteral("Input %1").arg(serial);
            object["x"] = (c % 10) * 100;
            object["y"] = (c / 10) * 60;
            object["width"] = 90;
            object["height"] = 50;
            page->components.append(createComponentFromJson(object));
        }
        // Called once the page has all its components, so that the variables can be worked out
        // from the full set.
        ensureVariablesForPage(*page, layout);
        layout.pages.append(page);
    }
    layout.commands.append(LayoutCommand::custom("c1", "Route", Protocol::tcp, "ROUTE", PayloadFormat::string,
                                                 QStringLiteral("10.0.0.1"), 23));
    return toJsonText(layout.toJson());
}

// Store, layout, server and listeners are set up before the loop, so a pass holds the building of
// the request, its dispatch and the check of the reply. The target button requires at least two
// pages and more than five buttons on a page.
void agentUpdate(benchmark::State &state, bool open, int pages = 4, int perPage = 40)
{
    bench::TempDeviceStore store;
    DeviceItem record = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "10.0.0.1"}, {"tag", "Panel"}, {"modelid", 10002},
                                                 {"kvId", "-2"}, {"kvIdAlt", ""}, {"displayName", "Layout Device"},
                                                 {"listorder", 0}, {"layoutData", layoutText(pages, perPage)}});
    // The record goes in with id -1; the id to work with is the one in the record that the insert
    // returns.
    const qint64 id = test::waitTask(store.devices().insertDevices({record})).first().id.get();
    // The server is given a pointer to the bridge, so the bridge is declared first and outlives
    // it.
    AppLayoutMcpBridge bridge(store.context());
    const std::shared_ptr<McpServer> server =
        buildMcpKelzoServer(store.context().agent(), store.context().mcpDeviceLock(), &bridge);
    std::shared_ptr<LayoutDocument> document;
    // Stands as the context of both connections, which end with it. Being declared after the
    // document, it goes before the document is released.
    QObject listeners;
    qint64 heard = 0;
    if (open) {
        document = store.context().layoutDocuments().open(id);
        // The first listener adds 1 for a change and the second adds the number of components it
        // names, so a change that names one button counts 2.
        QObject::connect(document.get(), &LayoutDocument::changed, &listeners, [&heard](const LayoutChange &) { ++heard; });
        QObject::connect(document.get(), &LayoutDocument::changed, &listeners,
                         [&heard](const LayoutChange &change) { heard += change.componentIds.size(); });
    }
    const QString name = QStringLiteral("kv2_update_component");
    const McpTool *tool = server->findTool(name);
    bool listed = false;
    // A tool can be known to the server without being listed. In that case the call is wrapped in
    // mcp_invoke_tool further down. A name the server does not know at all is sent plainly, and
    // the check of the reply deals with it.
    for (const McpTool *candidate : server->listedTools())
        listed = listed || candidate->name == name;
    int step = 0;
    for (auto _ : state) {
        // On pages of 40 this is b45, the sixth button of page p1; on pages of 50 it is b55. x
        // runs from 101 to 149, then 100, and so on, so it differs from the value before it and
        // each update is a real change.
        const Json arguments{{"device_id", QString::number(id)},
                             {"page_id", "p1"},
                             {"component_id", QStringLiteral("b%1").arg(perPage + 5)},
                             {"patch", Json{{"x", 100 + (++step % 50)}}}};
        Json params{{"name", name}, {"arguments", arguments}};
        if (!listed && tool)
            params = Json{{"name", "mcp_invoke_tool"},
                          {"arguments", Json{{"name", name}, {"confirm_tool", name}, {"arguments", arguments}}}};
        const auto response = test::waitTask(server->dispatch(Json{{"id", 1}, {"method", "tools/call"}, {"params", params}}));
        // Two kinds of failure are caught: a reply without a result, and a result in which the
        // tool itself reports an error. The reply's text becomes the skip message.
        if (!response->contains("result") || (*response)["result"].value("isError", false)) {
            state.SkipWithError(response->dump().c_str());
            break;
        }
    }
    benchmark::DoNotOptimize(heard);
    // A total over the whole run, not per update, so it grows with the number of iterations. It
    // stays 0 when the layout is not open.
    state.counters["notices"] = double(heard);
}

// The store's part alone: the same layout text with one button moved,
// written from outside as the agent's commit writes it.
void outsideWrite(benchmark::State &state, bool open)
{
    bench::TempDeviceStore store;
    const QString text = layoutText();
    DeviceItem record = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "10.0.0.1"}, {"tag", "Panel"}, {"modelid", 10002},
                                                 {"kvId", "-2"}, {"kvIdAlt", ""}, {"displayName", "Layout Device"},
                                                 {"listorder", 0}, {"layoutData", text}});
    const qint64 id = test::waitTask(store.devices().insertDevices({record})).first().id.get();
    std::shared_ptr<LayoutDocument> document;
    if (open)
        document = store.context().layoutDocuments().open(id);
    Json tree = Json::parse(text.toStdString());
    // A reference into the tree, so the loop changes the button in place without looking it up or
    // parsing again. Page 1, component 5 is b45, the button the agent's benchmark moves.
    Json &button = tree["pages"][1]["components"][5];
    int step = 0;
    for (auto _ : state) {
        button["x"] = 100 + (++step % 50);
        // The stamp rises by one on each pass, so no two written texts are equal, even when x
        // comes round again after 50 passes.
        tree["lastModifiedEpochMs"] = 2000000000000LL + step;
        // Turning the tree into text is part of the timed pass, along with the write.
        if (!test::waitTask(store.context().layoutDocuments().writeFromOutside(id, toJsonText(tree)))) {
            state.SkipWithError("the write failed");
            break;
        }
    }
}

// BENCHMARK() registers functions that take the state alone, so these wrappers fix the other
// arguments. The names with 500 stand for 10 pages of 50 buttons.
void BM_OutsideWrite(benchmark::State &state) { outsideWrite(state, false); }
void BM_OutsideWriteOpen(benchmark::State &state) { outsideWrite(state, true); }
void BM_AgentComponentUpdate(benchmark::State &state) { agentUpdate(state, false); }
void BM_AgentComponentUpdateOpen(benchmark::State &state) { agentUpdate(state, true); }
void BM_AgentComponentUpdate500(benchmark::State &state) { agentUpdate(state, false, 10, 50); }
void BM_AgentComponentUpdate500Open(benchmark::State &state) { agentUpdate(state, true, 10, 50); }

} // namespace

// No iteration count is set, so the library may call a function several times with growing counts;
// each call starts with a fresh store.
BENCHMARK(BM_OutsideWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutsideWriteOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AgentComponentUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AgentComponentUpdateOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AgentComponentUpdate500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AgentComponentUpdate500Open)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmarks above register themselves during static initialisation, before main() is entered.
int main(int argc, char **argv)
{
    return kelzo::bench::runStoreBenchmarks(argc, argv);
}
