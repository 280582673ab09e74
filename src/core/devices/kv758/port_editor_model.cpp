#include "core/devices/kv758/port_editor_model.h"

#include "core/common/command_queue.h"
#include "core/common/detach.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kv758/device.h"
#include "core/devices/kv758/port_editor_helpers.h"
#include "core/devices/kv758/switch_pages.h"

#include <QDebug>
#include <QMap>
#include <QTimer>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

namespace kelzo::kv758 {

using namespace porteditor;

namespace {

void editorLog(const QString &line)
{
    qInfo().noquote() << line;
}

QString errorOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

int portCountOrDefault(const Json &record)
{
    const Json &count = json::at(record, {"portCount"});
    return count.is_number_integer() ? count.get<int>() : kDefaultPortCount;
}

// The global number of the first port of a switch: the ports of the records
// before the first one with that id (all of them when none has it).
int offsetOf(const Json &switches, int switchId)
{
    int offset = 0;
    for (const Json &record : switches) {
        if (!record.is_object())
            continue;
        if (switchIdFrom(json::at(record, {"switchId"})) == switchId)
            return offset;
        offset += portCountOrDefault(record);
    }
    return offset;
}

int keyNumber(const QString &key)
{
    return int(decimalOf(key).value_or(0));
}

QString typeOfMode(const Json &mode)
{
    int code = 2;
    if (mode.is_number_integer())
        code = mode.get<int>();
    else if (mode.is_string())
        code = int(decimalOf(textOf(mode)).value_or(2));
    return code == kInputMode ? kInput : code == kOutputMode ? kOutput : kSwitch;
}

} // namespace

PortEditorModel::PortEditorModel(Device *device, QObject *parent) : QObject(parent), m_device(device) {}

Device *PortEditorModel::device() const
{
    return m_device;
}

PortEditorModel::~PortEditorModel()
{
    for (QTimer *timer : std::as_const(m_saveTimers))
        timer->stop();
    m_saveTimers.clear();
    m_saveTimerOrder.clear();
    m_savesInFlight.clear();
    if (m_saveConfigurationTimer)
        m_saveConfigurationTimer->stop();
}

void PortEditorModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

// ---- Loading

QCoro::Task<> PortEditorModel::load()
{
    QPointer<PortEditorModel> self(this);
    QPointer<Device> device = m_device;
    if (!device)
        co_return;
    if (!device->isDemo()) {
        setBusy(true);
        try {
            co_await device->getAllSettings();
            if (device)
                co_await device->fetchPortNames();
        } catch (const std::exception &error) {
            editorLog(QStringLiteral("Error fetching port names: ") + errorOf(error));
        }
    }
    if (!self || !device)
        co_return;
    initializeRows();
    m_busy = false;
    emit changed();
}

void PortEditorModel::initializeRows()
{
    m_rows.clear();
    m_selected.clear();
    Device &device = *m_device;
    const Json switches = device.switches();
    QSet<int> configured;
    int total = 0;
    for (const Json &record : switches) {
        if (!record.is_object())
            continue;
        if (const auto id = switchIdFrom(json::at(record, {"switchId"})))
            configured.insert(*id);
        total += portCountOrDefault(record);
    }
    QMap<int, QString> keys;
    if (device.ports.is_object()) {
        for (auto it = device.ports.begin(); it != device.ports.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            const auto number = decimalOf(key);
            if (!number || *number < 0 || *number >= total || key.trimmed() != key)
                continue;
            if (it.value().is_object()) {
                const auto id = switchIdFrom(json::at(it.value(), {"switchId"}));
                if (id && !configured.contains(*id))
                    continue;
            }
            keys.insert(int(*number), key);
        }
    }
    const bool demo = device.isDemo();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const int global = it.key();
        Row row;
        row.key = it.value();
        row.entry = device.ports[key(row.key)];
        const std::optional<int> switchId = switchIdFrom(json::at(row.entry, {"switchId"}));
        const int switchNumber = switchId.value_or(0);
        row.alias = json::memberText(row.entry, "descp");
        Json *switchData = &device.settings;
        int local = global;
        if (switchId) {
            switchData = &device.settings[key(qint64(switchNumber))];
            local = global - offsetOf(switches, switchNumber);
        }
        const Json &vlanPorts = json::arrayAt(*switchData, {key(kVlanPortPath), "data", "ports"});
        if (local >= 0 && local < int(vlanPorts.size())) {
            row.type = typeOfMode(json::at(vlanPorts[local], {"mode"}));
        } else {
            const QString stored = json::memberText(row.entry, "portType");
            if (stored == QLatin1String("Mgmt"))
                row.type = kSwitch;
            else if (stored.isEmpty())
                row.type = typeOfMode(json::at(row.entry, {"portMode"}));
            else
                row.type = stored;
        }
        if (row.type != kInput && row.type != kOutput && row.type != kSwitch)
            row.type = kSwitch;
        if (row.type == kInput) {
            const Json &members = json::arrayAt(*switchData, {key(kMembershipPath), "data", "ports"});
            if (local >= 0 && local < int(members.size())) {
                const Json &admin = json::at(members[local], {"adminVlans"});
                const int vlan = parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
                if (vlan >= 2)
                    row.inputId = QString::number(vlan);
            }
            if (demo && row.inputId.isEmpty()) {
                const int vlan = (global + 1) * 10;
                row.inputId = QString::number(vlan);
                if (local >= 0) {
                    Json &perSwitch = *switchData;
                    if (!perSwitch.is_object())
                        perSwitch = Json::object();
                    if (!perSwitch.contains(key(kMembershipPath)) || !perSwitch[key(kMembershipPath)].is_object())
                        perSwitch[key(kMembershipPath)] = Json{{"data", {{"ports", Json::array()}}}};
                    Json &list = Device::_ensureEndpointPortsList(perSwitch, kMembershipPath);
                    while (int(list.size()) <= local)
                        list.push_back(Json{{"mode", 2}, {"adminVlans", "1UP"}, {"operVlans", "1UP"}});
                    const std::string text = formatVlanString(vlan).toStdString();
                    if (!list[local].is_object())
                        list[local] = Json::object();
                    list[local]["adminVlans"] = text;
                    list[local]["operVlans"] = text;
                }
            }
        }
        m_rows.append(row);
    }
    refreshInputIdValidity();
}

