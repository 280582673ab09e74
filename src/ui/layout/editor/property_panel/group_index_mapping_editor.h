#pragma once

// The group panel's index mapping cards and "Label Index Mappings" section,
// and the one pending edit they share: every change of a card waits 400 ms
// (each further change in any card restarts the wait and takes it over), then
// that card's mapping is written into its group. The pending edit remembers
// its group, so a new selection, "Save changes" and the panel's end write it
// into that group at once; chosen value sources and lookup variables are
// kept per card for the life of the panel.
#include "core/layout/model/button_group.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <optional>

class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class GroupIndexMappingEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 400;

    explicit GroupIndexMappingEditor(PropertyPanel &panel);

    QWidget *buildIndexMappingCard(const ButtonGroup &group, qsizetype position);
    QWidget *buildLabelIndexMappingsSection(const ButtonGroup &group);

    void addLabelIndexMapping(const ButtonGroup &group);
    void removeLabelIndexMapping(const ButtonGroup &group, qsizetype position);

    // Makes that card's edit the pending one and starts the wait again.
    void scheduleSave(const QString &groupId, qsizetype position, bool label);
    // Writes the pending edit, if any, into its own group now.
    void flushPending();

    const std::optional<QString> &pendingKey() const { return m_pendingKey; }
    bool isWaiting() const { return m_debounce.isActive(); }

    // The group with that id as the open layout holds it now, else as the
    // panel was given it.
    static std::optional<ButtonGroup> groupAsStored(const PropertyPanel &panel, const QString &groupId);

private:
    QWidget *buildMappingCard(const ButtonGroup &group, const IndexMapping &mapping, qsizetype position, bool label);
    void chooseValueSource(const QString &groupId, qsizetype position, bool label, IndexOperationType type);
    void writeMapping(const QString &groupId, qsizetype position, bool label);

    PropertyPanel &m_panel;
    QTimer m_debounce;
    std::optional<QString> m_pendingKey;
    QString m_pendingGroupId;
    QHash<QString, IndexOperationType> m_chosenTypes;
    // Present once the user chose in the card's picker; a none is a chosen
    // "None" and unbinds the variable.
    QHash<QString, std::optional<QString>> m_chosenLookupIds;
};

} // namespace kelzo::layout
