/*
 * Copies selected components and groups into JSON snapshots and builds new objects from them on
 * paste. For a copy, the controller's selection is narrowed to ids on the page, and those ids are
 * then captured. A paste builds the components first, because the map from old to new ids gathered
 * there is what the groups are rewired with. The payload is only read, so it can be pasted
 * repeatedly, and the results are returned without being added to a layout.
 */
#include "core/layout/editor/layout_clipboard_payload.h"

#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_ids.h"
#include "core/layout/model/layout_model.h"

#include <QHash>
#include <algorithm>
#include <QSet>
#include <stdexcept>

namespace kelzo::layout {

namespace {

// Expects no null component on the page.
QSet<QString> pageIds(const OperationPage &page)
{
    QSet<QString> ids;
    for (const ComponentPtr &component : page.components)
        ids.insert(component->id);
    return ids;
}

QStringList onPage(const QStringList &ids, const QSet<QString> &page)
{
    QStringList kept;
    for (const QString &id : ids)
        if (page.contains(id))
            kept << id;
    return kept;
}

// Leaves the entry alone when the key is missing or holds no number.
void shift(Json &entry, const char *key, double by)
{
    if (entry.is_object() && entry.contains(key) && entry[key].is_number())
        entry[key] = entry[key].get<double>() + by;
}

std::optional<OriginalLayouts> remapOriginalLayouts(const std::optional<OriginalLayouts> &layouts,
                                                    const QHash<QString, QString> &newIds, QPointF offset)
{
    // An empty object comes back as it is, whereas one whose entries all drop out below becomes
    // none.
    if (!layouts || !layouts->is_object() || layouts->empty())
        return layouts;
    Json mapped = Json::object();
    for (auto it = layouts->begin(); it != layouts->end(); ++it) {
        const auto newId = newIds.constFind(QString::fromStdString(it.key()));
        if (newId == newIds.constEnd())
            continue;
        Json entry = it.value();
        shift(entry, "x", offset.x());
        shift(entry, "y", offset.y());
        // Each old id has a new id of its own: appended without a search.
        mapped.get_ref<Json::object_t &>().emplace_back(newId->toStdString(), std::move(entry));
    }
    if (mapped.empty())
        return std::nullopt;
    return mapped;
}

// Keeps the order and drops ids that were not pasted.
QStringList mapIds(const QStringList &ids, const QHash<QString, QString> &newIds)
{
    QStringList mapped;
    for (const QString &id : ids) {
        const auto newId = newIds.constFind(id);
        if (newId != newIds.constEnd())
            mapped << *newId;
    }
    return mapped;
}

} // namespace

QStringList componentIdsForCopy(const EditModeController &controller, const OperationPage &page)
{
    const QSet<QString> ids = pageIds(page);
    // The narrowest selection wins: a single member picked inside a group is copied alone, even
    // with its group selected. If that member or the radio group is not on this page, the result
    // is empty and no other selection is tried.
    if (const auto &member = controller.singleSelectedInGroupId())
        return ids.contains(*member) ? QStringList{*member} : QStringList{};
    if (const auto &radio = controller.selectedRadioGroupId())
        return ids.contains(*radio) ? QStringList{*radio} : QStringList{};
    // Unlike the cases above, a group with no member on the page falls through to the plain
    // selection.
    if (controller.selectedGroupId() && controller.selectedGroup()) {
        const QStringList members = onPage(controller.selectedGroup()->componentIds, ids);
        if (!members.isEmpty())
            return members;
    }
    return onPage(controller.selectedComponentIds(), ids);
}

LayoutClipboardPayload captureLayoutSelection(const QStringList &componentIds, const LayoutModel &layout,
                                              const OperationPage &page)
{
    // `componentIdsForCopy` can return an empty list, so its result must be checked before it is
    // passed here.
    if (componentIds.isEmpty())
        throw std::invalid_argument("componentIds: cannot be empty");
    QHash<QString, ComponentPtr> byId;
    for (const ComponentPtr &component : page.components)
        byId.insert(component->id, component);
    LayoutClipboardPayload payload;
    // Snapshots follow the order of `componentIds`, not that of the page; ids not found on the
    // page are skipped.
    for (const QString &id : componentIds)
        if (const ComponentPtr component = byId.value(id))
            payload.components.append(component->toJson());
    const QSet<QString> chosen(componentIds.begin(), componentIds.end());
    for (const ButtonGroup &group : layout.buttonGroups) {
        // A group is taken only when all its members are chosen: with members a and b and only a
        // chosen, a is copied without the group. The empty check is needed because `all_of` is
        // true for an empty list.
        const bool inside = !group.componentIds.isEmpty()
                            && std::all_of(group.componentIds.begin(), group.componentIds.end(),
                                           [&](const QString &id) { return chosen.contains(id); });
        if (inside)
            payload.groups.append(group.toJson());
    }
    return payload;
}

LayoutPasteResult pasteLayoutClipboard(const LayoutClipboardPayload &payload, QPointF offset, LayoutIds &ids)
{
    LayoutPasteResult result;
    // Groups are not pasted without components, as their members would have no new ids.
    if (payload.components.isEmpty())
        return result;
    QHash<QString, QString> newIds;
    for (const Json &snapshot : payload.components) {
        const QString newId = generateId(ids);
        // Keyed by the snapshot's old id, since the groups below still name their members by it.
        newIds.insert(jsonText(snapshot, "id"), newId);
        // Built from the snapshot itself, then given its new id: the same
        // component as from a copy carrying the new id, without the copy.
        ComponentPtr component = createComponentFromJson(snapshot);
        component->id = newId;
        component->x += offset.x();
        component->y += offset.y();
        resetComponentVariableBindings(*component);
        result.components.append(std::move(component));
    }
    for (const Json &snapshot : payload.groups) {
        ButtonGroup group = ButtonGroup::fromJson(snapshot);
        // Members are mapped before the group gets its own id, so a group left without members is
        // dropped without using one up.
        group.componentIds = mapIds(group.componentIds, newIds);
        if (group.componentIds.isEmpty())
            continue;
        group.id = generateId(ids);
        // Takes the same offset as the components, so the remembered positions move with them: x =
        // 100 with an offset of 20 becomes 120.
        group.originalLayouts = remapOriginalLayouts(group.originalLayouts, newIds, offset);
        group.customLabelIds = mapIds(group.customLabelIds, newIds);
        // Keeps the pasted group from sharing the source group's variable.
        group.sharedVariableId.reset();
        result.groups.append(std::move(group));
    }
    return result;
}

} // namespace kelzo::layout
