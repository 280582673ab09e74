// "Apply Template" of the group panel on a grid of 2,000 buttons (the group
// and the relabelled members handed to a sink that keeps nothing), beside
// its floor: resolving the same 2,000 labels with resolveLabelTemplatePreview
// alone. The apply should stay within twice the floor.
#include "core/layout/editor/group_edits.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/model/button_component.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

constexpr int kColumns = 40;
// 2,000 cells over 40 columns fill exactly 50 rows, so row indexes run from 0 to 49 and column
// indexes from 0 to 39.
constexpr int kCells = 2000;
// The first two placeholders must match the placeholderName of the mappings in LabelGrid, and the
// third must match a key of its customValueMappings.
const QString kTemplate = QStringLiteral("In {{rowLabel}} Out {{colLabel}} {{zone}}");

// Reports success for every update, so an apply is not turned back by its sink. DoNotOptimize
// keeps the compiler from dropping the work that built the arguments.
class DiscardingSink : public EditSink
{
public:
    bool componentUpdated(ComponentPtr) override { return true; }
    bool componentsUpdated(QList<ComponentPtr> components) override
    {
        benchmark::DoNotOptimize(components);
        return true;
    }
    bool groupUpdated(ButtonGroup group) override
    {
        benchmark::DoNotOptimize(group);
        return true;
    }
};

struct LabelGrid
{
    QList<ComponentPtr> members;
    ButtonGroup group;

    // Cells are laid out row by row on a 110 by 50 pitch, which leaves 10 units between buttons of
    // 100 by 40. Cell 85 has column 85 % 40 = 5 and row 85 / 40 = 2, so it sits at x 550, y 100.
    LabelGrid()
    {
        group.id = QStringLiteral("g");
        group.gridColumns = kColumns;
        IndexMapping row;
        row.placeholderName = QStringLiteral("rowLabel");
        row.indexName = QStringLiteral("rowIndex");
        row.operationType = IndexOperationType::offset;
        row.offset = 1;
        IndexMapping col;
        col.placeholderName = QStringLiteral("colLabel");
        col.indexName = QStringLiteral("colIndex");
        col.operationType = IndexOperationType::listLookup;
        QStringList names;
        for (int c = 0; c < kColumns; ++c)
            names << QStringLiteral("Out %1").arg(c + 1);
        // One name per column, so every column index up to 39 has an entry in the list.
        col.listValues = names.join(u'|');
        group.labelIndexMappings = {row, col};
        group.customValueMappings = Json{{"zone", "Hall"}};
        for (int i = 0; i < kCells; ++i) {
            auto button = std::make_shared<ButtonComponent>(QStringLiteral("b%1").arg(i), QStringLiteral("B"),
                                                            (i % kColumns) * 110.0, (i / kColumns) * 50.0, 100, 40);
            // These keys must equal the indexName of the two mappings above, since they tie a
            // button to its row and column.
            button->groupIndexValues = GroupIndexValues{{QStringLiteral("rowIndex"), i / kColumns},
                                                        {QStringLiteral("colIndex"), i % kColumns}};
            members << button;
            group.componentIds << button->id;
        }
    }
};

// Built on the first call and then shared read-only by both benchmarks. Each calls it before its
// timed loop, so building the grid is not measured.
const LabelGrid &labelGrid()
{
    static const LabelGrid value;
    return value;
}

} // namespace

static void BM_ResolveLabelPreviews(benchmark::State &state)
{
    const LabelGrid &grid = labelGrid();
    // Worked out once outside the loop, so the floor holds only the per-label work.
    const QList<IndexMapping> mappings = groupLabelResolutionMappings(grid.group);
    for (auto _ : state) {
        QStringList labels;
        labels.reserve(kCells);
        for (const ComponentPtr &member : grid.members) {
            ComponentIndexValues values;
            // The unchecked cast and dereference hold because LabelGrid stores only
            // ButtonComponents and gives each one its index values.
            for (const auto &entry : *static_cast<const ButtonComponent &>(*member).groupIndexValues)
                values.insert(entry.first, entry.second);
            labels << resolveLabelTemplatePreview(values, grid.group.customValueMappings, mappings, kTemplate);
        }
        benchmark::DoNotOptimize(labels);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_ResolveLabelPreviews)->Unit(benchmark::kMillisecond);

static void BM_ApplyGroupLabelTemplate(benchmark::State &state)
{
    const LabelGrid &grid = labelGrid();
    DiscardingSink sink;
    for (auto _ : state)
        benchmark::DoNotOptimize(applyGroupLabelTemplate(grid.group, grid.members, sink, kTemplate));
    // Counts labels, not passes, so the rate compares directly with that of the floor.
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_ApplyGroupLabelTemplate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
