/*
 * Turns what the palette, the canvas and the property panel report into edits of the open
 * document. The entries look up the page first and change nothing without it; inside the edit they
 * alter the model and fill a LayoutChange with the parts and ids touched, including variables and
 * commands that came along. The document's notice then tells the editor what to redraw. A floating
 * message, replaced by each newer one, reports placements and kit changes and can start the zoom
 * that fits the page's content.
 */
#include "ui/layout/page/layout_page_component_updates.h"

#include "core/app/app_context.h"
#include "core/layout/commands/command_library_edits.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_editor_chrome.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_provisioning.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/layout_editor_zoom.h"
#include "ui/layout/kits/layout_kit_catalog_page.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

// The first place with this id, or -1. Places are positions in the page's own list, so they hold
// only until that list is reordered or shortened.
qsizetype indexOnPage(const OperationPage &page, const QString &id)
{
    for (qsizetype i = 0; i < page.components.size(); ++i)
        if (page.components.at(i)->id == id)
            return i;
    return -1;
}

bool hasGroup(const LayoutModel &layout, const QString &id)
{
    return std::any_of(layout.buttonGroups.begin(), layout.buttonGroups.end(),
                       [&](const ButtonGroup &group) { return group.id == id; });
}

// Replaces or appends the commands and adds their ids to the change. Without commands the parts
// stay as they are, so the notice claims no command edit.
void putCommands(LayoutModel &layout, const QList<LayoutCommand> &commands, LayoutChange &change)
{
    for (const LayoutCommand &command : commands) {
        upsertLayoutCommand(layout, command);
        change.commandIds << command.id;
    }
    if (!commands.isEmpty())
        change.parts |= LayoutChange::commands;
}

// The new components' variables, told with the change when there are any.
void provideVariables(LayoutModel &layout, const QString &pageId, const QList<ComponentPtr> &components,
                      LayoutChange &change)
{
    // New variables are told apart by position: whatever stands past the former end counts as new,
    // which relies on ensureVariablesForComponent adding at the end. A list that grows from 5 to 7
    // reports the entries at 5 and 6.
    const qsizetype before = layout.variables.size();
    for (const ComponentPtr &component : components)
        ensureVariablesForComponent(*component, pageId, layout);
    if (layout.variables.size() == before)
        return;
    change.parts |= LayoutChange::variables;
    for (qsizetype i = before; i < layout.variables.size(); ++i)
        change.variableIds << layout.variables.at(i)->id;
}

} // namespace

LayoutPageComponentUpdates::LayoutPageComponentUpdates(LayoutPageEditor &editor) : m_editor(editor) {}

LayoutPageComponentUpdates::~LayoutPageComponentUpdates()
{
    // The frame is a child of the editor; if it was already deleted there, the guarded pointer is
    // null and nothing happens here.
    delete m_message;
}

// Works in two passes: the components all get their place on the page before the document is
// touched, so one null or unknown component refuses the whole list and leaves the layout as it
// was. Document and page are passed in, so it needs no editor.
bool LayoutPageComponentUpdates::storeComponents(LayoutDocument &document, const QString &pageId,
                                                 const QList<ComponentPtr> &components,
                                                 const QList<LayoutCommand> &commands)
{
    const PagePtr page = document.layout().getPageById(pageId);
    if (!page || components.isEmpty())
        return false;
    QList<qsizetype> places;
    for (const ComponentPtr &component : components) {
        const qsizetype slot = component ? indexOnPage(*page, component->id) : -1;
        if (slot < 0)
            return false;
        places << slot;
    }
    try {
        document.edit([&](LayoutModel &layout) {
            LayoutChange change;
            change.parts = LayoutChange::components;
            change.pageId = pageId;
            for (qsizetype i = 0; i < components.size(); ++i) {
                // Entries are swapped, none added or removed, so the places found before the edit
                // still fit.
                page->components[places.at(i)] = components.at(i);
                change.componentIds << components.at(i)->id;
            }
            provideVariables(layout, pageId, components, change);
            putCommands(layout, commands, change);
            return change;
        });
    } catch (const LayoutUnreadableError &) {
        // The caller learns of an unreadable layout in the same way as of a missing component.
        return false;
    }
    return true;
}

