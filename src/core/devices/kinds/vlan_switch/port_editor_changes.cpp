// Applying the ports' changes: a typed field after a pause, each write in the
// device's queue, then one configuration save once the writes are done.
#include "core/devices/kinds/vlan_switch/port_editor_model.h"

#include "core/common/command_queue.h"
#include "core/common/detach.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"

#include <QDebug>
#include <QTimer>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace kelzo::vlanswitch {

// The row comes first because flushDebouncedSaves() splits the key at its first colon to get the
// row and field back; row 4 gives "4:" followed by the field.
QString PortEditorModel::saveKey(int row, const QString &field)
{
    return QString::number(row) + QLatin1Char(':') + field;
}

// Takes an edit to the device only for switches that apply while typing. Names and input ids wait
// for a pause of kDebounceMs, other fields are applied at once.
void PortEditorModel::savePortChange(int row, const QString &field)
{
    if (!sendsEdits() || !m_rules.appliesWhileTyping)
        return;
    const QString key = saveKey(row, field);
    // A further keystroke drops the pending timer and starts a new one, so the pause counts from
    // the last edit and the key moves to the end of the order.
    if (QTimer *pending = m_saveTimers.take(key)) {
        m_saveTimerOrder.removeAll(key);
        pending->stop();
        pending->deleteLater();
    }
    if (field == kAlias || field == kInputId) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kDebounceMs);
        connect(timer, &QTimer::timeout, this, [this, timer, key, row, field] {
            // A timer that was replaced or flushed is no longer the one in the map, so a late
            // timeout does nothing.
            if (m_saveTimers.value(key) != timer)
                return;
            m_saveTimers.remove(key);
            m_saveTimerOrder.removeAll(key);
            timer->deleteLater();
            detach(executePortChange(row, field), QStringLiteral("Applying a port change"));
        });
        m_saveTimers.insert(key, timer);
        m_saveTimerOrder.append(key);
        timer->start();
        return;
    }
    detach(executePortChange(row, field), QStringLiteral("Applying a port change"));
}

// A row without a switch matches only an empty switchId. Text that is no number reads as 0 and is
// left out, as is VLAN 1.
QList<int> PortEditorModel::allInputVlansForSwitch(std::optional<int> switchId) const
{
    QList<int> vlans;
    for (const Row &row : m_rows) {
        if (row.type != kInput || row.switchId != switchId)
            continue;
        const qint64 vlan = decimalOf(row.inputId).value_or(0);
        if (vlan > 1)
            vlans.append(int(vlan));
    }
    return vlans;
}

// Applies one field of one row, with one run at a time per key. Edits that arrive during a run are
// merged in m_changedAgain: three of them lead to one more run, which reads the row afresh.
QCoro::Task<> PortEditorModel::executePortChange(int row, QString field)
{
    if (row < 0 || row >= m_rows.size())
        co_return;
    QPointer<PortEditorModel> self(this);
    const QString key = saveKey(row, field);
    // A change that arrives while the same one is applied is applied again
    // once that ends, with the values of then: the newest one wins.
    if (m_savesInFlight.value(key)) {
        m_changedAgain.insert(key);
        co_return;
    }
    m_savesInFlight[key] = true;
    co_await applyChange(row, field, key);
    if (!self)
        co_return;
    // Cleared before the repeat, which would otherwise find its own key in flight, note itself
    // again and apply nothing.
    m_savesInFlight[key] = false;
    if (m_changedAgain.remove(key))
        co_await executePortChange(row, field);
}

