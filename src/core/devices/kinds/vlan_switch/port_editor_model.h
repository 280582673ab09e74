#pragma once

// The state behind the port editor of a matrix built from managed switches:
// one row per port of every switch (alias, type and, for an input, the VLAN
// that carries it), the filters, the selection, and the way an edit reaches
// the switches. Typing is debounced per row and field; an applied change goes
// to the device (VlanPortEditing), which changes its state, queues the switch
// write and stores the record; the switches' running configuration is saved
// once the writes have gone out and things are quiet.
#include "core/devices/kinds/vlan_switch/vlan_port_editing.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

class QTimer;

namespace kelzo {
class DeviceObject;
}

namespace kelzo::vlanswitch {

class PortEditorModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 800;
    static constexpr int kConfigurationSaveMs = 2000;
    // The final save waits at most 40 x 250 ms for the queued writes.
    static constexpr int kQueueWaitSteps = 40;
    static constexpr int kQueueWaitStepMs = 250;
    static constexpr int kSettleMs = 500;

    struct Row
    {
        // Over every switch, from 0.
        int port = 0;
        std::optional<int> switchId;
        // On its switch, from 1.
        int number = 0;
        // The name the device has now.
        QString storedName;
        QString alias;
        QString inputId;
        // "Input", "Output", "Switch", or "Unknown" for a role the switch did
        // not say; the type as loaded beside it.
        QString type;
        QString loadedType;
        QStringList invalidFields;
        QStringList changedFields;
    };

    PortEditorModel(DeviceObject *device, VlanPortEditing *ports, QObject *parent = nullptr);
    // A device that offers VlanPortEditing itself.
    template <class Device>
    explicit PortEditorModel(Device *device, QObject *parent = nullptr) : PortEditorModel(device, device, parent)
    {
    }
    // Cancels every timer; pending edits are neither applied nor saved.
    ~PortEditorModel() override;

    DeviceObject *device() const;
    VlanPortEditing *ports() const { return m_device ? m_ports : nullptr; }
    const PortEditingRules &rules() const { return m_rules; }
    const QList<Row> &rows() const { return m_rows; }
    bool busy() const { return m_busy; }

    // Reads the switches (unless the device keeps its edits), then builds the rows.
    QCoro::Task<> load();
    void initializeRows();
    // The types a row can take.
    QStringList types() const;

    // Numbering
    QList<int> switchIds() const;
    int switchIdOf(int row) const;
    int globalPortNumber(int row) const;
    int localPortNumber(int row) const;
    QList<int> indicesForSwitch(int switchId) const;
    QList<int> sortedLocalPortsForSwitch(int switchId) const;
    QSet<int> managementPortNumbersFor(int switchId) const;
    QList<int> withoutManagementPorts(const QList<int> &rows) const;
    QList<QPair<int, QList<int>>> groupBySwitch(const QList<int> &rows) const;
    // "S2-P14"
    QString rowLabel(int row) const;
    // "Switch 2 · Lobby · 10.0.0.2"
    QString switchTitle(int switchId) const;

    // Filters and search
    std::optional<int> switchFilter;
    std::optional<QString> typeFilter;
    QString search;
    QList<int> visibleIndices() const;
    bool matchesFilter(int row, const QString &query) const;
    void setSwitchFilter(std::optional<int> switchId);
    void setTypeFilter(std::optional<QString> type);
    void setSearch(const QString &text);

    // Selection
    const QSet<int> &selected() const { return m_selected; }
    void toggleSelected(int row, bool on);
    // Adds the rows less the management ports.
    void selectIndices(const QList<int> &rows);
    void deselectIndices(const QList<int> &rows);
    void clearSelection();
    // Replaces the switch's selection by its ports from..to (either order).
    void selectPortRange(int switchId, int from, int to);
    // The halves of the ports (before the last four where those are uplinks).
    void selectHalf(int switchId, bool second);
    void selectLastFour(int switchId);
    bool allSelectableSelected(const QList<int> &rows) const;
    QString summaryText() const;