bool LayoutPageComponentUpdates::componentUpdated(ComponentPtr component)
{
    return componentUpdatedWithCommands(std::move(component), {});
}

bool LayoutPageComponentUpdates::componentsUpdated(QList<ComponentPtr> components)
{
    return storeComponents(m_editor.document(), m_editor.inputs().pageId, components);
}

bool LayoutPageComponentUpdates::componentUpdatedWithCommands(ComponentPtr component, QList<LayoutCommand> commands)
{
    return component && storeComponents(m_editor.document(), m_editor.inputs().pageId, {component}, commands);
}

bool LayoutPageComponentUpdates::groupUpdated(ButtonGroup group)
{
    return storeGroup(std::move(group), {});
}

bool LayoutPageComponentUpdates::groupUpdatedWithCommands(ButtonGroup group, QList<LayoutCommand> commands)
{
    return storeGroup(std::move(group), commands);
}

// Refuses when the page or the group is gone; that check is what lets the edit dereference
// getGroupById without a test.
bool LayoutPageComponentUpdates::storeGroup(ButtonGroup group, const QList<LayoutCommand> &commands)
{
    LayoutDocument &document = m_editor.document();
    if (!m_editor.shownPage() || !hasGroup(document.layout(), group.id))
        return false;
    try {
        document.edit([&](LayoutModel &layout) {
            LayoutChange change;
            change.parts = LayoutChange::groups;
            *layout.getGroupById(group.id) = group;
            putCommands(layout, commands, change);
            return change;
        });
    } catch (const LayoutUnreadableError &) {
        return false;
    }
    // The selection follows the new copy of its group.
    EditModeController &controller = m_editor.controller();
    if (controller.selectedGroupId() == group.id) {
        // With one member picked inside the group, that member stays picked and only the group
        // copy behind it is renewed; otherwise the group is selected again as a whole.
        if (const std::optional<QString> member = controller.singleSelectedInGroupId())
            controller.selectSingleInGroup(*member, group);
        else
            controller.selectGroup(group);
    }
    return true;
}

// Appends the component at the end of the page's list. The recent id is set, or cleared for
// anything but an image, before the edit, so that the change notice already finds it in place.
void LayoutPageComponentUpdates::componentAdded(const ComponentPtr &component)
{
    const PagePtr page = m_editor.shownPage();
    if (!page || !component)
        return;
    const QString pageId = page->id;
    m_editor.setRecentComponentId(dynamic_cast<const ImageComponent *>(component.get())
                                      ? std::optional<QString>(component->id)
                                      : std::nullopt);
    m_editor.document().edit([&](LayoutModel &layout) {
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = pageId;
        change.componentIds << component->id;
        page->components.append(component);
        provideVariables(layout, pageId, {component}, change);
        return change;
    });
    // The editor's handler for a change of components alone skips the panel unless it shows one of
    // them, so panel and toolbar are renewed here in either case.
    m_editor.refresh();
}

void LayoutPageComponentUpdates::multipleComponentsAdded(const QList<ComponentPtr> &components,
                                                         const std::optional<ButtonGroup> &group,
                                                         const std::optional<LayoutCommand> &command,
                                                         const std::optional<QString> &placementLabel)
{
    const PagePtr page = m_editor.shownPage();
    if (!page || components.isEmpty())
        return;
    const QString pageId = page->id;
    // Shifted before they are stored, so that the edit and the fit estimate further down both use
    // the final positions.
    LayoutEditorChrome::offsetComponentsToOrigin(components);
    m_editor.setRecentComponentId(std::nullopt);
    m_editor.document().edit([&](LayoutModel &layout) {
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = pageId;
        for (const ComponentPtr &component : components) {
            page->components.append(component);
            change.componentIds << component->id;
        }
        provideVariables(layout, pageId, components, change);
        if (command)
            putCommands(layout, {*command}, change);
        if (group) {
            layout.addGroup(*group);
            change.parts |= LayoutChange::groups;
        }
        return change;
    });
    m_editor.refresh();
    // The caller's label wins; without one the group's name stands in, and with neither the
    // message gets no label.
    std::optional<QString> label = placementLabel;
    if (!label && group)
        label = group->name;
    const double windowWidth = m_editor.window() ? m_editor.window()->width() : m_editor.width();
    showPlacementMessage(LayoutEditorChrome::placementSnackMessage(components, label),
                         LayoutEditorChrome::placementLikelyNeedsFit(components, windowWidth));
}