QCoro::Task<> PortEditorModel::applyChange(int row, QString field, QString key)
{
    QPointer<PortEditorModel> self(this);
    QPointer<DeviceObject> device = m_device;
    VlanPortEditing *ports = m_ports;
    const Row &r = m_rows.at(row);
    // Copied because the rows may be rebuilt while a write is awaited; the error message below
    // still needs the port.
    const int port = r.port;
    const QString alias = r.alias.trimmed();
    const QString type = r.type;
    if (field == kAlias && !nameIsValid(alias))
        co_return;
    if (field == kInputId && type == kInput) {
        const QString text = r.inputId.trimmed();
        // Text that is no number counts as 1 and fails the test along with 0 and 1; an id marked
        // as a duplicate is held back too.
        if (text.isEmpty() || decimalOf(text).value_or(1) < 2 || r.invalidFields.contains(kInputId))
            co_return;
    }
    if (!device)
        co_return;
    try {
        if (field == kAlias) {
            m_rows[row].storedName = alias;
            co_await ports->applyPortName(port, alias);
        } else if (field == kType) {
            // The role write carries a name as well, so an emptied field falls back to the stored
            // one.
            const QString name = !alias.isEmpty() ? alias : r.storedName;
            co_await ports->applyPortRole(port, type == kUnknown ? std::nullopt : std::optional(roleOfType(type)), name);
        } else if (field == kInputId && type == kInput) {
            const int vlan = int(decimalOf(r.inputId).value_or(1));
            // The list of input VLANs includes the one being set, since the row already holds it.
            if (vlan > 1)
                co_await ports->applyInputVlan(port, vlan, allInputVlansForSwitch(r.switchId));
        }
        if (!self || !device)
            co_return;
        if (ports->sendsPortEdits()) {
            // Marks the configuration as unsaved; the counter lets a save that is already waiting
            // see that another change came in.
            m_configurationDirty = true;
            ++m_appliedChanges;
            resetSaveConfigurationTimer();
        }
        // The rows may have been rebuilt shorter during the write.
        if (row < m_rows.size())
            m_rows[row].changedFields.removeAll(field);
        emit changed();
    } catch (const std::exception &error) {
        editorLog(QStringLiteral("Error queuing port change: ") + errorOf(error));
        if (self)
            emit message(QStringLiteral("Error queuing port ") + QString::number(port + 1) + QStringLiteral(" change: ")
                             + errorOf(error),
                         3, true);
    }
    Q_UNUSED(key);
}

// Starting a running timer begins its interval again, so the save comes kConfigurationSaveMs after
// the last applied change.
void PortEditorModel::resetSaveConfigurationTimer()
{
    if (!m_saveConfigurationTimer) {
        m_saveConfigurationTimer = new QTimer(this);
        m_saveConfigurationTimer->setSingleShot(true);
        m_saveConfigurationTimer->setInterval(kConfigurationSaveMs);
        connect(m_saveConfigurationTimer, &QTimer::timeout, this,
                [this] { detach(saveWhenQuiet(), QStringLiteral("Saving the switch configuration")); });
    }
    m_saveConfigurationTimer->start();
}

// Polls the write queue until it is idle, for at most kQueueWaitSteps steps. It returns after that
// even with commands left, so a caller cannot take an empty queue for granted.
QCoro::Task<> PortEditorModel::waitForQueue()
{
    QPointer<PortEditorModel> self(this);
    QPointer<DeviceObject> device = m_device;
    CommandQueue *queue = device ? m_ports->writeQueue() : nullptr;
    if (!queue || (!queue->isProcessing() && queue->waitingCount() == 0))
        co_return;
    editorLog(QStringLiteral("Waiting for command queue to empty (%1 commands remaining)...").arg(queue->waitingCount()));
    for (int step = 0; step < kQueueWaitSteps; ++step) {
        // The queue pointer is used only while the device exists, which is why the device is
        // tested first.
        if (!device || (!queue->isProcessing() && queue->waitingCount() == 0))
            co_return;
        co_await QCoro::sleepFor(std::chrono::milliseconds(kQueueWaitStepMs));
    }
    if (device && queue->waitingCount() > 0)
        editorLog(QStringLiteral("Warning: Command queue still has %1 commands after timeout").arg(queue->waitingCount()));
}

