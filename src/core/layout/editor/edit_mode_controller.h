#pragma once

// What one layout page's editor has selected, and whether the page is being
// edited: the selected component ids in the order they were chosen, a whole
// button group with an optional member chosen inside it, and a radio group
// with an optional option. The canvas, the property panel and the editing
// operations read it and change it only through the operations below; every
// operation that changes it tells `changed()` at once (leaving edit mode
// tells twice: once for the cleared selection, once for the mode).
//
// The selected group is kept as its id and a copy. The document may replace
// its model (an outside write, a discard), so no pointer into it is held; the
// host hands the current group back with `refreshSelectedGroup`.
#include "core/layout/model/button_group.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelzo::layout {

class EditModeController : public QObject
{
    Q_OBJECT
public:
    explicit EditModeController(QObject *parent = nullptr);

    bool isEditMode() const { return m_editMode; }
    const std::optional<QString> &selectedGroupId() const { return m_selectedGroupId; }
    const std::optional<QString> &singleSelectedInGroupId() const { return m_singleSelectedInGroupId; }
    const std::optional<ButtonGroup> &selectedGroup() const { return m_selectedGroup; }
    const std::optional<QString> &selectedRadioGroupId() const { return m_selectedRadioGroupId; }
    std::optional<int> selectedRadioOptionIndex() const { return m_selectedRadioOptionIndex; }

    // Leaving edit mode always empties the selection.
    void setEditMode(bool value);

    void selectComponent(const QString &id);
    void selectOnlyComponent(const QString &id);
    // Adds to the selection; a selected group stays selected.
    void selectMultiple(const QStringList &ids);
    void toggleSelection(const QString &id);
    // Tells even when the id was not selected. The group is forgotten once
    // none of the remaining ids belongs to it.
    void deselectComponent(const QString &id);
    void selectGroup(const ButtonGroup &group);
    void selectSingleInGroup(const QString &memberId, const ButtonGroup &group);
    void clearSingleSelectionInGroup();
    // The radio state never touches the selected ids.
    void selectRadioGroup(const QString &radioGroupId);
    void selectSingleOptionInRadio(const QString &radioGroupId, int index);
    void clearSingleSelectionInRadio();
    void clearSelectionSilently();
    void clearSelection();

    // The selected group as the layout holds it now (same id), after the
    // document replaced or changed it; tells nothing.
    void refreshSelectedGroup(const ButtonGroup &group);

    bool isSelected(const QString &id) const { return m_selectedSet.contains(id); }
    bool isGroupMemberSelected(const QString &id) const;
    bool isSingleSelectedInGroup(const QString &id) const;
    // A copy, in the order the ids were chosen.
    QStringList selectedComponentIds() const { return m_selectedIds; }
    qsizetype selectedCount() const { return m_selectedIds.size(); }

    // Whether the selection points at anything outside the page's components.
    bool needsPruneForPage(const QSet<QString> &pageIds) const;
    // A selected group reaching outside the page clears everything; otherwise
    // only what is outside goes, told once when anything went.
    void pruneSelectionToPageComponents(const QSet<QString> &pageIds);
    // When something is stale, prunes on the next turn of the event loop with
    // these page ids, provided `stillMounted` then says the page still shows.
    void schedulePruneStalePageSelectionIfNeeded(const QSet<QString> &pageIds, std::function<bool()> stillMounted);

Q_SIGNALS:
    void changed();

private:
    void addId(const QString &id);
    void setIds(const QStringList &ids);
    void clearGroup();
    void clearRadio();
    void clearAll();
    bool hasSelectedGroup() const { return m_selectedGroupId && m_selectedGroup; }

    bool m_editMode = false;
    QStringList m_selectedIds;
    QSet<QString> m_selectedSet;
    std::optional<QString> m_selectedGroupId;
    std::optional<QString> m_singleSelectedInGroupId;
    std::optional<ButtonGroup> m_selectedGroup;
    std::optional<QString> m_selectedRadioGroupId;
    std::optional<int> m_selectedRadioOptionIndex;
};

} // namespace kelzo::layout
