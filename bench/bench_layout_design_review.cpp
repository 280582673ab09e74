// The design review of large layouts, beside the ordered JSON encoding of the
// same layout in the same run: one page of 500 components, and 20 pages of
// 200 components with 50 button groups. The review should stay within four
// times the encoding.
#include "core/common/json.h"
#include "core/layout/design/layout_design_analyzer.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// One component of a common kind in a grid cell of 90 x 60; some labels are
// too long for their cell, so the text checks report now and then.
Json component(int serial, int column, int row)
{
    const QString id = QStringLiteral("c%1").arg(serial);
    Json c = Json::object();
    c["id"] = id;
    // Cells are 90 × 60 and components 80 × 50, which leaves gaps of 10. The last of 20 columns
    // ends at 40 + 19 * 90 + 80 = 1830, inside the 1920 canvas. With 500 components the last row
    // is 24, at y = 1480, so the lower part of that page lies beyond the canvas height of 1080.
    c["x"] = 40 + column * 90;
    c["y"] = 40 + row * 60;
    c["width"] = 80;
    c["height"] = 50;
    switch (serial % 8) {
    case 0:
        c["type"] = "button";
        // Serials here are multiples of 8, so the long label goes to those also divisible by 3: 0,
        // 24, 48 and so on.
        c["text"] = serial % 3 ? QStringLiteral("Input %1").arg(serial) : QStringLiteral("Projector lift %1").arg(serial);
        // Serials divisible by 5, such as 0, 40 and 80, point at a command that layoutOf doesn't
        // define.
        c["commandId"] = serial % 5 ? "cmd1" : "gone";
        break;
    case 1:
        c["type"] = "toggleButton";
        c["stateLabels"] = Json::array({"Off", "Standby on"});
        c["commandIdsOnEdge"] = Json::array({"cmd1", nullptr});
        break;
    case 2:
        c["type"] = "slider";
        c["label"] = QStringLiteral("Level %1").arg(serial);
        // The variable ids used here and below (vol, level, src) must match those layoutOf
        // declares, or the references would dangle.
        c["variableId"] = "vol";
        break;
    case 3:
        c["type"] = "dropdown";
        c["options"] = Json::array({"1", "2", "3"});
        c["displayLabels"] = Json::array({"One", "Two", "Three"});
        c["variableId"] = "level";
        break;
    case 4:
        c["type"] = "text";
        c["text"] = QStringLiteral("Zone %1 status text").arg(serial);
        c["fontSize"] = 14;
        // Serials here are 8k + 4, so the second colour falls on 28, 84, 140 and so on.
        c["textColor"] = serial % 7 ? 0xFFFFFFFF : 0xFF123456;
        break;
    case 5:
        c["type"] = "radioGroup";
        c["options"] = Json::array({"A", "B", "HDMI"});
        c["variableId"] = "src";
        break;
    case 6:
        c["type"] = "popupMenu";
        c["label"] = "Scenes";
        c["items"] = Json::array({Json{{"label", "One"}, {"commandId", "cmd1"}}, Json{{"label", "Two"}, {"macroId", "m1"}}});
        break;
    default:
        c["type"] = "image";
        c["imagePath"] = QStringLiteral("https://example.com/%1.png").arg(serial);
        break;
    }
    return c;
}

// Builds the layout directly as JSON, without going through the layout model. A call with groups
// needs at least one component, because the member ids are taken modulo the component count.
Json layoutOf(int pages, int perPage, int groups)
{
    Json layout = Json::object();
    layout["version"] = "1.0.0";
    layout["canvasWidth"] = 1920;
    layout["canvasHeight"] = 1080;
    layout["metadata"] = Json{{"designTarget", "pc_1080"}};
    layout["commands"] = Json::array({Json{{"id", "cmd1"}, {"name", "Power"}}});
    layout["macros"] = Json::array({Json{{"id", "m1"}}});
    layout["variables"] = Json::array({Json{{"id", "vol"}, {"type", "number"}, {"value", 10}},
                                       Json{{"id", "level"}, {"type", "number"}, {"value", 2}},
                                       Json{{"id", "src"}, {"type", "string"}, {"value", "A"}}});
    layout["pages"] = Json::array();
    // Runs on across pages, which keeps component ids unique: with 200 per page, the second page
    // starts at c200. After the loop it holds the total.
    int serial = 0;
    for (int p = 0; p < pages; ++p) {
        Json page = Json::object();
        page["id"] = QStringLiteral("p%1").arg(p);
        page["name"] = QStringLiteral("Page %1").arg(p);
        page["components"] = Json::array();
        for (int i = 0; i < perPage; ++i)
            page["components"].push_back(component(serial++, i % 20, i / 20));
        layout["pages"].push_back(std::move(page));
    }
    layout["buttonGroups"] = Json::array();
    for (int g = 0; g < groups; ++g) {
        Json ids = Json::array();
        // The factor 8 picks serials that are buttons. Group 1 gets c64, c72 up to c120; group 3
        // starts at c192 on the first page and goes on with c200 on the second, so a group can
        // span pages. With 50 groups the highest serial is 399 * 8 = 3192, below the 4,000
        // components, so no member repeats.
        for (int m = 0; m < 8; ++m)
            ids.push_back(QStringLiteral("c%1").arg((g * 8 + m) * 8 % serial));
        // Each group also names one component that doesn't exist, so the review meets a broken
        // reference in every group.
        ids.push_back(QStringLiteral("gone%1").arg(g));
        layout["buttonGroups"].push_back(Json{{"id", QStringLiteral("g%1").arg(g)},
                                              {"name", QStringLiteral("Group %1").arg(g)},
                                              {"componentIds", ids},
                                              {"sharedCommandId", "cmd1"}});
    }
    return layout;
}

// Built once and shared by the review and the encoding, so both work on the very same value; the
// build happens before the timed loop.
const Json &onePage()
{
    static const Json layout = layoutOf(1, 500, 0);
    return layout;
}

const Json &manyPages()
{
    static const Json layout = layoutOf(20, 200, 50);
    return layout;
}

// Reports the number of observations beside the time, which shows a change in what the review
// finds. The count is from the last pass; the input doesn't change between passes.
void review(benchmark::State &state, const Json &layout)
{
    std::size_t found = 0;
    for (auto _ : state) {
        const QList<DesignReviewObservation> observations = LayoutDesignAnalyzer::analyze(layout);
        found = std::size_t(observations.size());
        benchmark::DoNotOptimize(observations);
    }
    state.counters["observations"] = double(found);
}

// The yardstick for review(): the bytes are made anew and dropped on each pass.
void encode(benchmark::State &state, const Json &layout)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(toJsonBytes(layout));
}

} // namespace

static void BM_ReviewOnePage500(benchmark::State &state) { review(state, onePage()); }
static void BM_EncodeOnePage500(benchmark::State &state) { encode(state, onePage()); }
static void BM_ReviewPages20x200Groups50(benchmark::State &state) { review(state, manyPages()); }
static void BM_EncodePages20x200Groups50(benchmark::State &state) { encode(state, manyPages()); }
// Each review is registered just before the encoding of the same layout, so the two figures to
// compare are printed next to each other.
BENCHMARK(BM_ReviewOnePage500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOnePage500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewPages20x200Groups50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePages20x200Groups50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
