/*
 * Puts an editing canvas and a property panel side by side over one layout, fixed to page p1. The
 * panel holds no live view of the model: each change of the edit controller or the document makes
 * a new configuration from both and hands it to the panel. Edits from the panel go to a sink over
 * the canvas's document, whose change signal then brings the panel up to date. Requests the panel
 * can't carry out itself are only recorded for the test.
 */
#include "support/ui/property_panel_host.h"

#include "core/layout/images/layout_image_store.h"
#include "platform/app_paths.h"
#include "ui/base/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QTest>
#include <QSet>
#include <QVBoxLayout>

namespace kelzo::test {

using namespace kelzo::layout;

// Extends the component edit layout, which must have a first page with components and a variables
// list, with cases for the panel.
QString propertyPanelLayoutText()
{
    Json layout = parseJson(componentEditLayoutText().toUtf8());
    // Pictures of this machine only: the canvas loads them.
    for (Json &component : layout["pages"][0]["components"])
        if (component.value("type", "") == "image") {
            component["imageSource"] = "local";
            component["imagePath"] = "/nonexistent/kelzo-panel-test.png";
        }
    // Its type has no control class of its own, and it carries an extra field, beam, next to the
    // usual box.
    layout["pages"][0]["components"].push_back(Json{{"id", "ph"}, {"type", "hologram"}, {"x", 40}, {"y", 700},
                                                    {"width", 120}, {"height", 60}, {"zIndex", 1}, {"beam", 3}});
    // The three variables differ in scope as seen from the panel's page: this one belongs to p1,
    // v_mode names no page, and v_far belongs to p2.
    layout["variables"].push_back(
        Json{{"id", "v_level"}, {"name", "Level"}, {"type", "number"}, {"value", 3}, {"pageId", "p1"}});
    layout["variables"].push_back(Json{{"id", "v_mode"}, {"name", "Mode"}, {"type", "string"}, {"value", "a"}});
    layout["variables"].push_back(
        Json{{"id", "v_far"}, {"name", "Far away"}, {"type", "boolean"}, {"value", false}, {"pageId", "p2"}});
    return toJsonText(layout);
}

// The order matters: currentConfig() reads the canvas host, the sink, the document and the image
// sources, so all of them are set before the panel is constructed from it.
PropertyPanelHost::PropertyPanelHost(const QString &layoutText, QSize size)
{
    setObjectName(QStringLiteral("propertyPanelHost"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    LayoutCanvasHost::Options options;
    // The sidebar has a fixed width, so the canvas gets what is left of the requested width.
    options.size = QSize(size.width() - PropertyPanel::kWidth, size.height());
    m_imageSources = LayoutImageSources{&m_sandbox.context().layoutImages(), m_sandbox.context().paths().dataRoot()};
    m_canvasHost = new LayoutCanvasHost(m_sandbox.context(), layoutText, options);
    m_canvasHost->setParent(this);
    row->addWidget(m_canvasHost, 1);
    m_sink = std::make_unique<DocumentEditSink>(m_canvasHost->document(), QStringLiteral("p1"));
    m_document = m_sandbox.context().layoutDocuments().open(m_canvasHost->document().deviceId());

    m_sidebar = new QFrame(this);
    m_sidebar->setObjectName(QStringLiteral("propertiesSidebar"));
    m_sidebar->setFixedWidth(PropertyPanel::kWidth);
    auto *column = new QVBoxLayout(m_sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    m_panel = new PropertyPanel(currentConfig(), m_sidebar);
    column->addWidget(m_panel);
    row->addWidget(m_sidebar);

    connect(m_panel, &PropertyPanel::deleteComponentRequested, this,
            [this](const QString &id) { deleteComponentRequests << id; });
    connect(m_panel, &PropertyPanel::deleteGroupRequested, this,
            [this](const QString &id) { deleteGroupRequests << id; });
    connect(m_panel, &PropertyPanel::createCommandRequested, this, [this] { ++createCommandRequests; });
    connect(&controller(), &EditModeController::changed, this, [this] { refresh(); });
    // The geometry revision rises only when the document changed and the canvas has recorded a
    // commit since the last look. Going from 2 commits to 3 raises it by one; a text edit that
    // leaves 3 does not. It is raised before refresh() so that the new configuration already
    // carries it.
    connect(&document(), &LayoutDocument::changed, this, [this] {
        if (m_canvasHost->commits.size() != m_commitsSeen) {
            m_commitsSeen = m_canvasHost->commits.size();
            ++geometryRevision;
        }
        refresh();
    });
    resize(size);
}

// The panel goes first because its configuration points at the canvas host's edit controller and
// at the sink. Both widgets are deleted here, while the members they use still exist, rather than
// later as children of this widget.
PropertyPanelHost::~PropertyPanelHost()
{
    delete m_panel;
    delete m_canvasHost;
}

// Builds the whole configuration from the current model and selection, with nothing carried over
// from the last one.
PropertyPanelConfig PropertyPanelHost::currentConfig() const
{
    PropertyPanelConfig config;
    const LayoutModel &model = m_canvasHost->document().layout();
    const PagePtr page = model.getPageById(QStringLiteral("p1"));
    const EditModeController &edit = m_canvasHost->controller();
    config.pageComponents = page ? page->components : QList<ComponentPtr>();
    QSet<QString> onPage;
    for (const ComponentPtr &c : std::as_const(config.pageComponents))
        onPage << c->id;
    // Finds components of p1 only; an id that was deleted or sits on another page gives null.
    const auto find = [&](const QString &id) -> ComponentPtr {
        for (const ComponentPtr &c : std::as_const(config.pageComponents))
            if (c->id == id)
                return c;
        return nullptr;
    };
    // Keeps the controller's selection order and drops ids not on the page, so selecting a, a
    // deleted id and b counts as 2.
    for (const QString &id : edit.selectedComponentIds())
        if (ComponentPtr c = find(id))
            config.selectedComponents << c;
    config.selectionCount = int(config.selectedComponents.size());
    // A group counts as selected only when all its members are on this page. With b1 here and b2
    // on p2 it is left out, and the selection is treated as ungrouped below.
    if (edit.selectedGroupId())
        for (const ButtonGroup &group : model.buttonGroups)
            if (group.id == *edit.selectedGroupId()
                && std::all_of(group.componentIds.begin(), group.componentIds.end(),
                               [&](const QString &id) { return onPage.contains(id); }))
                config.selectedGroup = group;
    // With a group selected, a single component is given only if one member was picked inside it;
    // otherwise the field stays empty and the group alone stands for the selection.
    if (config.selectedGroup) {
        if (edit.singleSelectedInGroupId())
            config.selectedComponent = find(*edit.singleSelectedInGroupId());
    } else if (!edit.selectedComponentIds().isEmpty()) {
        config.selectedComponent = find(edit.selectedComponentIds().first());
    }
    config.commands = model.commands;
    config.macros = model.macros;
    config.variables = model.variables;
    config.document = m_document;
    config.deviceId = m_canvasHost->document().deviceId();
    config.pageId = QStringLiteral("p1");
    config.editController = &m_canvasHost->controller();
    config.edits = m_sink.get();
    config.geometryRevision = geometryRevision;
    config.imageSources = m_imageSources;
    config.imageProbeTimeout = imageProbeTimeout;
    return config;
}

void PropertyPanelHost::refresh() { m_panel->reconfigure(currentConfig()); }

// The host is shown first because a child widget becomes visible only with its window.
void PropertyPanelHost::showAndSettle()
{
    show();
    m_canvasHost->showAndSettle();
    activate();
}

void PropertyPanelHost::activate()
{
    // Typing and focus need the window active.
    activateWindow();
    QApplication::setActiveWindow(this);
    // On failure this marks the test as failed but returns only from this function, so the calling
    // test goes on.
    QVERIFY(QTest::qWaitForWindowActive(this));
}

} // namespace kelzo::test
