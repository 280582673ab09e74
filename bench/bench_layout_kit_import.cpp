// Importing a kit of 200 templates and 12 slices into a layout of 2,000
// controls, beside copying the same layout through its JSON alone (the
// import's working copy), in one run.
#include "core/layout/kits/layout_kit_importer.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_model.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

constexpr int kControls = 2000;
constexpr int kTemplates = 200;
constexpr int kSlices = 12;

Json benchLayoutJson()
{
    LayoutModel layout;
    auto page = std::make_shared<OperationPage>(QStringLiteral("main"), QStringLiteral("Main"));
    // The width of 40 columns at 150 each, matching the grid below.
    page->canvasWidth = 6000;
    // 2,000 controls fill 50 rows of 40; the last, number 1999, sits at x 5850 and y 2940.
    for (int i = 0; i < kControls; ++i)
        page->components.append(std::make_shared<ButtonComponent>(QStringLiteral("c%1").arg(i),
                                                                  QStringLiteral("Control %1").arg(i),
                                                                  (i % 40) * 150, (i / 40) * 60, 140, 48));
    layout.pages.append(page);
    return layout.toJson();
}

LayoutKitDefinition benchKit()
{
    Json kit{{"kelzoLayoutKit", 1}, {"id", "bench"}, {"title", "Bench"}, {"commands", Json::array()},
             {"slices", Json::array()}};
    // Template ids run from t0 to t199, and the slices below refer to them by these same strings.
    for (int i = 0; i < kTemplates; ++i)
        kit["commands"].push_back({{"id", QStringLiteral("t%1").arg(i)},
                                   {"name", QStringLiteral("Template %1").arg(i)},
                                   {"kind", "telnet_line"},
                                   {"line", QStringLiteral("SET %1").arg(i)}});
    // Whole division: 200 / 12 gives 16, so slice 0 takes t0 to t15 and slice 11 takes t176 to
    // t191. The last eight templates are in the kit's command list but in no slice.
    const int perSlice = kTemplates / kSlices;
    for (int s = 0; s < kSlices; ++s) {
        Json ids = Json::array();
        for (int i = s * perSlice; i < (s + 1) * perSlice; ++i)
            ids.push_back(QStringLiteral("t%1").arg(i));
        kit["slices"].push_back({{"id", QStringLiteral("s%1").arg(s)}, {"commandIds", ids}, {"grid", {{"columns", 4}}}});
    }
    return LayoutKitDefinition::fromJson(kit);
}

void BM_CopyThroughJson(benchmark::State &state)
{
    // Built once before the loop, so a round covers the writing to JSON and the reading back, not
    // the making of the 2,000 controls.
    const LayoutModel layout = LayoutModel::fromJson(benchLayoutJson());
    for (auto _ : state) {
        LayoutModel copy = LayoutModel::fromJson(layout.toJson(), layout.idSource());
        benchmark::DoNotOptimize(copy.pages.size());
    }
}

void BM_ImportKit(benchmark::State &state)
{
    // Kept as JSON, not as a model, because each round needs a new layout to import into.
    const Json layoutJson = benchLayoutJson();
    const LayoutKitDefinition kit = benchKit();
    for (auto _ : state) {
        // Rebuilding the layout is left out of the timing. With a fresh one, each import meets the
        // same 2,000 controls and nothing from the round before.
        state.PauseTiming();
        LayoutModel layout = LayoutModel::fromJson(layoutJson);
        state.ResumeTiming();
        const LayoutKitImportOutcome outcome = LayoutKitImporter::importAtomically(
            std::nullopt, LayoutKitImportDestination::canvasAndLibrary, QStringLiteral("10.0.0.1"), kit, layout,
            LayoutKitImportMode::full, QStringLiteral("main"), std::nullopt);
        // Using a field of the outcome keeps the compiler from treating the result as unneeded.
        benchmark::DoNotOptimize(outcome.componentCount);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_CopyThroughJson", BM_CopyThroughJson)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ImportKit", BM_ImportKit)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