// ---- Numbering

std::optional<int> PortEditorModel::rowSwitchId(int row) const
{
    const Json &entry = m_rows.at(row).entry;
    return entry.is_object() ? switchIdFrom(json::at(entry, {"switchId"})) : std::nullopt;
}

int PortEditorModel::switchIdOf(int row) const
{
    return rowSwitchId(row).value_or(0);
}

QList<int> PortEditorModel::switchIds() const
{
    QList<int> ids;
    for (int i = 0; i < m_rows.size(); ++i)
        if (!ids.contains(switchIdOf(i)))
            ids.append(switchIdOf(i));
    std::sort(ids.begin(), ids.end());
    return ids;
}

int PortEditorModel::globalPortNumber(int row) const
{
    return keyNumber(m_rows.at(row).key);
}

int PortEditorModel::localPortNumber(int row) const
{
    return globalPortNumber(row) - offsetOf(m_device->switches(), switchIdOf(row)) + 1;
}

QList<int> PortEditorModel::indicesForSwitch(int switchId) const
{
    QList<int> rows;
    for (int i = 0; i < m_rows.size(); ++i)
        if (switchIdOf(i) == switchId)
            rows.append(i);
    return rows;
}

QList<int> PortEditorModel::sortedLocalPortsForSwitch(int switchId) const
{
    QList<int> ports;
    for (const int i : indicesForSwitch(switchId))
        ports.append(localPortNumber(i));
    std::sort(ports.begin(), ports.end());
    return ports;
}

