// Reading and writing a large layout (40 pages, 2,000 components of every
// common kind, with groups and variables) beside a bare parse and dump of the
// same text: the document's own work should stay within twice the bare figures.
// Beside them, 1,000 component edits through the open document's edit
// operations with two listeners, as a page and an editor would hear them.
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_provisioning.h"
#include "store_fixture.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Templates without id or geometry, which largeLayoutText() adds. Each %1 becomes the component's
// serial, either as a bare number (index) or inside a string (zone), so the result must stay valid
// JSON after the replacement.
const char *const kinds[] = {
    R"({"type":"button","text":"Input %1","commandId":"c1","groupIndexValues":{"index":%1},"customValueMappings":{"zone":"%1"}})",
    R"({"type":"toggleButton","stateLabels":["Off","On"],"stateValues":["0","1"],"commandIdsOnEdge":["c1",null]})",
    R"({"type":"slider","min":0,"max":100,"label":"Level %1","levels":[]})",
    R"({"type":"dropdown","options":["1","2","3","4"],"displayLabels":["One","Two","Three","Four"]})",
    R"({"type":"text","text":"Label %1","fontSize":14,"color":4294967295})",
    R"({"type":"image","imagePath":"https://example.com/%1.png","crop":{"x":0.1,"y":0.1,"width":0.5,"height":0.5}})",
    R"({"type":"rtsp","streamUrlByValue":{"0":"rtsp://10.0.0.%1/stream"},"tapActions":[{"label":"Full","targetPageId":"p1"}]})",
    R"({"type":"radioGroup","options":["A","B","C"],"variableId":"r%1"})",
    R"({"type":"popupMenu","label":"Menu","items":[{"label":"One","commandId":"c1"},{"label":"Two","macroId":"m1"}]})",
    R"({"type":"toggleGroup","labels":["L","R"],"stateValues":["l","r"],"selectCommandIds":["c1","c1"]})",
};

// The text of the layout, as the storage would hold it.
std::string largeLayoutText()
{
    LayoutModel layout = LayoutModel::empty();
    // An empty layout already comes with a page; without clearing it there would be 41.
    layout.pages.clear();
    int serial = 0;
    for (int p = 0; p < 40; ++p) {
        auto page = std::make_shared<OperationPage>(QStringLiteral("p%1").arg(p), QStringLiteral("Page %1").arg(p));
        QStringList members;
        // Fifty components per page and ten templates give every page five of each kind. As 50 is
        // a multiple of 10, each of the ten columns holds a single kind.
        for (int c = 0; c < 50; ++c, ++serial) {
            // Every %1 is replaced before parsing: serial 10 gives the text "Input 10" and the
            // index 10.
            Json object = Json::parse(QString::fromLatin1(kinds[serial % std::size(kinds)]).replace(QStringLiteral("%1"), QString::number(serial)).toStdString());
            // Set after parsing, the same way for every kind. Serial 57 is c = 7 on the second
            // page, so it lands at x = 700, y = 0.
            object["id"] = QStringLiteral("c%1").arg(serial);
            object["x"] = (c % 10) * 100;
            object["y"] = (c / 10) * 60;
            object["width"] = 90;
            object["height"] = 50;
            page->components.append(createComponentFromJson(object));
            // Only buttons join the page's group, which gives five members: c0, c10, c20, c30 and
            // c40 on the first page.
            if (object["type"] == "button")
                members.append(QStringLiteral("c%1").arg(serial));
        }
        // Must come after the loop, because the variables are provisioned for the components
        // already on the page.
        ensureVariablesForPage(*page, layout);
        ButtonGroup group;
        group.id = QStringLiteral("g%1").arg(p);
        group.name = QStringLiteral("Row %1").arg(p);
        group.componentIds = members;
        group.commandTemplate = QStringLiteral("ROUTE {{in}} 1");
        // Needs both the member ids and the filled page, so it comes after them and before the
        // group is handed to the layout.
        group.storeOriginalLayouts(page->components);
        layout.addGroup(group);
        layout.pages.append(page);
    }
    // The command the templates refer to as c1. A component is called c1 too, but commands and
    // components sit in separate lists.
    layout.commands.append(LayoutCommand::custom("c1", "Route", Protocol::tcp, "ROUTE", PayloadFormat::string,
                                                 QStringLiteral("10.0.0.1"), 23));
    return layout.toJson().dump();
}

// Built once, so every benchmark here works on the same text and their byte rates compare
// directly.
const std::string &layoutText()
{
    static const std::string text = largeLayoutText();
    return text;
}

} // namespace

