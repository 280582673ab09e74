/*
 * Builds blank pages, copies a layout for editing and brings the edited copy's results back into
 * the live one. The copy keeps the ids of the original, and both merging functions match entries
 * by id. applyConfigurePagesResult first records the live pages' looks, then changes pages, groups
 * and variables in that order, and finally compares against the record. Commands, folders and
 * macros are not touched there; mergeDraftLibraryIntoLive takes those over separately.
 */
#include "core/layout/document/page_configuration.h"

#include "core/layout/model/layout_json.h"

#include <QSet>
#include <algorithm>

namespace kelzo::layout {

PagePtr createBlankOperationPage(const LayoutModel &layout, const std::optional<QString> &name)
{
    // A missing name and one of spaces both become empty here and get the numbered name: with
    // three pages in the layout, "Page 4".
    const QString trimmed = name ? name->trimmed() : QString();
    const QString pageName =
        trimmed.isEmpty() ? QStringLiteral("Page %1").arg(layout.pages.size() + 1) : trimmed;
    auto page = std::make_shared<OperationPage>(layout.ids().next(), pageName);
    page->canvasWidth = layout.canvasWidth;
    page->canvasHeight = layout.canvasHeight;
    return page;
}

PagePtr insertBlankPage(LayoutModel &layout, qsizetype index, const std::optional<QString> &name)
{
    PagePtr page = createBlankOperationPage(layout, name);
    // With three pages, index -1 becomes 0 and index 9 becomes 3, which appends.
    layout.insertPage(std::clamp<qsizetype>(index, 0, layout.pages.size()), page);
    return page;
}

void mergeDraftLibraryIntoLive(LayoutModel &live, const LayoutModel &draft)
{
    // The set grows with each append, so an id that occurs twice in the draft is added once.
    // Folders and macros below work the same way.
    QSet<QString> commandIds;
    for (const LayoutCommand &command : std::as_const(live.commands))
        commandIds.insert(command.id);
    for (const LayoutCommand &command : draft.commands)
        if (!commandIds.contains(command.id)) {
            commandIds.insert(command.id);
            live.commands.append(command);
        }
    QSet<QString> folderIds;
    for (const CommandFolder &folder : std::as_const(live.commandFolders))
        folderIds.insert(folder.id);
    for (const CommandFolder &folder : draft.commandFolders)
        if (!folderIds.contains(folder.id)) {
            folderIds.insert(folder.id);
            live.commandFolders.append(folder);
        }
    for (const QString &entry : draft.commandOrder)
        if (!live.commandOrder.contains(entry))
            live.commandOrder.append(entry);
    QSet<QString> macroIds;
    for (const LayoutMacro &macro : std::as_const(live.macros))
        macroIds.insert(macro.id);
    for (const LayoutMacro &macro : draft.macros)
        if (!macroIds.contains(macro.id)) {
            macroIds.insert(macro.id);
            live.macros.append(macro);
        }
}

std::shared_ptr<LayoutModel> cloneLayoutForPageEditing(const LayoutModel &layout)
{
    return std::make_shared<LayoutModel>(LayoutModel::fromJson(layout.toJson(), layout.idSource()));
}

namespace {

// A copy of the fields compared at the end of applyConfigurePagesResult. Live pages are changed in
// place, so holding their pointers would show the new values on both sides.
struct PageLook
{
    QString name;
    std::optional<qint64> navIcon;
    std::optional<qint64> navColor;
    bool navVisible = true;
};

int distinctGroupCount(const LayoutModel &layout)
{
    // Counts ids rather than entries, so several entries sharing an id count as one group.
    QSet<QString> ids;
    for (const ButtonGroup &group : layout.buttonGroups)
        ids.insert(group.id);
    return int(ids.size());
}

} // namespace

bool applyConfigurePagesResult(LayoutModel &live, const ConfigurePagesDialogResult &result)
{
    const QStringList &ordered = result.orderedPageIds;
    // The old order, looks and group count have to be taken before anything in `live` changes.
    QStringList oldIds;
    QHash<QString, PageLook> oldLooks;
    for (const PagePtr &page : std::as_const(live.pages)) {
        oldIds << page->id;
        oldLooks.insert(page->id, {page->name, page->navIcon, page->navColor, page->navVisible});
    }
    const int oldGroupCount = distinctGroupCount(live);

    // Stands in for a missing draft. It is declared outside the expression because `draft` is a
    // reference and may refer to it until the function ends.
    const LayoutModel none;
    const LayoutModel &draft = result.draftLayout ? *result.draftLayout : none;
    QHash<QString, PagePtr> draftPages;
    for (const PagePtr &page : draft.pages)
        draftPages.insert(page->id, page);
    QHash<QString, PagePtr> livePages;
    for (const PagePtr &page : std::as_const(live.pages))
        livePages.insert(page->id, page);

    for (const QString &id : ordered) {
        const QString name = result.namesById.value(id).trimmed();
        const PagePtr draftPage = draftPages.value(id);
        // A page present on both sides keeps its live object and components; only name, icon,
        // colour and visibility come from the result.
        if (const PagePtr livePage = livePages.value(id)) {
            if (!name.isEmpty())
                livePage->name = name;
            if (draftPage) {
                livePage->navIcon = draftPage->navIcon;
                livePage->navColor = draftPage->navColor;
                livePage->navVisible = draftPage->navVisible;
            }
        } else if (draftPage && !name.isEmpty()) {
            // A page found only in the draft is named in place, and the same object then joins the
            // live layout.
            draftPage->name = name;
        }
    }

    // The list is rebuilt from the ordered ids, so a page not listed drops out and an id known to
    // neither side is skipped.
    QList<PagePtr> pages;
    for (const QString &id : ordered) {
        if (const PagePtr page = livePages.value(id))
            pages << page;
        else if (const PagePtr page = draftPages.value(id))
            pages << page;
    }
    live.pages = pages;
    live.buttonGroups = draft.buttonGroups;
    // Pages and groups were both replaced, so the index built from the old ones is dropped.
    live.invalidateComponentGroupIndex();

    // Collected after live.pages was replaced, so that removed pages no longer count and added
    // ones do.
    QSet<QString> pageIds;
    QSet<QString> componentIds;
    for (const PagePtr &page : std::as_const(live.pages)) {
        pageIds.insert(page->id);
        for (const ComponentPtr &component : std::as_const(page->components))
            componentIds.insert(component->id);
    }
    QList<std::shared_ptr<LayoutVariable>> kept;
    for (const auto &variable : std::as_const(live.variables)) {
        // A variable bound to neither a page nor a component is no orphan and stays.
        const bool orphan = (variable->pageId && !pageIds.contains(*variable->pageId))
                            || (variable->componentId && !componentIds.contains(*variable->componentId));
        if (orphan)
            variable->dispose();
        else
            kept << variable;
    }
    live.variables = kept;
    QSet<QString> variableIds;
    for (const auto &variable : std::as_const(live.variables))
        variableIds.insert(variable->id);
    for (const auto &variable : draft.variables)
        if (!variableIds.contains(variable->id)) {
            variableIds.insert(variable->id);
            live.variables << variable;
        }
    // Runs ahead of the comparison, so the epoch is bumped even when the answer is false.
    live.bumpModificationEpoch();

    // Equal sizes are also what lets the loop below read oldIds at the same positions as
    // `ordered`.
    if (oldIds.size() != ordered.size() || oldGroupCount != distinctGroupCount(live))
        return true;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const QString &id = ordered.at(i);
        // Compared position by position: turning A, B into B, A is found at the first entry.
        if (oldIds.at(i) != id)
            return true;
        const PageLook old = oldLooks.value(id);
        if (old.name != result.namesById.value(id).trimmed())
            return true;
        if (const PagePtr draftPage = draftPages.value(id))
            if (old.navIcon != draftPage->navIcon || old.navColor != draftPage->navColor
                || old.navVisible != draftPage->navVisible)
                return true;
    }
    return false;
}

int remapCurrentPageIndex(const QString &pageId, int index, const QStringList &orderedIds)
{
    // If the shown page was at index 4, was removed and three ids remain, the answer is 2.
    const qsizetype at = orderedIds.indexOf(pageId);
    if (at >= 0)
        return int(at);
    // With no ids the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (orderedIds.isEmpty())
        return 0;
    return std::clamp(index, 0, int(orderedIds.size()) - 1);
}

QString pageDeleteConfirmBody(const QString &pageName, int componentCount)
{
    QString text = QStringLiteral("Delete \"%1\"").arg(pageName);
    if (componentCount < 1)
        return text + QStringLiteral("? This cannot be undone.");
    // The arguments apply to this literal alone, so a page name containing "%1" is not filled with
    // the count. One component gives "1 control", two give "2 controls".
    return text
           + QStringLiteral("? This page has %1 control%2. This cannot be undone.")
                 .arg(componentCount)
                 .arg(componentCount == 1 ? QString() : QStringLiteral("s"));
}

} // namespace kelzo::layout