QSet<int> PortEditorModel::managementPortNumbersFor(int switchId) const
{
    const QList<int> ports = sortedLocalPortsForSwitch(switchId);
    const int highest = ports.isEmpty() ? 0 : ports.last();
    if (highest >= 47)
        return {47, 48};
    if (highest >= 23)
        return {23, 24};
    return {};
}

QList<int> PortEditorModel::withoutManagementPorts(const QList<int> &rows) const
{
    QHash<int, QSet<int>> management;
    QList<int> kept;
    for (const int i : rows) {
        const int id = switchIdOf(i);
        if (!management.contains(id))
            management.insert(id, managementPortNumbersFor(id));
        if (!management.value(id).contains(localPortNumber(i)))
            kept.append(i);
    }
    return kept;
}

QList<QPair<int, QList<int>>> PortEditorModel::groupBySwitch(const QList<int> &rows) const
{
    QList<QPair<int, QList<int>>> groups;
    for (const int i : rows) {
        const int id = switchIdOf(i);
        auto group = std::find_if(groups.begin(), groups.end(), [id](const auto &g) { return g.first == id; });
        if (group == groups.end())
            groups.append({id, {i}});
        else
            group->second.append(i);
    }
    return groups;
}

QString PortEditorModel::rowLabel(int row) const
{
    return QStringLiteral("S%1-P%2").arg(switchIdOf(row)).arg(localPortNumber(row));
}

QString PortEditorModel::switchTitle(int switchId) const
{
    QStringList details;
    for (const Json &record : m_device->switches()) {
        if (!record.is_object() || switchIdFrom(json::at(record, {"switchId"})) != switchId)
            continue;
        for (const char *name : {"alias", "ipaddr"}) {
            const QString text = json::memberText(record, name);
            if (!text.isEmpty())
                details.append(text);
        }
        break;
    }
    if (details.isEmpty() && switchId == 0 && m_device->item.ipaddr.isSet() && !m_device->item.ipaddr.get().isEmpty())
        details.append(m_device->item.ipaddr.get());
    QString title = QStringLiteral("Switch ") + QString::number(switchId);
    if (!details.isEmpty())
        title += QStringLiteral(" · ") + details.join(QStringLiteral(" · "));
    return title;
}

// ---- Filters

bool PortEditorModel::matchesFilter(int row, const QString &query) const
{
    const Row &r = m_rows.at(row);
    if (switchFilter && *switchFilter != switchIdOf(row))
        return false;
    if (typeFilter && *typeFilter != r.type)
        return false;
    if (query.isEmpty())
        return true;
    return r.alias.toLower().contains(query) || QString::number(localPortNumber(row)).contains(query)
           || r.key.contains(query) || (QStringLiteral("s") + QString::number(switchIdOf(row))).contains(query)
           || r.type.toLower().contains(query);
}

QList<int> PortEditorModel::visibleIndices() const
{
    const QString query = search.trimmed().toLower();
    QList<int> rows;
    for (int i = 0; i < m_rows.size(); ++i)
        if (matchesFilter(i, query))
            rows.append(i);
    return rows;
}

void PortEditorModel::setSwitchFilter(std::optional<int> switchId)
{
    switchFilter = switchId;
    emit changed();
}

void PortEditorModel::setTypeFilter(std::optional<QString> type)
{
    typeFilter = std::move(type);
    emit changed();
}

void PortEditorModel::setSearch(const QString &text)
{
    search = text;
    emit changed();
}

// ---- Selection

void PortEditorModel::toggleSelected(int row, bool on)
{
    if (on)
        m_selected.insert(row);
    else
        m_selected.remove(row);
    emit changed();
}

void PortEditorModel::selectIndices(const QList<int> &rows)
{
    for (const int i : withoutManagementPorts(rows))
        m_selected.insert(i);
    emit changed();
}

void PortEditorModel::deselectIndices(const QList<int> &rows)
{
    for (const int i : rows)
        m_selected.remove(i);
    emit changed();
}

