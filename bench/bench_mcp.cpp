// The agent endpoint on loopback: "tools/list" and a small "tools/call" over
// one keep-alive connection, with requests per second, p50 and p99 latency,
// and the resident memory after 100,000 calls. Beside them, on a layout of
// 2,000 components, a 16 × 16 dropdown grid made in one call (two reads of
// the stored layout, one write) against the detailed read of the same layout;
// then, through the composed server alone, a saved kit import of 200 templates
// in 12 slices onto such a layout beside reading that layout in full, and the
// done-check of 20 pages of 100 components with 20 groups beside the detailed
// read of the same layout.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/layout_bridge.h"
#include "platform/app_paths.h"
#include "support/wait_task.h"
#include "core/app/mcp_app_context_app.h"
#include "mcp_http_client.h"
#include "store_fixture.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_server.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

using namespace kelzo;

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-pass");

// The endpoint runs on its own thread with its own event loop, over an
// application instance made and ended on that thread.
class Endpoint
{
public:
    Endpoint()
    {
        // The thread must be running before the blocking call below, which waits for the thread's
        // event loop to take it up.
        m_thread.start();
        // The anchor has no work of its own; it marks the thread on which invokeMethod runs its
        // function. Left on the caller's thread, the blocking call would wait for itself and
        // deadlock.
        m_anchor.moveToThread(&m_thread);
        // Runs on the endpoint's thread, so the objects made here belong to it and get their
        // events there. The caller is blocked until it returns, which means m_port is set before
        // the constructor ends and port() can read it without a lock.
        QMetaObject::invokeMethod(&m_anchor, [this] {
            m_sandbox = std::make_unique<test::Sandbox>();
            AppContext &context = m_sandbox->context();
            // Port 0 lets the system pick a free one; boundPort() then tells which. Should there
            // be none, port() stays 0 and runRequests reports that it cannot connect.
            m_listener = std::make_unique<McpHttpServer>(0, QStringLiteral("127.0.0.1"), kUser, kPassword);
            // No layout bridge is passed, unlike in the layout benchmarks further down, which hand
            // their server one.
            m_listener->start(buildMcpKelzoServer(context.agent(), context.mcpDeviceLock(), nullptr));
            m_port = m_listener->boundPort().value_or(0);
        }, Qt::BlockingQueuedConnection);
    }
    ~Endpoint()
    {
        // Taken down on the thread that made them, the listener first, because its server was
        // built from the sandbox's context. The call blocks, so both are gone before the event
        // loop is told to end.
        QMetaObject::invokeMethod(&m_anchor, [this] {
            m_listener.reset();
            m_sandbox.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        // A QThread must have finished before it is destroyed, so quit() alone is not enough.
        m_thread.wait();
    }
    int port() const { return m_port; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<McpHttpServer> m_listener;
    int m_port = 0;
};

// Benchmarks registered by macro receive just their state, so they reach the endpoint through this
// pointer. main owns the object and sets the pointer before the first run.
Endpoint *g_endpoint = nullptr;

// Valid only between main's assignment and its reset of the endpoint; there is no null check.
Endpoint &endpoint()
{
    return *g_endpoint;
}

// Takes the resident size from Linux's process status: a line "VmRSS:   51234 kB" loses its
// 6-character label, is trimmed and split, and gives 51234. Where the file can't be opened or has
// no such line, the result is 0. Client and endpoint share the process, so the figure covers both.
long residentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void runRequests(benchmark::State &state, const QByteArray &body)
{
    // One client serves the whole run, which keeps the cost of connecting out of the latencies.
    // The extra header is HTTP Basic authentication, name and password joined by a colon in
    // Base64, and has to bring its own line end.
    bench::McpHttpClient client(endpoint().port(),
                                "Authorization: Basic " + (kUser + ':' + kPassword).toUtf8().toBase64() + "\r\n");
    if (!client.ok()) {
        state.SkipWithError("cannot connect to the endpoint");
        return;
    }
    std::vector<double> latencies_us;
    // Reserving up front keeps the vector from reallocating between requests.
    latencies_us.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        // Each request is clocked by itself, because percentiles need the single samples and the
        // library's own timer gives a mean.
        const auto t0 = std::chrono::steady_clock::now();
        if (client.post(body).status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        latencies_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    // With no sample there is nothing to index, and size() - 1 below would wrap around.
    if (latencies_us.empty())
        return;
    std::sort(latencies_us.begin(), latencies_us.end());
    // The samples must be sorted for an index to be a rank: of 1,000, the median is read at 500
    // and p99 at 990.
    state.counters["p50_us"] = latencies_us[latencies_us.size() / 2];
    state.counters["p99_us"] = latencies_us[std::min(latencies_us.size() - 1, latencies_us.size() * 99 / 100)];
    state.counters["requests_per_s"] = benchmark::Counter(double(latencies_us.size()), benchmark::Counter::kIsRate);
    state.counters["rss_kib"] = double(residentKib());
}

const QByteArray kToolsList = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
const QByteArray kSmallCall
    = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"mcp_describe_tool","arguments":{"name":"app_get_pref"}}})";

// 4 pages of 500 buttons; the kit lands on the first, which has room below.
QString bigLayoutText()
{
    layout::LayoutModel model = layout::LayoutModel::empty();
    // Whatever pages empty() brings are dropped, leaving exactly p0 to p3.
    model.pages.clear();
    for (int p = 0; p < 4; ++p) {
        auto page = std::make_shared<layout::OperationPage>(QStringLiteral("p%1").arg(p), QStringLiteral("Page %1").arg(p));
        page->canvasWidth = 4000;
        page->canvasHeight = 20000;
        // 25 to a row makes 20 rows, so the last button ends at y 1190 on a canvas 20,000 high.
        for (int c = 0; c < 500; ++c) {
            Json object{{"type", "button"}, {"id", QStringLiteral("b%1_%2").arg(p).arg(c)}, {"text", "Key"},
                        {"x", (c % 25) * 100}, {"y", (c / 25) * 60}, {"width", 90}, {"height", 50}};
            page->components.append(layout::createComponentFromJson(object));
        }
        model.pages.append(page);
    }
    return toJsonText(model.toJson());
}

QByteArray bigKitText()
{
    Json commands = Json::array();
    for (int i = 0; i < 200; ++i)
        commands.push_back(Json{{"id", QStringLiteral("t%1").arg(i)}, {"name", QStringLiteral("Key %1").arg(i)},
                                {"kind", "tcp_line"}, {"line", QStringLiteral("KEY %1").arg(i)}});
    Json slices = Json::array();
    for (int s = 0; s < 12; ++s) {
        Json ids = Json::array();
        // Templates are dealt out in steps of 12, so each lands in exactly one slice: slice 0
        // takes t0, t12 and so on to t192. As 200 is 16 × 12 + 8, the first eight slices get 17
        // and the other four 16.
        for (int i = s; i < 200; i += 12)
            ids.push_back(QStringLiteral("t%1").arg(i));
        slices.push_back(Json{{"id", QStringLiteral("s%1").arg(s)}, {"commandIds", ids},
                              {"grid", Json{{"columns", 6}, {"width", 100}, {"height", 50}}}});
    }
    return QByteArray::fromStdString(Json{{"kelzoLayoutKit", 1}, {"id", "bench_kit"}, {"title", "Bench kit"},
                                          {"commands", commands}, {"slices", slices}}
                                         .dump());
}

// Calls layout tools on a composed server directly, with no HTTP between. Member order matters:
// the bridge is built from the sandbox's context and the server gets a bare pointer to the bridge,
// so they are made in that order and destroyed in reverse.
class AgentLayoutBench
{
public:
    AgentLayoutBench() : m_bridge(m_sandbox.context())
    {
        test::waitTask(m_sandbox.context().devices().initDatabase());
        const QString folder = m_sandbox.context().paths().documents() + QStringLiteral("/layout_kits/local");
        QDir().mkpath(folder);
        // The file's name and the kit's own id are both bench_kit, which is also the kit_id the
        // import call passes. The file is flushed and closed when this constructor ends, before
        // any import can ask for it.
        QFile kit(folder + QStringLiteral("/bench_kit.json"));
        if (kit.open(QIODevice::WriteOnly))
            kit.write(bigKitText());
        m_layout = bigLayoutText();
        DeviceItem record = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "10.0.0.1"}, {"tag", "Panel"}, {"modelid", 10002},
                                                     {"kvId", "-2"}, {"kvIdAlt", ""}, {"displayName", "Layout Device"},
                                                     {"listorder", 0}, {"layoutData", m_layout}});
        // The id given by the store replaces the -1 of the record and is the one the tools are
        // called with.
        m_id = test::waitTask(m_sandbox.context().devices().insertDevices({record})).first().id.get();
        m_server = buildMcpKelzoServer(m_sandbox.context().agent(), m_sandbox.context().mcpDeviceLock(), &m_bridge);
    }
    QString deviceId() const { return QString::number(m_id); }
    // Writes the starting layout over whatever the last import left. False means the write failed,
    // and the caller then ends the run.
    bool reset()
    {
        Json tree = Json::parse(m_layout.toStdString());
        // The time rises with each reset, 1001, 1002 and so on, so no two resets write the same
        // text.
        tree["lastModifiedEpochMs"] = 1000 + (++m_resets);
        return test::waitTask(m_sandbox.context().layoutDocuments().writeFromOutside(m_id, toJsonText(tree)));
    }
    // The tool's result, or an error text.
    std::optional<QString> call(const QString &name, const Json &arguments)
    {
        // An empty return means the tool succeeded, its result being dropped; otherwise the text
        // is the response, cut to 400 characters.
        const Json params{{"name", name}, {"arguments", arguments}};
        const auto response = test::waitTask(m_server->dispatch(Json{{"id", 1}, {"method", "tools/call"}, {"params", params}}));
        // A call can fail in two ways: the response has no result at all, or the result is flagged
        // as an error. The first is tested first, so the flag is looked up only in a result that
        // exists.
        if (!response->contains("result") || (*response)["result"].value("isError", false))
            return QString::fromStdString(response->dump()).left(400);
        return std::nullopt;
    }

