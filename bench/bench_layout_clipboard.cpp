// The editor's bulk operations beside their floor, making the same components
// from JSON: resizing a 2 × 2 grid group to 2,000 cells (40 × 50) should stay
// within three times creating those 2,000 cells from their JSON, and pasting
// 200 copied components (with their group) within twice creating them.
#include "core/layout/editor/group_topology_ids.h"
#include "core/layout/editor/layout_clipboard_payload.h"
#include "core/layout/editor/row_grid_group_resize.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The id doubles as the label and, prefixed with v_, as the variable id, so m0 is bound to v_m0.
// The command, colours and font give each button more than bare geometry to carry through JSON,
// resizing and pasting.
ComponentPtr styledButton(const QString &id, double x, double y)
{
    auto button = std::make_shared<ButtonComponent>(id, id, x, y, 100, 40);
    button->commandId = QStringLiteral("c1");
    button->backgroundColor = QColor(0x20, 0x40, 0x80);
    button->textColor = QColor(Qt::white);
    button->fontSize = 16;
    button->bold = true;
    button->variableId = QStringLiteral("v_") + id;
    return button;
}

// The 2 × 2 group that the resize starts from. Page order and componentIds order match, both row
// by row.
struct Grid
{
    QList<ComponentPtr> page;
    ButtonGroup group;

    Grid()
    {
        group.id = QStringLiteral("g");
        group.gridColumns = 2;
        group.commandTemplate = QStringLiteral("ROUTE {{rowIndex}} {{colIndex}}");
        for (int i = 0; i < 4; ++i) {
            // Steps of 110 and 50 leave a gap of 10 around the 100 × 40 buttons: i = 3 lands in
            // column 1, row 1, at (110, 50).
            page.append(styledButton(QStringLiteral("m%1").arg(i), (i % 2) * 110.0, (i / 2) * 50.0));
            group.componentIds << page.last()->id;
        }
    }
};

// Built on first use and then shared, so the JSON cells and the timed resize start from the same
// page and group.
const Grid &grid()
{
    static const Grid value;
    return value;
}

// The JSON of the 2,000 cells the resize makes.
const QList<Json> &gridCellsJson()
{
    // The cells come from the same resize call that is timed below, so creating them from JSON
    // makes an equal set of components.
    static const QList<Json> cells = [] {
        GroupTopologyIds ids;
        const auto resized = resizeGridTopology(grid().page, grid().group, 40, 50, ids);
        QList<Json> list;
        for (const ComponentPtr &cell : resized->cells)
            list.append(cell->toJson());
        return list;
    }();
    return cells;
}

// Two hundred grouped buttons, 20 to a row, and the payload captured from them. The last one, i =
// 199, sits at x = 2090, y = 450.
struct CopiedRow
{
    LayoutModel layout = LayoutModel::empty();
    LayoutClipboardPayload payload;

    CopiedRow()
    {
        // The page pointer is shared with the layout, so what is appended through it is in the
        // layout as well.
        const PagePtr page = layout.pages.first();
        ButtonGroup group;
        group.id = QStringLiteral("row");
        for (int i = 0; i < 200; ++i) {
            page->components.append(styledButton(QStringLiteral("b%1").arg(i), (i % 20) * 110.0, (i / 20) * 50.0));
            group.componentIds << page->components.last()->id;
        }
        // This must follow the loop, since it reads the page's finished components; the capture
        // comes last because it is given the layout with the group in it.
        group.storeOriginalLayouts(page->components);
        layout.addGroup(group);
        payload = captureLayoutSelection(group.componentIds, layout, *page);
    }
};

// The reference is mutable because pasting is handed the layout's ids(); the same instance serves
// all iterations.
CopiedRow &copiedRow()
{
    static CopiedRow value;
    return value;
}

void createFromJson(benchmark::State &state, const QList<Json> &objects)
{
    for (auto _ : state) {
        QList<ComponentPtr> made;
        // Reserving keeps list growth out of the figure. The list dies at the end of each pass, so
        // freeing the components is timed too.
        made.reserve(objects.size());
        for (const Json &object : objects)
            made.append(createComponentFromJson(object));
        benchmark::DoNotOptimize(made);
    }
    state.SetItemsProcessed(state.iterations() * objects.size());
}

} // namespace

static void BM_Create2000CellsFromJson(benchmark::State &state)
{
    // The argument is evaluated before the timed loop starts, so building the cells isn't counted.
    createFromJson(state, gridCellsJson());
}
BENCHMARK(BM_Create2000CellsFromJson)->Unit(benchmark::kMillisecond);

static void BM_ResizeGridTo2000Cells(benchmark::State &state)
{
    GroupTopologyIds ids;
    for (auto _ : state)
        benchmark::DoNotOptimize(resizeGridTopology(grid().page, grid().group, 40, 50, ids));
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ResizeGridTo2000Cells)->Unit(benchmark::kMillisecond);

static void BM_Create200CopiedFromJson(benchmark::State &state)
{
    createFromJson(state, copiedRow().payload.components);
}
BENCHMARK(BM_Create200CopiedFromJson)->Unit(benchmark::kMicrosecond);

static void BM_Paste200Components(benchmark::State &state)
{
    CopiedRow &row = copiedRow();
    for (auto _ : state)
        benchmark::DoNotOptimize(pasteLayoutClipboard(row.payload, QPointF(16, 16), row.layout.ids()));
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Paste200Components)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