void PortEditorModel::clearSelection()
{
    m_selected.clear();
    emit changed();
}

void PortEditorModel::selectPortRange(int switchId, int from, int to)
{
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    for (const int i : indicesForSwitch(switchId)) {
        m_selected.remove(i);
        const int local = localPortNumber(i);
        if (local >= low && local <= high)
            m_selected.insert(i);
    }
    emit changed();
}

void PortEditorModel::selectHalf(int switchId, bool second)
{
    const QList<int> ports = sortedLocalPortsForSwitch(switchId);
    if (ports.isEmpty())
        return;
    const int middle = (ports.first() + ports.last()) / 2;
    if (second)
        selectPortRange(switchId, middle + 1, ports.last());
    else
        selectPortRange(switchId, ports.first(), middle);
}

bool PortEditorModel::allSelectableSelected(const QList<int> &rows) const
{
    const QList<int> selectable = withoutManagementPorts(rows);
    const QList<int> &checked = selectable.isEmpty() ? rows : selectable;
    if (checked.isEmpty())
        return false;
    return std::all_of(checked.begin(), checked.end(), [this](int i) { return m_selected.contains(i); });
}

QString PortEditorModel::summaryText() const
{
    int inputs = 0, outputs = 0, others = 0;
    for (const Row &row : m_rows) {
        if (row.type == kInput)
            ++inputs;
        else if (row.type == kOutput)
            ++outputs;
        else
            ++others;
    }
    return QStringLiteral("%1 in · %2 out · %3 sw").arg(inputs).arg(outputs).arg(others);
}

// ---- Edits

void PortEditorModel::editAlias(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row &r = m_rows[row];
    r.alias = text;
    validateAlias(r.invalidFields, text);
    markFieldChanged(r.changedFields, kAlias);
    savePortChange(row, kAlias);
    emit changed();
}

void PortEditorModel::editInputId(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].inputId = text;
    refreshInputIdValidity();
    markFieldChanged(m_rows[row].changedFields, kInputId);
    if (!m_rows[row].invalidFields.contains(kInputId))
        savePortChange(row, kInputId);
    emit changed();
}

void PortEditorModel::editType(int row, const QString &type)
{
    if (row < 0 || row >= m_rows.size() || type.isEmpty() || type == m_rows[row].type)
        return;
    setPortType(row, type);
    emit changed();
    savePortChange(row, kType);
}

void PortEditorModel::setPortType(int row, const QString &type)
{
    if (m_rows[row].type == type)
        return;
    m_rows[row].type = type;
    markFieldChanged(m_rows[row].changedFields, kType);
    refreshInputIdValidity();
}

void PortEditorModel::refreshInputIdValidity()
{
    QHash<QString, QList<int>> byId;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        row.invalidFields.removeAll(kInputId);
        if (row.type != kInput)
            continue;
        const QString text = row.inputId.trimmed();
        const auto value = decimalOf(text);
        if (!value || !vlanInRange(*value))
            row.invalidFields.append(kInputId);
        else
            byId[text].append(i);
    }
    for (const QList<int> &rows : std::as_const(byId))
        if (rows.size() > 1)
            for (const int i : rows)
                m_rows[i].invalidFields.append(kInputId);
}

int PortEditorModel::suggestedNextInputId() const
{
    QStringList types, ids;
    for (const Row &row : m_rows) {
        types.append(row.type);
        ids.append(row.inputId);
    }
    return porteditor::suggestedNextInputId(types, ids);
}

// ---- Applying changes

QString PortEditorModel::saveKey(int row, const QString &field)
{
    return QString::number(row) + QLatin1Char(':') + field;
}

