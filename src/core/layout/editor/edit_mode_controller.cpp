/*
 * Keeps the selection as a list, which gives the order, and a set, which answers membership; both
 * hold the same ids, so an id has to enter or leave the two together. The private helpers change
 * state without a signal, and the public operations combine them and emit `changed()` once their
 * fields agree. Stale ids go in two stages: a check made at once, then a queued prune that looks
 * at the selection again.
 */
#include "core/layout/editor/edit_mode_controller.h"

#include "core/common/error_text.h"

#include <QDebug>
#include <QTimer>
#include <algorithm>

namespace kelzo::layout {

EditModeController::EditModeController(QObject *parent) : QObject(parent) {}

void EditModeController::setEditMode(bool value)
{
    if (value == m_editMode)
        return;
    // Stored before the selection is cleared, so a listener on the first `changed()` already reads
    // the new mode.
    m_editMode = value;
    if (!value)
        clearSelection();
    Q_EMIT changed();
}

void EditModeController::addId(const QString &id)
{
    // A repeated id keeps its first place: adding a, b, a leaves a, b.
    if (m_selectedSet.contains(id))
        return;
    m_selectedSet.insert(id);
    m_selectedIds.append(id);
}

void EditModeController::setIds(const QStringList &ids)
{
    // `ids` must not be `m_selectedIds` itself, since the clear would empty it before the loop
    // reads it.
    m_selectedIds.clear();
    m_selectedSet.clear();
    for (const QString &id : ids)
        addId(id);
}

void EditModeController::clearGroup()
{
    m_selectedGroupId.reset();
    m_selectedGroup.reset();
    m_singleSelectedInGroupId.reset();
}

void EditModeController::clearRadio()
{
    m_selectedRadioGroupId.reset();
    m_selectedRadioOptionIndex.reset();
}

void EditModeController::clearAll()
{
    setIds({});
    clearGroup();
    clearRadio();
}

void EditModeController::selectComponent(const QString &id)
{
    // Earlier ids stay. After a group was selected its members remain chosen, but as plain
    // components, because the group is forgotten below.
    addId(id);
    clearGroup();
    clearRadio();
    Q_EMIT changed();
}

void EditModeController::selectOnlyComponent(const QString &id)
{
    setIds({id});
    clearGroup();
    clearRadio();
    Q_EMIT changed();
}

void EditModeController::selectMultiple(const QStringList &ids)
{
    for (const QString &id : ids)
        addId(id);
    Q_EMIT changed();
}

void EditModeController::toggleSelection(const QString &id)
{
    // The two ways are not mirror images for a group of a and b: switching a off keeps the group
    // while b is left, switching a on again drops the group though both ids are selected.
    if (isSelected(id))
        deselectComponent(id);
    else
        selectComponent(id);
}

void EditModeController::deselectComponent(const QString &id)
{
    // The list is searched only when the set held the id, and removing one entry is enough because
    // ids are unique.
    if (m_selectedSet.remove(id))
        m_selectedIds.removeOne(id);
    if (hasSelectedGroup()) {
        const bool memberLeft = std::any_of(m_selectedIds.cbegin(), m_selectedIds.cend(), [this](const QString &left) {
            return m_selectedGroup->containsComponent(left);
        });
        if (!memberLeft)
            clearGroup();
    }
    Q_EMIT changed();
}

void EditModeController::selectGroup(const ButtonGroup &group)
{
    setIds(group.componentIds);
    m_selectedGroupId = group.id;
    m_selectedGroup = group;
    m_singleSelectedInGroupId.reset();
    Q_EMIT changed();
}

void EditModeController::selectSingleInGroup(const QString &memberId, const ButtonGroup &group)
{
    setIds(group.componentIds);
    m_selectedGroupId = group.id;
    m_selectedGroup = group;
    m_singleSelectedInGroupId = memberId;
    Q_EMIT changed();
}

void EditModeController::clearSingleSelectionInGroup()
{
    m_singleSelectedInGroupId.reset();
    Q_EMIT changed();
}

void EditModeController::selectRadioGroup(const QString &radioGroupId)
{
    m_selectedRadioGroupId = radioGroupId;
    // An option index has meaning only inside its own radio group, so it must not outlive a change
    // of group.
    m_selectedRadioOptionIndex.reset();
    Q_EMIT changed();
}

void EditModeController::selectSingleOptionInRadio(const QString &radioGroupId, int index)
{
    m_selectedRadioGroupId = radioGroupId;
    m_selectedRadioOptionIndex = index;
    Q_EMIT changed();
}

void EditModeController::clearSingleSelectionInRadio()
{
    m_selectedRadioOptionIndex.reset();
    Q_EMIT changed();
}

void EditModeController::clearSelectionSilently()
{
    clearAll();
}

void EditModeController::clearSelection()
{
    clearAll();
    Q_EMIT changed();
}

void EditModeController::refreshSelectedGroup(const ButtonGroup &group)
{
    // With no group selected the empty optional equals no id, so a copy is never stored without
    // its id. The selected ids stay as they are.
    if (m_selectedGroupId == group.id)
        m_selectedGroup = group;
}

bool EditModeController::isGroupMemberSelected(const QString &id) const
{
    return hasSelectedGroup() && m_selectedGroup->containsComponent(id);
}

bool EditModeController::isSingleSelectedInGroup(const QString &id) const
{
    return m_singleSelectedInGroupId && *m_singleSelectedInGroupId == id;
}

bool EditModeController::needsPruneForPage(const QSet<QString> &pageIds) const
{
    // The group's own list is checked too, because a member can be deselected while the group
    // stays selected.
    if (hasSelectedGroup())
        for (const QString &member : m_selectedGroup->componentIds)
            if (!pageIds.contains(member))
                return true;
    for (const QString &id : m_selectedIds)
        if (!pageIds.contains(id))
            return true;
    if (m_singleSelectedInGroupId && !pageIds.contains(*m_singleSelectedInGroupId))
        return true;
    return m_selectedRadioGroupId && !pageIds.contains(*m_selectedRadioGroupId);
}

void EditModeController::pruneSelectionToPageComponents(const QSet<QString> &pageIds)
{
    if (hasSelectedGroup())
        for (const QString &member : m_selectedGroup->componentIds)
            if (!pageIds.contains(member)) {
                clearSelection();
                // The clear has destroyed the copy whose ids this loop walks, so the loop must not
                // take another step.
                return;
            }
    bool pruned = false;
    // Runs backwards so that a removal shifts only places already visited: with a, b, c and only b
    // on the page, c goes at 2, b stays at 1, a goes at 0.
    for (qsizetype i = m_selectedIds.size() - 1; i >= 0; --i)
        if (!pageIds.contains(m_selectedIds.at(i))) {
            m_selectedSet.remove(m_selectedIds.takeAt(i));
            pruned = true;
        }
    if (m_singleSelectedInGroupId && !pageIds.contains(*m_singleSelectedInGroupId)) {
        m_singleSelectedInGroupId.reset();
        pruned = true;
    }
    if (m_selectedRadioGroupId && !pageIds.contains(*m_selectedRadioGroupId)) {
        clearRadio();
        pruned = true;
    }
    if (pruned)
        Q_EMIT changed();
}

void EditModeController::schedulePruneStalePageSelectionIfNeeded(const QSet<QString> &pageIds,
                                                                 std::function<bool()> stillMounted)
{
    // Only decides whether to queue. The queued run tests the then current selection against the
    // copied page ids, and emits nothing if the stale part has gone meanwhile.
    if (!needsPruneForPage(pageIds))
        return;
    // Queued with this object as context: a controller gone by then runs nothing.
    QTimer::singleShot(0, this, [this, pageIds, stillMounted = std::move(stillMounted)] {
        // Qt does not support exceptions passing through its event loop, so one thrown by the
        // callback or by a listener ends here as a warning. An empty `stillMounted` prunes
        // nothing.
        try {
            if (stillMounted && stillMounted())
                pruneSelectionToPageComponents(pageIds);
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("EditModeController: pruning the selection failed: ") + errorText(error);
        }
    });
}

} // namespace kelzo::layout