// Copies only position and size into the stored components, so their other properties stay as the
// page has them. Ids the page no longer has are left out of the change.
void LayoutPageComponentUpdates::componentsGeometryCommitted(const QList<ComponentPtr> &components)
{
    const PagePtr page = m_editor.shownPage();
    if (!page || components.isEmpty())
        return;
    const QString pageId = page->id;
    // Must come before the edit: the editor takes this mark off at the next document notice and
    // then raises the geometry revision if the panel shows a moved component.
    m_editor.expectGeometryCommit();
    m_editor.document().edit([&](LayoutModel &) {
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = pageId;
        for (const ComponentPtr &moved : components) {
            const qsizetype slot = indexOnPage(*page, moved->id);
            if (slot < 0)
                continue;
            UIComponent &stored = *page->components.at(slot);
            stored.x = moved->x;
            stored.y = moved->y;
            stored.width = moved->width;
            stored.height = moved->height;
            change.componentIds << moved->id;
        }
        return change;
    });
}

// The size goes to the page and to the layout's own fields alike. Reporting the pages part makes
// the editor hand the canvas new inputs.
void LayoutPageComponentUpdates::canvasSizeChanged(double width, double height)
{
    const PagePtr page = m_editor.shownPage();
    if (!page)
        return;
    const QString pageId = page->id;
    m_editor.document().edit([&](LayoutModel &layout) {
        page->canvasWidth = width;
        page->canvasHeight = height;
        layout.canvasWidth = width;
        layout.canvasHeight = height;
        LayoutChange change;
        change.parts = LayoutChange::pages;
        change.pageId = pageId;
        return change;
    });
}

QCoro::Task<> LayoutPageComponentUpdates::openLayoutKitCatalog()
{
    // Taken before the wait, because this object belongs to the editor and may be destroyed with
    // it while the catalog is open; after the wait everything is reached through this pointer.
    const QPointer<LayoutPageEditor> editor(&m_editor);
    if (!m_editor.isVisible() || !m_editor.shownPage() || !m_editor.inputs().context)
        co_return;
    const LayoutPageEditor::Inputs &inputs = m_editor.inputs();
    // The catalog edits the open layout itself; its notices bring the page's
    // variables, commands and timer macros along.
    std::shared_ptr<LayoutDocument> document = inputs.document;
    QString address = inputs.deviceIp;
    std::optional<QString> pageId = inputs.pageId;
    std::optional<QString> seedPageId;
    const std::optional<LayoutKitSelectionSyncResult> result =
        co_await LayoutKitCatalogPage::open(&m_editor, inputs.context->paths(), std::move(document), std::move(address),
                                            std::move(pageId), std::move(seedPageId));
    // An empty result ends here, without a refresh or a message.
    if (!editor || !result)
        co_return;
    editor->setRecentComponentId(std::nullopt);
    editor->refresh();
    editor->updates().showPlacementMessage(kitSummaryMessage(*result),
                                           result->placedOnPage && result->placedComponents > 0);
}

// Lists only the counts above zero. With the folder name Lamp, 4 components placed on the page and
// 2 commands added it reads Kit "Lamp" imported (4 placed, +2 cmds); with no placement and nothing
// to count, Kit "Lamp" updated (selection unchanged).
QString LayoutPageComponentUpdates::kitSummaryMessage(const LayoutKitSelectionSyncResult &result)
{
    QStringList parts;
    if (result.placedOnPage && result.placedComponents > 0)
        parts << QString::number(result.placedComponents) + QStringLiteral(" placed");
    if (result.addedCommands > 0)
        parts << QStringLiteral("+") + QString::number(result.addedCommands) + QStringLiteral(" cmds");
    if (result.removedCommands > 0)
        parts << QStringLiteral("\u2212") + QString::number(result.removedCommands) + QStringLiteral(" removed");
    if (result.forksKept > 0)
        parts << QString::number(result.forksKept) + QStringLiteral(" forks kept");
    const QString summary = parts.isEmpty() ? QStringLiteral("selection unchanged") : parts.join(QStringLiteral(", "));
    return QStringLiteral("Kit \"") + result.folderName + QStringLiteral("\" ")
           + (result.placedOnPage ? QStringLiteral("imported") : QStringLiteral("updated")) + QStringLiteral(" (")
           + summary + QStringLiteral(")");
}