void PortEditorModel::savePortChange(int row, const QString &field)
{
    if (!m_device || m_device->isDemo())
        return;
    const QString key = saveKey(row, field);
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

std::optional<QString> PortEditorModel::switchAddressOf(int row) const
{
    const auto id = rowSwitchId(row);
    if (!id)
        return std::nullopt;
    for (const Json &record : m_device->switches())
        if (record.is_object() && switchIdFrom(json::at(record, {"switchId"})) == *id)
            return json::memberText(record, "ipaddr");
    return std::nullopt;
}

std::optional<QString> PortEditorModel::inputAddressOf(int row) const
{
    if (!rowSwitchId(row))
        return m_device->item.ipaddr.isSet() ? m_device->item.ipaddr.get() : QString();
    return switchAddressOf(row);
}

QList<int> PortEditorModel::allInputVlansForSwitch(const QString &address) const
{
    QList<int> vlans;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).type != kInput)
            continue;
        const qint64 vlan = decimalOf(m_rows.at(i).inputId).value_or(0);
        if (vlan > 1 && inputAddressOf(i) == address)
            vlans.append(int(vlan));
    }
    return vlans;
}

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
    m_savesInFlight[key] = false;
    if (m_changedAgain.remove(key))
        co_await executePortChange(row, field);
}

