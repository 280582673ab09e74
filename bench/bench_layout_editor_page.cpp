// The layout page's editor taking one geometry commit and one component
// update, with what the document's notice then redraws, on a page of 2,000
// components beside a page of 20, in the same run: neither builds the page
// anew, so the large page should stay within a few times the small one.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/operation_page.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/page/layout_page_component_updates.h"
#include "ui/layout/page/layout_page_editor.h"

#include <QTest>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// One page of `count` buttons in rows of 40.
QString editorBenchLayout(int count)
{
    // The text is built through the model and toJson(), so the stored record has the form the
    // model itself writes.
    LayoutModel model = LayoutModel::empty();
    // PagePtr is a shared pointer, so what is set on the page here shows in the model serialised
    // below. The model from empty() must already hold a page, as first() has no fallback.
    const PagePtr page = model.pages.first();
    page->id = QStringLiteral("main");
    const int columns = 40;
    page->canvasWidth = columns * 150;
    // Rows are rounded up and held to at least one: 20 components give (20 + 39) / 40 = 1 row and
    // a height of 60, 2,000 give 50 rows and 3,000.
    page->canvasHeight = std::max(1, (count + columns - 1) / columns) * 60;
    // Component 41 lands in column 1 of row 1, at x 150 and y 60; at 140 by 48 in a cell of 150 by
    // 60, no two overlap.
    for (int i = 0; i < count; ++i)
        page->components << std::make_shared<ButtonComponent>(QStringLiteral("c%1").arg(i),
                                                                QStringLiteral("Control %1").arg(i),
                                                                (i % columns) * 150, (i / columns) * 60, 140, 48);
    return toJsonText(model.toJson());
}

// Members are destroyed from the last to the first, so the window, and the page it owns as a
// child, goes before this struct lets go of the document they work on. The page is a QPointer
// because it is not owned here and turns null when the window deletes it.
struct EditorPage
{
    std::shared_ptr<LayoutDocument> document;
    std::unique_ptr<QWidget> window;
    QPointer<LayoutOperationPage> page;
};

std::unique_ptr<EditorPage> openEditor(AppContext &context, int count)
{
    auto editor = std::make_unique<EditorPage>();
    // The record goes in with id -1; the id to open it by is read from what the store hands back.
    const QList<DeviceItem> stored = test::waitTask(
        context.devices().insertDevices({test::layoutRecord(-1, QStringLiteral("Bench"), editorBenchLayout(count))}));
    editor->document = context.layoutDocuments().open(stored.first().id.get());
    editor->document->setEditing(true);
    editor->window = std::make_unique<QWidget>();
    editor->window->resize(1280, 800);
    auto *column = new QVBoxLayout(editor->window.get());
    column->setContentsMargins(0, 0, 0, 0);
    LayoutOperationPage::Inputs inputs;
    inputs.deviceId = stored.first().id.get();
    inputs.pageId = QStringLiteral("main");
    // The window is the parent and deletes the page, hence the bare new.
    editor->page = new LayoutOperationPage(context, editor->document, inputs, true, editor->window.get());
    column->addWidget(editor->page);
    editor->window->show();
    (void)QTest::qWaitForWindowExposed(editor->window.get());
    // The events of the first show are worked off here, so they don't fall into the first timed
    // round.
    QCoreApplication::processEvents();
    return editor;
}

// A component on screen: the first of the page.
ComponentPtr firstComponent(const EditorPage &editor)
{
    // The page "main" must exist and hold a component; neither step is checked. editorBenchLayout
    // meets both for any count above zero.
    return editor.document->layout().getPageById(QStringLiteral("main"))->components.first();
}

enum class EditorEdit { geometryCommit, componentUpdate };

// Each round moves the first component (or renames it) and back by turns.
void BM_Edit(benchmark::State &state, EditorPage *editor, EditorEdit edit)
{
    // main has checked editor() for null before any benchmark is registered, so it is used here
    // without a test.
    LayoutPageComponentUpdates &updates = editor->page->editor()->updates();
    bool other = false;
    for (auto _ : state) {
        // Read anew each round, so every edit starts from what the document holds after the one
        // before.
        const ComponentPtr stored = firstComponent(*editor);
        // The edit is made on a copy, leaving the document's own component untouched until the
        // change is handed over. The cast is dereferenced unchecked and relies on the page holding
        // buttons alone.
        auto changed = std::make_shared<ButtonComponent>(*std::dynamic_pointer_cast<ButtonComponent>(stored));
        // Flipping gives successive rounds different values: x goes 10, 0, 10, so a round does not
        // repeat the edit just before it.
        other = !other;
        if (edit == EditorEdit::geometryCommit) {
            changed->x = other ? 10 : 0;
            updates.componentsGeometryCommitted({changed});
        } else {
            changed->text = other ? QStringLiteral("Renamed") : QStringLiteral("Control 0");
            updates.componentUpdated(changed);
        }
        // Still inside the timing, so that redraws the edit has queued are counted with it.
        QCoreApplication::processEvents();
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
    const std::unique_ptr<EditorPage> small = openEditor(context, 20);
    const std::unique_ptr<EditorPage> large = openEditor(context, 2000);
    // BM_Edit follows this pointer without a check, so a missing editor has to stop the run here.
    if (!small->page->editor() || !large->page->editor()) {
        qCritical("The editor did not open.");
        return 1;
    }
    // The registered runs keep bare pointers to the editors, which main owns until after
    // runBenchmarks. The count goes along as the argument just to label the result; the page size
    // was fixed when the editor was opened.
    for (const auto &[count, editor] : {std::pair{20, small.get()}, std::pair{2000, large.get()}}) {
        benchmark::RegisterBenchmark("BM_GeometryCommit", BM_Edit, editor, EditorEdit::geometryCommit)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_ComponentUpdate", BM_Edit, editor, EditorEdit::componentUpdate)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond);
    }
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