    // Edits from the screen
    void editAlias(int row, const QString &text);
    void editInputId(int row, const QString &text);
    void editType(int row, const QString &type);
    // Sets the type and marks it; no save of its own.
    void setPortType(int row, const QString &type);
    void refreshInputIdValidity();
    int suggestedNextInputId() const;
    // Whether the device takes the name (as typed).
    bool nameIsValid(const QString &text) const;

    // Edits sent on Save (when the device does not take them as typed).
    // Marks every row's refused name and what differs from the device.
    void validateAll();
    struct SaveResult
    {
        QList<int> saved;
        QList<int> refused;
    };
    // Sends every changed row, name and role together, all at once; a row
    // the device took becomes the reference, a refused one stays marked.
    QCoro::Task<SaveResult> saveChangedRows();

    // Staged edits: back to the device's state, or every port handed to Save;
    // after a save the marks go except those of the ports still marked.
    void resetEdits();
    QCoro::Task<StagedSave> saveStaged();

    // Applying changes
    static QString saveKey(int row, const QString &field);
    void savePortChange(int row, const QString &field);
    QCoro::Task<> executePortChange(int row, QString field);
    // Every input VLAN of the rows on that switch.
    QList<int> allInputVlansForSwitch(std::optional<int> switchId) const;
    void resetSaveConfigurationTimer();
    QCoro::Task<> flushDebouncedSaves();
    // Flushes, waits for the queued writes (10 s at most), then saves the
    // configuration when something changed. A save that fails leaves the
    // configuration dirty and gives its outcome; one that cannot run throws.
    // Success when there was nothing to save.
    QCoro::Task<Outcome> saveConfigurationAfterChangesComplete();
    bool configurationDirty() const { return m_configurationDirty; }
    // The save after a quiet period is waiting for its time.
    bool configurationSaveScheduled() const { return m_saveConfigurationTimer && m_saveConfigurationTimer->isActive(); }
    int pendingSaves() const { return int(m_saveTimerOrder.size()); }

    // Batch edit
    struct Batch
    {
        bool aliasDescending = false;
        QString aliasPrefix;
        std::optional<int> aliasStart;
        bool assignVlans = false;
        bool vlanDescending = false;
        int vlanStart = 2;
        std::optional<QString> type;
    };
    // Whether the VLAN part applies to the selection for this type.
    bool batchCoversVlans(const std::optional<QString> &type) const;
    void applyBatch(const Batch &batch);
    // The first free VLAN from start on, in the direction, within 2..4094;
    // added to `used`.
    static std::optional<int> claimNextVlan(int start, bool descending, QSet<int> &used);

    // Queues, per switch, the creation of its input VLANs, then every input
    // port's membership in its VLAN.
    QCoro::Task<> fixInputVlans();

Q_SIGNALS:
    // The state changed; the screen draws again.
    void changed();
    void message(const QString &text, int seconds, bool error);

private:
    static void editorLog(const QString &line);
    static QString errorOf(const std::exception &error);
    bool sendsEdits() const;
    void setBusy(bool busy);
    QCoro::Task<> saveWhenQuiet();
    QCoro::Task<> waitForQueue();
    QCoro::Task<> applyChange(int row, QString field, QString key);

    QPointer<DeviceObject> m_device;
    VlanPortEditing *m_ports;
    PortEditingRules m_rules;
    QList<Row> m_rows;
    QSet<int> m_selected;
    bool m_busy = false;
    QHash<QString, QTimer *> m_saveTimers;
    QStringList m_saveTimerOrder;
    QHash<QString, bool> m_savesInFlight;
    // Keys changed again while their change was being applied.
    QSet<QString> m_changedAgain;
    QTimer *m_saveConfigurationTimer = nullptr;
    bool m_configurationDirty = false;
    // Counts applied changes, so a save knows whether one came after it began.
    quint64 m_appliedChanges = 0;
};

} // namespace kelzo::vlanswitch