QCoro::Task<> PortEditorModel::applyChange(int row, QString field, QString key)
{
    QPointer<PortEditorModel> self(this);
    QPointer<Device> device = m_device;
    const Row &r = m_rows.at(row);
    const int port = keyNumber(r.key);
    const QString alias = r.alias.trimmed();
    const QString type = r.type;
    if (field == kAlias && !aliasIsValid(alias))
        co_return;
    if (field == kInputId && type == kInput) {
        const QString text = r.inputId.trimmed();
        if (text.isEmpty() || decimalOf(text).value_or(1) < 2 || r.invalidFields.contains(kInputId))
            co_return;
    }
    try {
        CommandQueue *queue = device->commandQueue();
        if (field == kAlias) {
            const auto switchId = rowSwitchId(row);
            const auto address = switchAddressOf(row);
            m_rows[row].entry["descp"] = alias.toStdString();
            device->patchPortDescpInSettings(port, alias, switchId);
            Device *target = device;
            queue->queueCommand(QStringLiteral("updatePortName_") + QString::number(port),
                                [target, port, alias, address]() { return target->updatePortName(port, alias, address); });
        } else if (field == kType) {
            m_rows[row].entry["portType"] = type.toStdString();
            const QString descp = !alias.isEmpty() ? alias : json::memberText(r.entry, "descp");
            device->patchPortEntry(QString::number(port), Json{{"portType", type.toStdString()}, {"descp", descp.toStdString()}});
            Device *target = device;
            queue->queueCommand(QStringLiteral("setPortMode_") + QString::number(port),
                                [target, port, type, descp]() -> QCoro::Task<bool> {
                                    co_await target->setPortMode(descp, port, type);
                                    co_return true;
                                });
        } else if (field == kInputId && type == kInput) {
            const int vlan = int(decimalOf(r.inputId).value_or(1));
            const auto switchId = rowSwitchId(row);
            const auto address = switchAddressOf(row);
            if (vlan > 1) {
                device->patchInputVlanInSettings(port, vlan, switchId);
                const QString vlanHome = address ? *address : (device->item.ipaddr.isSet() ? device->item.ipaddr.get() : QString());
                const QList<int> vlans = allInputVlansForSwitch(vlanHome);
                Device *target = device;
                queue->queueCommand(QStringLiteral("updatePortVlanMembership_") + QString::number(port),
                                    [target, port, vlan, vlans, address]() -> QCoro::Task<bool> {
                                        QPointer<Device> alive(target);
                                        co_await target->createVlan(vlans, address);
                                        if (!alive)
                                            co_return false;
                                        co_return co_await target->updatePortVlanMembership(port, vlan, address);
                                    });
            }
        }
        device->ports = device->parsePorts(device->settings);
        device->updateLists();
        if (!device->isDemo()) {
            device->item.portnamelist = jsonEncode(device->settings);
            co_await device->services().store.updateDevice(device->item.id.get(), device->item);
            if (!self || !device)
                co_return;
            m_configurationDirty = true;
            ++m_appliedChanges;
            resetSaveConfigurationTimer();
        }
        if (row < m_rows.size())
            m_rows[row].changedFields.removeAll(field);
        device->bumpRefresh();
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

QCoro::Task<> PortEditorModel::waitForQueue()
{
    QPointer<PortEditorModel> self(this);
    QPointer<Device> device = m_device;
    CommandQueue *queue = device ? device->commandQueue() : nullptr;
    if (!queue || (!queue->isProcessing() && queue->waitingCount() == 0))
        co_return;
    editorLog(QStringLiteral("Waiting for command queue to empty (%1 commands remaining)...").arg(queue->waitingCount()));
    for (int step = 0; step < kQueueWaitSteps; ++step) {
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
    QPointer<Device> device = m_device;
    if (!m_configurationDirty || !device || device->isDemo())
        co_return;
    const quint64 changesBefore = m_appliedChanges;
    co_await waitForQueue();
    if (!self || !device || m_appliedChanges != changesBefore)
        co_return;
    try {
        co_await device->saveConfiguration();
        if (!self)
            co_return;
        if (m_appliedChanges == changesBefore)
            m_configurationDirty = false;
        editorLog(QStringLiteral("Configuration saved after debounce period"));
    } catch (const std::exception &error) {
        editorLog(QStringLiteral("Error saving configuration: ") + errorOf(error));
        if (self)
            emit message(QStringLiteral("Error saving configuration: ") + errorOf(error), 2, true);
    }
}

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
    std::vector<QCoro::Task<>> running;
    for (const auto &pair : pairs)
        running.push_back(executePortChange(pair.first, pair.second));
    for (auto &task : running)
        co_await std::move(task);
}

QCoro::Task<> PortEditorModel::saveConfigurationAfterChangesComplete()
{
    QPointer<PortEditorModel> self(this);
    QPointer<Device> device = m_device;
    if (m_saveConfigurationTimer)
        m_saveConfigurationTimer->stop();
    co_await flushDebouncedSaves();
    if (!self || !m_configurationDirty || !device || device->isDemo())
        co_return;
    co_await waitForQueue();
    co_await QCoro::sleepFor(std::chrono::milliseconds(kSettleMs));
    if (!self || !device)
        co_return;
    try {
        co_await device->saveConfiguration();
    } catch (const std::exception &error) {
        editorLog(QStringLiteral("Error saving configuration: ") + errorOf(error));
        throw;
    }
    if (!self)
        co_return;
    m_configurationDirty = false;
    editorLog(QStringLiteral("Configuration saved after all changes completed"));
}

// ---- Batch edit

bool PortEditorModel::batchCoversVlans(const std::optional<QString> &type) const
{
    if (type)
        return *type == kInput;
    if (m_selected.isEmpty())
        return false;
    return std::all_of(m_selected.begin(), m_selected.end(), [this](int i) { return m_rows.at(i).type == kInput; });
}

std::optional<int> PortEditorModel::claimNextVlan(int start, bool descending, QSet<int> &used)
{
    if (descending) {
        for (int vlan = std::min(start, kMaxVlan); vlan >= kMinVlan; --vlan)
            if (!used.contains(vlan)) {
                used.insert(vlan);
                return vlan;
            }
        return std::nullopt;
    }
    for (int vlan = std::max(start, kMinVlan); vlan <= kMaxVlan; ++vlan)
        if (!used.contains(vlan)) {
            used.insert(vlan);
            return vlan;
        }
    return std::nullopt;
}

void PortEditorModel::applyBatch(const Batch &batch)
{
    QList<int> rows(m_selected.begin(), m_selected.end());
    std::sort(rows.begin(), rows.end());
    QSet<int> used;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_selected.contains(i) || m_rows.at(i).type != kInput)
            continue;
        const qint64 vlan = decimalOf(m_rows.at(i).inputId).value_or(0);
        if (vlan > 1)
            used.insert(int(vlan));
    }
    int vlanStart = batch.vlanStart;
    int aliasCounter = 0;
    QList<QPair<int, QStringList>> noted;
    for (const int i : rows) {
        QStringList fields;
        if (batch.type) {
            const QString old = m_rows.at(i).type;
            setPortType(i, *batch.type);
            if (old != *batch.type) {
                markFieldChanged(m_rows[i].changedFields, kType);
                fields.append(kType);
            }
        }
        if (batch.assignVlans && m_rows.at(i).type == kInput) {
            if (const auto vlan = claimNextVlan(vlanStart, batch.vlanDescending, used)) {
                m_rows[i].inputId = QString::number(*vlan);
                markFieldChanged(m_rows[i].changedFields, kInputId);
                fields.append(kInputId);
                vlanStart = batch.vlanDescending ? *vlan - 1 : *vlan + 1;
            }
        }
        if (!batch.aliasPrefix.isEmpty()) {
            int number = localPortNumber(i);
            if (batch.aliasStart) {
                number = std::max(0, batch.aliasDescending ? *batch.aliasStart - aliasCounter : *batch.aliasStart + aliasCounter);
                ++aliasCounter;
            }
            m_rows[i].alias = batch.aliasPrefix + QString::number(number);
            validateAlias(m_rows[i].invalidFields, m_rows[i].alias);
            markFieldChanged(m_rows[i].changedFields, kAlias);
            fields.append(kAlias);
        }
        if (!fields.isEmpty())
            noted.append({i, fields});
    }
    refreshInputIdValidity();
    emit changed();
    for (const auto &[row, fields] : noted)
        for (const QString &field : fields)
            if (!m_rows.at(row).invalidFields.contains(field))
                savePortChange(row, field);
    emit message(QStringLiteral("Updated %1 ports.").arg(rows.size()), 2, false);
}