private:
    test::Sandbox m_sandbox;
    AppLayoutMcpBridge m_bridge;
    std::shared_ptr<McpServer> m_server;
    QString m_layout;
    qint64 m_id = 0;
    int m_resets = 0;
};

// No samples give 0, not a division by zero; the ratios that use it test for that 0 in turn.
double meanMs(const std::vector<double> &samples)
{
    double sum = 0;
    for (const double sample : samples)
        sum += sample;
    return samples.empty() ? 0 : sum / double(samples.size());
}

// Reports the import's mean beside the full read's, and their ratio.
void BM_KitImportBesideGetLayout(benchmark::State &state)
{
    // The store, the kit file and the server are set up once, ahead of the loop and so outside the
    // timing.
    AgentLayoutBench bench;
    const Json read{{"device_id", bench.deviceId()}, {"response_format", "detailed"}};
    const Json import{{"device_id", bench.deviceId()}, {"kit_id", "bench_kit"}, {"page_id", "p0"}, {"dry_run", false}};
    std::vector<double> reads;
    std::vector<double> imports;
    for (auto _ : state) {
        // Reset and read run with the library's timer stopped, so its figure is the import alone.
        // Both calls are also clocked by hand, which gives the read's time from the same rounds.
        state.PauseTiming();
        // Without the reset, a second round would read and import into a layout already enlarged
        // by the first.
        if (!bench.reset()) {
            state.SkipWithError("the layout reset failed");
            break;
        }
        auto t0 = std::chrono::steady_clock::now();
        std::optional<QString> failed = bench.call(QStringLiteral("kv2_get_layout"), read);
        reads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.ResumeTiming();
        // The import is tried only after a good read; one variable carries the error of whichever
        // call failed to the check below.
        if (!failed) {
            t0 = std::chrono::steady_clock::now();
            failed = bench.call(QStringLiteral("kv2_import_layout_kit"), import);
            imports.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        if (failed) {
            state.SkipWithError(failed->toStdString().c_str());
            break;
        }
    }
    state.counters["get_layout_ms"] = meanMs(reads);
    state.counters["import_ms"] = meanMs(imports);
    // A run that stopped before its first read reports 0 in place of dividing by zero.
    state.counters["import_per_get_layout"] = meanMs(reads) > 0 ? meanMs(imports) / meanMs(reads) : 0;
}

void BM_ToolsList(benchmark::State &state) { runRequests(state, kToolsList); }
void BM_SmallToolCall(benchmark::State &state) { runRequests(state, kSmallCall); }

// 20 pages of 100 buttons on one command, and an empty page for the grid.
QString gridLayoutText()
{
    // Put together as plain JSON, not through components as in bigLayoutText; the model supplies
    // just the outer fields.
    Json tree = layout::LayoutModel::empty().toJson();
    tree["pages"] = Json::array();
    for (int p = 0; p < 20; ++p) {
        Json components = Json::array();
        // Ten to a row: button 37 stands at x 700 and y 180. Each names command c1, which is added
        // to the tree further down and must keep that id.
        for (int c = 0; c < 100; ++c)
            components.push_back(Json{{"id", QStringLiteral("b%1_%2").arg(p).arg(c)}, {"type", "button"},
                                      {"text", QStringLiteral("Input %1").arg(c)}, {"x", (c % 10) * 100}, {"y", (c / 10) * 60},
                                      {"width", 90}, {"height", 50}, {"commandId", "c1"}});
        tree["pages"].push_back(Json{{"id", QStringLiteral("p%1").arg(p)}, {"name", QStringLiteral("Page %1").arg(p)},
                                     {"canvasWidth", 3840}, {"canvasHeight", 2160}, {"components", components}});
    }
    // The page_id "grid" of the grid benchmark refers to this page; the 2,000 buttons are all on
    // the other 20.
    tree["pages"].push_back(Json{{"id", "grid"}, {"name", "Grid"}, {"canvasWidth", 3840}, {"canvasHeight", 2160},
                                 {"components", Json::array()}});
    tree["commands"] = Json::array({layout::LayoutCommand::custom("c1", "Route", layout::Protocol::tcp, "OUT={{selectedValue}}",
                                                                  layout::PayloadFormat::string, QStringLiteral("10.0.0.1"), 23)
                                        .toJson()});
    return toJsonText(tree);
}

// One layout tool call through the composed server, as an agent makes it.
void layoutToolCall(benchmark::State &state, const QString &name, const Json &arguments, bool restore)
{
    // Made anew at each call of this function, which the library may repeat while it settles on an
    // iteration count, so no run sees another's changes.
    bench::TempDeviceStore store;
    const QString text = gridLayoutText();
    DeviceItem record = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "10.0.0.1"}, {"tag", "Panel"}, {"modelid", 10002},
                                                 {"kvId", "-2"}, {"kvIdAlt", ""}, {"displayName", "Layout Device"},
                                                 {"listorder", 0}, {"layoutData", text}});
    const QString id = QString::number(test::waitTask(store.devices().insertDevices({record})).first().id.get());
    // Declared before the server, which holds a bare pointer to it, and so destroyed after it.
    AppLayoutMcpBridge bridge(store.context());
    const std::shared_ptr<McpServer> server =
        buildMcpKelzoServer(store.context().agent(), store.context().mcpDeviceLock(), &bridge);
    // Callers can't know the device id, which exists only once the record is stored, so it is
    // added to a copy of their arguments.
    Json args = arguments;
    args["device_id"] = id;
    const Json request{{"id", 1}, {"method", "tools/call"}, {"params", Json{{"name", name}, {"arguments", args}}}};
    for (auto _ : state) {
        const auto response = test::waitTask(server->dispatch(request));
        if (!response->contains("result") || (*response)["result"].value("isError", false)) {
            state.SkipWithError(response->dump().substr(0, 300).c_str());
            break;
        }
        // For a tool that changes the layout, the starting text is put back outside the timing.
        // Otherwise the second grid round would find the 256 components of the first already on
        // its page.
        if (restore) {
            state.PauseTiming();
            test::waitTask(bridge.saveLayoutJson(id, text));
            state.ResumeTiming();
        }
    }
}

