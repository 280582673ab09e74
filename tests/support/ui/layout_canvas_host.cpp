/*
 * Puts a layout text into the device store, opens it as a document and shows one of its pages in a
 * LayoutCanvas. What the canvas reports in edit mode is recorded for the test and written back to
 * the document, so a gesture can be checked both as a callback and as stored data. Gestures are
 * given in canvas coordinates, turned into widget points by the pan and zoom controller and sent
 * to the canvas as mouse events.
 */
#include "support/ui/layout_canvas_host.h"

#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "support/test_env.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_component_factory.h"

#include <QTest>
#include <QVBoxLayout>

namespace kelzo::test {

using namespace kelzo::layout;

LayoutCanvasHost::LayoutCanvasHost(AppContext &context, const QString &layoutText, Options options)
    : m_context(context), m_options(std::move(options)), m_controller(new EditModeController(this)),
      m_panZoom(new PanZoomController(this))
{
    setObjectName(QStringLiteral("layoutCanvasHost"));
    waitTask(context.devices().initDatabase());
    const QList<DeviceItem> stored =
        waitTask(context.devices().insertDevices({layoutRecord(-1, QStringLiteral("Canvas"), layoutText)}));
    // The record went in with id -1; the document is opened by the id of the record that the
    // insert returned.
    m_document = context.layoutDocuments().open(stored.first().id.get());
    m_document->setEditing(m_options.editMode);
    // Connected after setEditing, so a notice emitted during that call is not counted.
    QObject::connect(m_document.get(), &LayoutDocument::changed, this, [this] { ++documentNotices; });
    m_controller->setEditMode(m_options.editMode);

    LayoutCanvasInputs inputs;
    inputs.document = m_document;
    inputs.pageId = m_options.pageId;
    inputs.editController = m_controller;
    inputs.panZoomController = m_panZoom;
    inputs.infiniteCanvasMode = m_options.infiniteCanvasMode;
    inputs.chromeInsets = m_options.chromeInsets;
    inputs.showGrid = m_options.editMode;
    if (m_options.editMode)
        inputs.guidesSettings = CanvasGuidesSettings::fromMetadata(m_document->layout().metadata);
    inputs.zoomSettings = CanvasZoomSettings::fromMetadata(m_document->layout().metadata);
    // Outside edit mode neither callback is set, so `commits` and `updates` stay empty and the
    // canvas has no way through them to write to the document.
    if (m_options.editMode) {
        inputs.onComponentsGeometryCommitted = [this](const QList<ComponentPtr> &components) {
            QStringList ids;
            for (const ComponentPtr &component : components)
                ids << component->id;
            commits << ids;
            LayoutChange change;
            change.parts = LayoutChange::components;
            change.pageId = m_options.pageId;
            change.componentIds = ids;
            // The lambda captures by reference, so it relies on edit() running it before it
            // returns. Components are matched by id and only the four geometry values are copied;
            // everything else stays as the document has it.
            m_document->edit(change, [&](LayoutModel &model) {
                const PagePtr page = model.getPageById(m_options.pageId);
                for (const ComponentPtr &moved : components)
                    for (const ComponentPtr &mine : page->components)
                        if (mine->id == moved->id) {
                            mine->x = moved->x;
                            mine->y = moved->y;
                            mine->width = moved->width;
                            mine->height = moved->height;
                        }
            });
        };
        inputs.onComponentUpdated = [this](const ComponentPtr &component) {
            updates << component;
            LayoutChange change;
            change.parts = LayoutChange::components;
            change.pageId = m_options.pageId;
            change.componentIds << component->id;
            m_document->edit(change, [&](LayoutModel &model) {
                const PagePtr page = model.getPageById(m_options.pageId);
                // Iterates by reference because the pointer itself is replaced: the whole
                // component is exchanged here, not just its geometry.
                for (ComponentPtr &mine : page->components)
                    if (mine->id == component->id)
                        mine = component;
            });
        };
    }
    // Set in both modes. A builder from the options takes the place of the real component factory
    // and is given this host as well.
    inputs.componentBuilder = [this](const ComponentPtr &component, bool editMode, QWidget *parent) {
        return m_options.builder ? m_options.builder(*this, component, editMode, parent)
                                 : buildWithFactory(component, editMode, parent);
    };
    auto *column = new QVBoxLayout(this);
    // Without margins the canvas fills the host, so the size in the options is also the canvas's
    // size.
    column->setContentsMargins(0, 0, 0, 0);
    m_canvas = new LayoutCanvas(std::move(inputs), this);
    column->addWidget(m_canvas);
    resize(m_options.size);
}

LayoutCanvasHost::~LayoutCanvasHost()
{
    // The canvas's callbacks use this host's members. Left to the QWidget destructor, the canvas
    // would go only after those members were destroyed.
    delete m_canvas;
}

QWidget *LayoutCanvasHost::buildWithFactory(const ComponentPtr &component, bool editMode, QWidget *parent)
{
    // Collected anew for each component, so a widget built after an edit gets the commands and
    // macros the document holds by then.
    ComponentFactoryInputs inputs;
    inputs.context = &m_context;
    inputs.layout = m_document->model();
    inputs.variables = &m_document->variables();
    for (const LayoutCommand &command : m_document->layout().commands)
        inputs.commands.insert(command.id, command);
    for (const LayoutMacro &macro : m_document->layout().macros)
        inputs.macros.insert(macro.id, macro);
    inputs.runtime.executor = &m_context.commandExecutor();
    inputs.runtime.variables = &m_document->variables();
    inputs.runtime.isEditMode = editMode;
    return buildLayoutComponent(inputs, component, parent);
}

// Gives the document's own component, not a copy; null when the page or the id is not there.
ComponentPtr LayoutCanvasHost::stored(const QString &id) const
{
    const PagePtr page = m_document->layout().getPageById(m_options.pageId);
    if (page)
        for (const ComponentPtr &component : page->components)
            if (component->id == id)
                return component;
    return nullptr;
}

// Uses the pan and zoom of the moment, so the same canvas point can give another pixel after a
// pan. toPoint() rounds to the nearest pixel: 10.6 becomes 11.
QPoint LayoutCanvasHost::viewPoint(const QPointF &canvasPoint) const
{
    return m_panZoom->canvasToScreen(canvasPoint).toPoint();
}

void LayoutCanvasHost::pressView(const QPoint &point)
{
    QTest::mousePress(m_canvas, Qt::LeftButton, Qt::NoModifier, point);
}

void LayoutCanvasHost::moveView(const QPoint &point)
{
    QTest::mouseMove(m_canvas, point);
}

void LayoutCanvasHost::releaseView(const QPoint &point)
{
    QTest::mouseRelease(m_canvas, Qt::LeftButton, Qt::NoModifier, point);
}

void LayoutCanvasHost::press(const QPointF &canvasPoint)
{
    pressView(viewPoint(canvasPoint));
}

void LayoutCanvasHost::moveTo(const QPointF &canvasPoint)
{
    moveView(viewPoint(canvasPoint));
}

void LayoutCanvasHost::release(const QPointF &canvasPoint)
{
    releaseView(viewPoint(canvasPoint));
}

void LayoutCanvasHost::click(const QPointF &canvasPoint)
{
    press(canvasPoint);
    release(canvasPoint);
}

// The whole distance is covered in one move. A test that needs steps in between calls press,
// moveTo and release itself.
void LayoutCanvasHost::drag(const QPointF &from, const QPointF &to)
{
    press(from);
    moveTo(to);
    release(to);
}

// The wait ends once the canvas has a set of visible ids, even an empty one. A failed check
// returns from this method only, so the calling test runs on unless it looks for the failure.
void LayoutCanvasHost::showAndSettle()
{
    show();
    QVERIFY(QTest::qWaitForWindowExposed(this));
    QTRY_VERIFY(m_canvas->visibleComponentIds().has_value());
}

} // namespace kelzo::test