QCoro::Task<> PortEditorModel::fixInputVlans()
{
    QPointer<PortEditorModel> self(this);
    QPointer<Device> device = m_device;
    if (!device || device->isDemo())
        co_return;
    setBusy(true);
    try {
        QList<QString> order;
        QHash<QString, QList<int>> vlansByAddress;
        QHash<int, QString> addressByPort;
        QList<QPair<int, int>> inputs; // port, vlan
        for (int i = 0; i < m_rows.size(); ++i) {
            const qint64 vlan = decimalOf(m_rows.at(i).inputId).value_or(0);
            if (m_rows.at(i).type != kInput || vlan <= 1)
                continue;
            const int port = keyNumber(m_rows.at(i).key);
            inputs.append({port, int(vlan)});
            const auto address = inputAddressOf(i);
            if (!address)
                continue;
            addressByPort.insert(port, *address);
            if (!vlansByAddress.contains(*address))
                order.append(*address);
            vlansByAddress[*address].append(int(vlan));
        }
        CommandQueue *queue = device->commandQueue();
        Device *target = device;
        for (const QString &address : order) {
            const QList<int> vlans = vlansByAddress.value(address);
            queue->queueCommand(QStringLiteral("createVlans_switch_") + address,
                                [target, vlans, address]() { return target->createVlan(vlans, address); });
        }
        for (const auto &[port, vlan] : inputs) {
            const std::optional<QString> address =
                addressByPort.contains(port) ? std::optional<QString>(addressByPort.value(port)) : std::nullopt;
            queue->queueCommand(QStringLiteral("updatePortVlanMembership_") + QString::number(port),
                                [target, port, vlan, address]() { return target->updatePortVlanMembership(port, vlan, address); });
        }
        emit message(QStringLiteral("Queued fixes for %1 input ports.").arg(inputs.size()), 4, false);
    } catch (const std::exception &error) {
        editorLog(QStringLiteral("Error fixing input VLANs: ") + errorOf(error));
        emit message(QStringLiteral("Error fixing inputs: ") + errorOf(error), 4, true);
    }
    if (self)
        setBusy(false);
}

} // namespace kelzo::kv758