void BM_GetLayoutDetailed2000(benchmark::State &state)
{
    layoutToolCall(state, QStringLiteral("kv2_get_layout"), Json{{"response_format", "detailed"}}, false);
}

void BM_CreateGrid16x16On2000(benchmark::State &state)
{
    Json options = Json::array();
    for (int i = 1; i <= 8; ++i)
        options.push_back(QStringLiteral("hdmi%1").arg(i));
    // 16 × 16 makes 256 dropdowns, each round's on the empty page; the final true asks for the
    // layout to be restored after each.
    layoutToolCall(state, QStringLiteral("kv2_create_component_grid"),
                   Json{{"page_id", "grid"}, {"rows", 16}, {"columns", 16}, {"options", options}, {"shared_command_id", "c1"}}, true);
}

// The grid layout with one group per page over its first ten buttons.
QString groupedLayoutText()
{
    Json tree = Json::parse(gridLayoutText().toStdString());
    Json groups = Json::array();
    // Members are named by the ids gridLayoutText gives its buttons, so group g3 holds b3_0 to
    // b3_9. The two loops have to agree on that pattern; the grid page gets no group.
    for (int p = 0; p < 20; ++p) {
        Json members = Json::array();
        for (int c = 0; c < 10; ++c)
            members.push_back(QStringLiteral("b%1_%2").arg(p).arg(c));
        groups.push_back(Json{{"id", QStringLiteral("g%1").arg(p)}, {"name", QStringLiteral("Row %1").arg(p)}, {"componentIds", members},
                              {"sharedCommandId", "c1"}, {"commandTemplate", "OUT={{selectedValue}}"}, {"indexMappings", Json::array()}});
    }
    tree["buttonGroups"] = groups;
    return toJsonText(tree);
}