void LayoutPageComponentUpdates::showPlacementMessage(const QString &message, bool showFit)
{
    // The old frame takes its timer along, so a timeout left from it cannot hide the new one.
    delete m_message;
    auto *bar = new QFrame(&m_editor);
    bar->setObjectName(QStringLiteral("placementMessage"));
    setCard(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 8, 8);
    auto *text = new QLabel(message, bar);
    text->setObjectName(QStringLiteral("placementMessageText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (showFit) {
        auto *fit = new QPushButton(QStringLiteral("Fit"), bar);
        fit->setObjectName(QStringLiteral("placementFitButton"));
        setButtonKind(fit, ButtonKind::link);
        const QPointer<LayoutPageEditor> editor(&m_editor);
        QObject::connect(fit, &QPushButton::clicked, bar, [editor, bar] {
            if (editor)
                editor->updates().fitCanvasToContent();
            bar->hide();
        });
        row->addWidget(fit);
    }
    // Between 240 and 560 wide, with 20 free on each side where that fits: an editor 400 wide
    // gives 360, one of 1000 gives 560 placed at 220. The width is fixed before adjustSize so that
    // wrapped text has its height when the frame is placed above the bottom bar.
    const int width = std::min(560, std::max(240, m_editor.width() - 40));
    bar->setFixedWidth(width);
    bar->adjustSize();
    bar->move((m_editor.width() - width) / 2,
              std::max(0, m_editor.height() - int(LayoutEditorChrome::kBottomBarHeight) - bar->height() - 12));
    bar->show();
    bar->raise();
    m_message = bar;
    // At the timeout the frame is only hidden; it stays until the next message or the destructor
    // deletes it.
    auto *timer = new QTimer(bar);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, bar, &QWidget::hide);
    timer->start(kPlacementMessageMs);
}

QFrame *LayoutPageComponentUpdates::placementMessage() const
{
    return m_message;
}

// Measured from the origin and not from the leftmost component, so the space before the first one
// counts. A single component at (200, 40) of 80 × 30 reaches 280 and 70 and gives 330 × 120; an
// empty list gives 100 × 100.
QSizeF LayoutPageComponentUpdates::fitContentSize(const QList<ComponentPtr> &components)
{
    double right = 0;
    double bottom = 0;
    for (const ComponentPtr &component : components) {
        right = std::max(right, component->x + component->width);
        bottom = std::max(bottom, component->y + component->height);
    }
    return QSizeF(std::max(100.0, right + 50), std::max(100.0, bottom + 50));
}

void LayoutPageComponentUpdates::fitCanvasToContent()
{
    const PagePtr page = m_editor.shownPage();
    if (!page || !m_editor.isVisible())
        return;
    const QMarginsF insets = m_editor.chromeInsets();
    // The insets can exceed a small editor; the floor of 1 keeps the view size positive for the
    // zoom.
    const double viewWidth = std::max(1.0, m_editor.width() - insets.left() - insets.right());
    const double viewHeight = std::max(1.0, m_editor.height() - insets.top() - insets.bottom());
    PanZoomController &panZoom = m_editor.panZoom();
    // An empty page has nothing to fit, so it goes back to a start view: reset, default alignment,
    // then the zoom from the layout's settings.
    if (page->components.isEmpty()) {
        panZoom.reset();
        LayoutEditorChrome::alignDefaultEditViewport(panZoom);
        m_editor.applyDefaultZoom();
        return;
    }
    const QSizeF content = fitContentSize(page->components);
    panZoom.zoomToFit(content.width(), content.height(), viewWidth, viewHeight);
}

} // namespace kelzo::layout