// The floor for BM_LayoutRead. The parsed value is a temporary, so freeing it is part of each
// pass.
static void BM_BareParse(benchmark::State &state)
{
    const std::string &text = layoutText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

static void BM_LayoutRead(benchmark::State &state)
{
    const std::string &text = layoutText();
    for (auto _ : state) {
        // The parse is included, so the document's own share is what this takes beyond
        // BM_BareParse.
        LayoutModel layout = LayoutModel::fromJson(Json::parse(text));
        benchmark::DoNotOptimize(layout.pages.size());
        // Disposal stays inside the timing, just as the bare parse pays for freeing its value.
        layout.dispose();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

// The floor for the two write benchmarks: parsing happens once, before the loop, and only the dump
// is timed.
static void BM_BareDump(benchmark::State &state)
{
    const Json parsed = Json::parse(layoutText());
    for (auto _ : state)
        benchmark::DoNotOptimize(parsed.dump());
    state.SetBytesProcessed(state.iterations() * int64_t(layoutText().size()));
}

// Writes one unchanged model again and again, so passes after the first can use the text its
// elements have kept. BM_LayoutWriteAfterRead measures the write without that help.
static void BM_LayoutWrite(benchmark::State &state)
{
    LayoutModel layout = LayoutModel::fromJson(Json::parse(layoutText()));
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.toText());
    state.SetBytesProcessed(state.iterations() * int64_t(layoutText().size()));
    layout.dispose();
}

// The first write after a read, before any element's written text is kept.
static void BM_LayoutWriteAfterRead(benchmark::State &state)
{
    for (auto _ : state) {
        // A written model can't serve again as a fresh one, so each pass reads its own with the
        // clock stopped. Only toText() is meant to count; the disposal is kept out as well.
        state.PauseTiming();
        LayoutModel layout = LayoutModel::fromJson(Json::parse(layoutText()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(layout.toText());
        state.PauseTiming();
        layout.dispose();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(layoutText().size()));
}

// Text to text: what loading and saving a layout costs together.
static void BM_BareRoundTrip(benchmark::State &state)
{
    const std::string &text = layoutText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text).dump());
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

// The counterpart of BM_BareRoundTrip: the same parse and dump, with the model built and turned
// back into JSON between them. It writes through toJson().dump(), not the toText() that the write
// benchmarks time.
static void BM_LayoutRoundTrip(benchmark::State &state)
{
    const std::string &text = layoutText();
    for (auto _ : state) {
        LayoutModel layout = LayoutModel::fromJson(Json::parse(text));
        benchmark::DoNotOptimize(layout.toJson().dump());
        layout.dispose();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

// 1,000 moves of components of the large layout, each told once to two
// listeners; the document's edit session drops no saves here (none wait).
static void BM_DocumentComponentEdits(benchmark::State &state)
{
    bench::TempDeviceStore store;
    DeviceItem record;
    record.id = -1;
    record.tag = QStringLiteral("Panel");
    record.ipaddr = QStringLiteral("10.0.0.1");
    record.username = QString();
    record.password = QString();
    record.modelid = 10002;
    record.kvId = QStringLiteral("-2");
    record.kvIdAlt = QString();
    record.displayName = QStringLiteral("Layout Device");
    record.modenamelist = QString();
    record.portnamelist = QString();
    record.savemodelist = QString();
    record.data = QStringLiteral("{}");
    record.listorder = 0;
    record.layoutData = QString::fromStdString(layoutText());
    // Waits for the insert to finish, because the document can only be opened by the id the store
    // gives back; the -1 set above isn't used for that.
    const qint64 id = test::waitTask(store.devices().insertDevices({record})).first().id.get();
    std::shared_ptr<LayoutDocument> document = store.context().layoutDocuments().open(id);
    // Context object of both connections: they end when it is destroyed. The slots hold heard by
    // reference, so it has to live as long as changes can be emitted.
    QObject listeners;
    qint64 heard = 0;
    QObject::connect(document.get(), &LayoutDocument::changed, &listeners, [&heard](const LayoutChange &) { ++heard; });
    // Reads the change itself, where the first listener only counts signals. A change that names
    // one component therefore adds 2 to heard in all.
    QObject::connect(document.get(), &LayoutDocument::changed, &listeners,
                     [&heard](const LayoutChange &change) { heard += change.componentIds.size(); });
    // Collected up front, so walking the pages isn't timed. The list holds ids, not component
    // pointers, because the edit operation looks components up by page and component id.
    QList<QPair<QString, QString>> targets;
    for (const PagePtr &page : document->layout().pages)
        for (const ComponentPtr &component : page->components)
            targets.append({page->id, component->id});
    // Runs on across passes: the first moves targets 0 to 999, the second 1000 to 1999, and the
    // third starts over.
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i, ++step) {
            const auto &[pageId, componentId] = targets[step % targets.size()];
            // A component is visited again after 2,000 steps. Its x is then the same, but its y
            // differs, since 2,000 isn't a multiple of 300: target 0 goes to y = 0, then 200, then
            // 100. A repeat visit is thus a real move and not a write of the same geometry.
            document->setComponentGeometry(pageId, componentId, step % 500, step % 300, 90, 50);
        }
    }
    // Uses the listeners' total, so their work can't be optimised away.
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutWriteAfterRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentComponentEdits)->Unit(benchmark::kMillisecond);

// Runs through the store benchmarks' own runner instead of BENCHMARK_MAIN, as
// BM_DocumentComponentEdits opens a device store and waits for its task.
int main(int argc, char **argv)
{
    return kelzo::bench::runStoreBenchmarks(argc, argv);
}