// The quiet-period save lets the queued writes go out first: a save taken
// before them would leave them out of the stored configuration. A change
// applied while it waits or saves leaves the configuration dirty for the
// next save.
QCoro::Task<> PortEditorModel::saveWhenQuiet()
{
    QPointer<PortEditorModel> self(this);
    QPointer<DeviceObject> device = m_device;
    if (!m_configurationDirty || !sendsEdits())
        co_return;
    const quint64 changesBefore = m_appliedChanges;
    co_await waitForQueue();
    // A count that went from 5 to 6 means a change was applied during the wait; that change
    // restarted the timer, so a later timeout does the save.
    if (!self || !device || m_appliedChanges != changesBefore)
        co_return;
    try {
        const Outcome outcome = co_await m_ports->saveConfiguration();
        if (!self)
            co_return;
        // A failed save leaves the configuration dirty: the next change or
        // the save on leaving tries again. A device without the save (the
        // demo's) has nothing to retry.
        if (!outcome.ok && !outcome.refused) {
            editorLog(outcome.problem.isEmpty() ? QStringLiteral("Configuration save failed after debounce period")
                                                : outcome.problem);
            emit message(outcome.problem.isEmpty() ? QStringLiteral("Failed to save configuration") : outcome.problem, 3,
                         true);
            co_return;
        }
        if (m_appliedChanges == changesBefore)
            m_configurationDirty = false;
        editorLog(QStringLiteral("Configuration saved after debounce period"));
    } catch (const std::exception &error) {
        editorLog(QStringLiteral("Error saving configuration: ") + errorOf(error));
        if (self)
            emit message(QStringLiteral("Error saving configuration: ") + errorOf(error), 2, true);
    }
}

// Applies the edits whose pause is still running without waiting for it to end, in the order of
// their last keystrokes.
QCoro::Task<> PortEditorModel::flushDebouncedSaves()
{
    QPointer<PortEditorModel> self(this);
    const QStringList keys = m_saveTimerOrder;
    m_saveTimerOrder.clear();
    QList<QPair<int, QString>> pairs;
    for (const QString &key : keys) {
        if (QTimer *timer = m_saveTimers.take(key)) {
            timer->stop();
            timer->deleteLater();
        }
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const auto row = decimalOf(key.left(colon));
        if (!row || *row < 0 || *row >= m_rows.size())
            continue;
        pairs.append({int(*row), key.mid(colon + 1)});
    }
    // A QCoro task starts running when it is created, so all changes are under way before the
    // first is awaited.
    std::vector<QCoro::Task<>> running;
    for (const auto &pair : pairs)
        running.push_back(executePortChange(pair.first, pair.second));
    for (auto &task : running)
        co_await std::move(task);
}

QCoro::Task<Outcome> PortEditorModel::saveConfigurationAfterChangesComplete()
{
    QPointer<PortEditorModel> self(this);
    QPointer<DeviceObject> device = m_device;
    VlanPortEditing *ports = m_ports;
    // The flush can start this timer again when it applies a change. After a successful save that
    // timeout finds the configuration no longer dirty and does nothing.
    if (m_saveConfigurationTimer)
        m_saveConfigurationTimer->stop();
    co_await flushDebouncedSaves();
    if (!self || !m_configurationDirty || !sendsEdits())
        co_return Outcome::success();
    co_await waitForQueue();
    co_await QCoro::sleepFor(std::chrono::milliseconds(kSettleMs));
    if (!self || !device)
        co_return Outcome::success();
    Outcome outcome;
    try {
        outcome = co_await ports->saveConfiguration();
    } catch (const std::exception &error) {
        editorLog(QStringLiteral("Error saving configuration: ") + errorOf(error));
        // The caller gets the exception, whereas saveWhenQuiet() turns it into a message.
        throw;
    }
    if (!self)
        co_return outcome;
    // A refusal passes as success here and clears the dirty flag.
    if (!outcome.ok && !outcome.refused) {
        editorLog(outcome.problem.isEmpty() ? QStringLiteral("Configuration save failed after changes completed")
                                            : outcome.problem);
        co_return outcome;
    }
    m_configurationDirty = false;
    editorLog(QStringLiteral("Configuration saved after all changes completed"));
    co_return Outcome::success();
}

} // namespace kelzo::vlanswitch
