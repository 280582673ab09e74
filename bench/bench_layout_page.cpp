// The layout device page: from pushing its route to the first paint of a
// page holding 2,000 controls, beside a layout whose only page is empty, in
// the same run. Each round opens the route on a window that is already
// shown, waits for the page to be loaded and grabs the window; leaving the
// page (which saves the layout) is outside the timing.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/operation_page.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"

#include <QPixmap>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

constexpr int kComponents = 2000;
const QString kRoute = QStringLiteral("/MainPageRU-2");

// One page of `count` controls in a grid, the kinds taking turns.
QString layoutText(int count)
{
    // Taking turns by i % 6, 2,000 controls come to 334 buttons, 334 texts and 333 of each other
    // kind.
    static const QList<const char *> kinds{"button", "text", "toggleButton", "slider", "dropdown", "pageJumpButton"};
    auto layout = std::make_shared<LayoutModel>();
    layout->name = QStringLiteral("Bench");
    auto page = std::make_shared<OperationPage>(QStringLiteral("main"), QStringLiteral("Main"));
    const int columns = 40;
    page->canvasWidth = columns * 150;
    // A count of 0 still gets one row, so the empty page is 60 high and not zero; 2,000 controls
    // need 50 rows, a height of 3,000.
    page->canvasHeight = std::max(1, (count + columns - 1) / columns) * 60;
    for (int i = 0; i < count; ++i) {
        const char *kind = kinds.at(i % kinds.size());
        Json object{{"type", kind}, {"id", QStringLiteral("c%1").arg(i)}, {"x", (i % columns) * 150},
                    {"y", (i / columns) * 60}, {"width", 140}, {"height", 48}};
        // Wrapping the kind in a QByteArray compares the characters; == between two const char
        // pointers would compare addresses.
        if (QByteArray(kind) == "button" || QByteArray(kind) == "text" || QByteArray(kind) == "pageJumpButton")
            object["text"] = QStringLiteral("Control %1").arg(i);
        if (QByteArray(kind) == "dropdown")
            object["options"] = Json::array({"x", "y"});
        page->components << createComponentFromJson(object);
    }
    layout->pages << page;
    // A fixed time keeps the stored text the same from one run to the next.
    layout->lastModifiedEpochMs = 1000;
    return toJsonText(layout->toJson());
}

// The id doubles as list position and as part of the tag, so the two records of a run differ in
// all three.
DeviceItem record(qint64 id, const QString &text)
{
    return DeviceItem::fromMap(Json{{"id", id},          {"tag", QStringLiteral("Layout %1").arg(id)},
                                    {"ipaddr", ""},      {"username", ""},
                                    {"password", ""},    {"modelid", 10002},
                                    {"kvId", "-2"},      {"kvIdAlt", ""},
                                    {"displayName", ""}, {"modenamelist", ""},
                                    {"portnamelist", ""}, {"savemodelist", ""},
                                    {"data", ""},        {"layoutData", text},
                                    {"listorder", id}});
}

// Shared between main, which fills it, and the benchmark, which reads it. The pointers own
// nothing: what they point to lives in main and must last until the runs are over. The records are
// keyed by the control count plus one.
struct Bench
{
    AppContext *context = nullptr;
    MainWindow *window = nullptr;
    QHash<qint64, DeviceItem> records;
};

// state.range(0): the number of controls on the page (0: the empty page).
void BM_OpenToFirstPaint(benchmark::State &state, Bench *bench)
{
    // The same sum as in main: argument 0 finds record 1 and argument 2,000 finds record 2001.
    // Adding one keeps the empty page's id above zero.
    const qint64 id = state.range(0) + 1;
    // value() gives a default DeviceItem for an unknown key, so an argument that main stored no
    // record for would go unnoticed here.
    const DeviceItem item = bench->records.value(id);
    Navigator *navigator = bench->window->navigator();
    for (auto _ : state) {
        QWidget *top = navigator->pushNamed(kRoute, {{QStringLiteral("deviceItem"), QVariant::fromValue(item)}});
        // The pushed widget may be the layout page itself or hold it somewhere below; both are
        // tried, and a null push falls through to the error.
        auto *page = top ? (qobject_cast<LayoutDevicePage *>(top) ? qobject_cast<LayoutDevicePage *>(top)
                                                                  : top->findChild<LayoutDevicePage *>())
                         : nullptr;
        // qWaitFor keeps the event loop running, so loading can go on while this waits. Both
        // conditions are needed, as the grab is meant to catch a page that has finished loading
        // and has its view. After 30 seconds the run ends with an error.
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }, 30000)) {
            state.SkipWithError("the layout page did not load");
            break;
        }
        // grab() paints the widget tree into a pixmap before it returns, so the paint falls within
        // the timing without waiting for the window system to ask for one.
        const QPixmap shot = bench->window->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        state.PauseTiming();
        // The page is popped and the depth awaited, so the next round again pushes onto the root
        // alone.
        navigator->pop();
        (void)QTest::qWaitFor([navigator] { return navigator->depth() == 1; }, 5000);
        // Widgets left to deleteLater are destroyed now, in the pause; otherwise their teardown
        // could fall into the next timed round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["components"] = double(state.range(0));
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    test::Sandbox sandbox;
    AppContext &context = sandbox.context();
    test::waitTask(context.devices().initDatabase());
    Bench bench;
    bench.context = &context;
    // Both records are in the store before the window is made; their ids are 1 and 2001.
    for (const int count : {0, kComponents}) {
        DeviceItem item = record(count + 1, layoutText(count));
        if (!test::waitTask(context.devices().insertDevice(item))) {
            qCritical("The layout device could not be stored.");
            return 1;
        }
        bench.records.insert(count + 1, item);
    }
    test::waitTask(context.devices().getAllDevice());
    // Declared after the sandbox, so it is destroyed first, while the context it was given still
    // exists.
    MainWindow window(context);
    window.resize(1280, 800);
    window.show();
    bench.window = &window;
    benchmark::RegisterBenchmark("BM_OpenToFirstPaint", BM_OpenToFirstPaint, &bench)
        ->Arg(0)
        ->Arg(kComponents)
        ->Unit(benchmark::kMillisecond);
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