// The done-check beside the detailed read of the same layout, in one run;
// reports both means and their ratio (expected at most 6).
void BM_VerifyBesideGetLayout(benchmark::State &state)
{
    bench::TempDeviceStore store;
    DeviceItem record = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "10.0.0.1"}, {"tag", "Panel"}, {"modelid", 10002},
                                                 {"kvId", "-2"}, {"kvIdAlt", ""}, {"displayName", "Layout Device"},
                                                 {"listorder", 0}, {"layoutData", groupedLayoutText()}});
    const QString id = QString::number(test::waitTask(store.devices().insertDevices({record})).first().id.get());
    AppLayoutMcpBridge bridge(store.context());
    const std::shared_ptr<McpServer> server =
        buildMcpKelzoServer(store.context().agent(), store.context().mcpDeviceLock(), &bridge);
    // Makes one call and files its time in the list it is given. The request is built before the
    // clock starts, and the sample is added before the response is judged, so a failed call leaves
    // one too. On false the run is already marked as failed and the caller just has to leave the
    // loop.
    auto timed = [&](const char *name, const Json &arguments, std::vector<double> &samples) -> bool {
        const Json request{{"id", 1}, {"method", "tools/call"}, {"params", Json{{"name", name}, {"arguments", arguments}}}};
        const auto t0 = std::chrono::steady_clock::now();
        const auto response = test::waitTask(server->dispatch(request));
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!response->contains("result") || (*response)["result"].value("isError", false)) {
            state.SkipWithError(response->dump().substr(0, 300).c_str());
            return false;
        }
        return true;
    };
    std::vector<double> reads, verifies;
    for (auto _ : state) {
        // The read is kept out of the library's figure, which then stands for the check alone; the
        // lambda's own clock still records it.
        state.PauseTiming();
        const bool read = timed("kv2_get_layout", Json{{"device_id", id}, {"response_format", "detailed"}}, reads);
        state.ResumeTiming();
        if (!read || !timed("kv2_verify_layout", Json{{"device_id", id}}, verifies))
            break;
    }
    state.counters["get_layout_ms"] = meanMs(reads);
    state.counters["verify_ms"] = meanMs(verifies);
    state.counters["verify_per_get_layout"] = meanMs(reads) > 0 ? meanMs(verifies) / meanMs(reads) : 0;
}

} // namespace

// Expected: the grid call within 5× the detailed read of the same layout.
BENCHMARK(BM_GetLayoutDetailed2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CreateGrid16x16On2000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time, because the endpoint answers on its own thread, whose work the library's default, the
// calling thread's CPU time, would miss.
BENCHMARK(BM_ToolsList)->UseRealTime();
BENCHMARK(BM_SmallToolCall)->UseRealTime();
// Memory after 100,000 calls on one connection.
BENCHMARK(BM_SmallToolCall)->Name("BM_SmallToolCall_100k")->Iterations(100000)->UseRealTime();
// Budget: the import at most 8 times the full read of the same layout.
BENCHMARK(BM_VerifyBesideGetLayout)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
// A fixed count, since the library chooses one by the timed part alone and each round also spends
// paused time on the reset and the read.
BENCHMARK(BM_KitImportBesideGetLayout)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto endpoint = std::make_unique<Endpoint>();
    g_endpoint = endpoint.get();
    benchmark::RunSpecifiedBenchmarks();
    // Ended by hand while the application object still exists. From here on g_endpoint is stale,
    // so no benchmark may run after it.
    endpoint.reset();
    benchmark::Shutdown();
    return 0;
}
