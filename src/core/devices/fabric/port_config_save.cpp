/*
 * Sends staged edits of port settings to the switches and brings the device's cached records in
 * line. run is the way in: it validates the rows, copies the port entries, creates missing VLANs,
 * turns changed rows into commands queued by switch address, sends them, follows with a save
 * command and rebuilds the port views. m_rows, m_entries and m_snapshot share one index, and
 * queued commands carry a row index so that a failure can be traced to its row. The device can
 * disappear during an await, so it is held by QPointer and tested again before run goes on using
 * it.
 */
#include "core/devices/fabric/port_config_save.h"

#include "core/common/ipv4_text.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/fabric/device.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/fabric/switch_models.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

namespace kelzo::fabric {

using vlanswitch::StagedSave;

namespace {

void configSaveLog(const QString &line)
{
    qInfo().noquote() << line;
}

int entryNumber(const Json &value, int fallback)
{
    return asInt(value).value_or(fallback);
}

int parsedNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : fallback;
}

bool configSendsTo(const QString &address)
{
    return !address.isEmpty() && address != kDemoAddress && isDeviceIpv4(address);
}

Json createdVlanRecord(int vlan)
{
    const std::string name = "VLAN" + std::to_string(vlan);
    return Json{{"vlanId", vlan}, {"vlanAlias", name}, {"untaggedMembers", Json::array()}, {"taggedMembers", Json::array()}};
}

bool vlanTableHolds(const Json &vlans, int vlan)
{
    return std::any_of(vlans.begin(), vlans.end(), [vlan](const Json &record) {
        // The id is read as text, so 20 and "20" both count as VLAN 20; an unreadable id becomes
        // -1, which matches no VLAN asked for here.
        return record.is_object() && record.contains("vlanId") && parsedNumber(textOrNumber(record["vlanId"]), -1) == vlan;
    });
}

} // namespace

PortConfigSave::PortConfigSave(Device *device, QList<PortConfigRow> rows)
    : m_device(device), m_rows(std::move(rows))
{
    // The sender holds the device weakly and reports false once it is gone. Name and parameters
    // are taken by value, so the coroutine frame owns them while it is suspended.
    m_send = [device = QPointer<Device>(device)](QString name, QStringList params) -> QCoro::Task<bool> {
        if (!device)
            co_return false;
        co_return co_await device->sendCommand(std::move(name), std::move(params));
    };
}

void PortConfigSave::checkInputIds(QList<PortConfigRow> &rows)
{
    QHash<int, QList<int>> byVlan;
    for (int i = 0; i < rows.size(); ++i) {
        vlanswitch::StagedPort &edit = rows[i].edit;
        // Earlier marks are cleared first so that a corrected id, or a row that is no longer an
        // input, does not stay marked.
        edit.invalidFields.removeAll(vlanswitch::kInputId);
        if (edit.type != vlanswitch::kInput)
            continue;
        const std::optional<qint64> vlan = vlanswitch::decimalOf(edit.inputId);
        if (!vlan || !vlanswitch::vlanInRange(*vlan))
            edit.invalidFields.append(vlanswitch::kInputId);
        else
            byVlan[int(*vlan)].append(i);
    }
    // An input id has to be unique over the rows, whichever switch they belong to and whether or
    // not they changed. Two inputs with id 20 are both marked.
    for (const QList<int> &shared : std::as_const(byVlan))
        if (shared.size() > 1)
            for (const int i : shared)
                rows[i].edit.invalidFields.append(vlanswitch::kInputId);
}

QCoro::Task<QList<bool>> PortConfigSave::runInPairs(QList<Action> actions)
{
    QList<bool> results;
    for (qsizetype at = 0; at < actions.size(); at += 2) {
        // QCoro tasks begin running when called, so the second command of a pair is started before
        // the first is awaited and the two can overlap. Five actions run as 2, 2 and 1.
        QCoro::Task<bool> first = actions.at(at)();
        std::optional<QCoro::Task<bool>> second;
        if (at + 1 < actions.size())
            second = actions.at(at + 1)();
        // Results are appended in the order of the actions, even if the second ends first; run
        // relies on this to match results.at(k) with commands.at(k).
        results.append(co_await std::move(first));
        if (second)
            results.append(co_await std::move(*second));
    }
    co_return results;
}

QCoro::Task<bool> PortConfigSave::send(QString name, QStringList params)
{
    bool taken = false;
    try {
        // An exception counts as a refused command, so the commands after it are still sent.
        taken = co_await m_send(std::move(name), std::move(params));
    } catch (const std::exception &error) {
        configSaveLog(QStringLiteral("Error sending a command: ") + QString::fromUtf8(error.what()));
    }
    co_return taken;
}

QCoro::Task<StagedSave> PortConfigSave::run()
{
    QPointer<Device> device(m_device);
    checkInputIds(m_rows);
    const auto marked = [this](const QString &field) {
        return std::any_of(m_rows.begin(), m_rows.end(), [&field](const PortConfigRow &row) {
            return field.isEmpty() ? !row.edit.invalidFields.isEmpty() : row.edit.invalidFields.contains(field);
        });
    };
    // Tested before the general check, which would also catch this mark and report the less
    // specific result.
    if (marked(vlanswitch::kInputId))
        co_return StagedSave{StagedSave::Result::invalidInputId, {}, {}};
    if (marked(QString()))
        co_return StagedSave{StagedSave::Result::invalidInput, {}, {}};
    if (std::all_of(m_rows.begin(), m_rows.end(), [](const PortConfigRow &row) { return row.edit.changedFields.isEmpty(); })) {
        configSaveLog(QStringLiteral("No changes made to save."));
        co_return StagedSave{StagedSave::Result::noChanges, {}, {}};
    }
    try {
        // Entries are copied and PVIDs recorded for the full list of rows before anything is sent,
        // so a missing port ends the save with no switch changed.
        for (const PortConfigRow &row : std::as_const(m_rows)) {
            const Json &list = json::at(device->ports, {row.list.toStdString()});
            const Json &entry = json::at(list, {row.key.toStdString()});
            if (!entry.is_object())
                throw std::runtime_error("port " + row.key.toStdString() + " is missing from " + row.list.toStdString());
            m_entries.append(entry);
            // The PVIDs as they were before the save. m_entries changes while rows are staged, and
            // retargetOutputs has to compare with the original values.
            m_snapshot.append(entryNumber(json::at(entry, {"pvid"}), 1));
        }
        QList<int> vlans;
        for (const PortConfigRow &row : std::as_const(m_rows)) {
            // Inputs without changes are included as well, so a VLAN that a switch lacks is tried
            // again on a later save. VLAN 1 and unreadable ids are left out.
            const int vlan = row.edit.type == vlanswitch::kInput ? parsedNumber(row.edit.inputId, 0) : 0;
            if (vlan > 1 && !vlans.contains(vlan))
                vlans.append(vlan);
        }
        co_await createVlans(vlans);
        if (!device)
            co_return StagedSave{StagedSave::Result::failed, QStringLiteral("The device is gone"), {}};
        // Staging is complete before the first port command goes out, as retargetOutputs can add
        // commands to the queue of another switch.
        for (int i = 0; i < m_rows.size(); ++i)
            if (!m_rows.at(i).edit.changedFields.isEmpty())
                stageRow(i);
        for (const auto &[address, commands] : std::as_const(m_queues)) {
            QList<Action> actions;
            for (const Command &command : commands)
                actions.append([this, command] { return send(command.name, command.params); });
            const QList<bool> results = co_await runInPairs(actions);
            for (qsizetype k = 0; k < results.size(); ++k)
                if (!results.at(k)) {
                    m_ok = false;
                    if (!m_failedRows.contains(commands.at(k).row))
                        m_failedRows.append(commands.at(k).row);
                }
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(kSettleMs));
        if (!device)
            co_return StagedSave{StagedSave::Result::failed, QStringLiteral("The device is gone"), {}};
        std::vector<QCoro::Task<bool>> stores;
        // The save command goes to each switch with a usable address, also to one that had no
        // changes. The tasks are started here, can overlap, and are awaited below.
        for (const vlanswitch::SwitchEntry &entry : device->switchEntries()) {
            if (!configSendsTo(entry.address))
                continue;
            configSaveLog(QStringLiteral("Sending save command to ") + entry.address);
            const QString name = QStringLiteral("save");
            stores.push_back(send(name, {entry.address}));
        }
        for (QCoro::Task<bool> &store : stores) {
            // Awaited on a line of its own: on the right of the `&&`, an earlier failure would
            // skip the remaining awaits.
            const bool stored = co_await std::move(store);
            m_ok = m_ok && stored;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(kStoreMs));
        if (!device)
            co_return StagedSave{StagedSave::Result::failed, QStringLiteral("The device is gone"), {}};
        rebuildViews();
        if (!device->item.isDemo())
            device->persistLocalState();
    } catch (const std::exception &error) {
        configSaveLog(QStringLiteral("Error during save: ") + QString::fromUtf8(error.what()));
        co_return StagedSave{StagedSave::Result::failed, QString::fromUtf8(error.what()), {}};
    }
    StagedSave result{m_ok ? StagedSave::Result::saved : StagedSave::Result::savedWithErrors, {}, {}};
    for (int i = 0; i < m_rows.size(); ++i) {
        const vlanswitch::StagedPort &edit = m_rows.at(i).edit;
        // m_failedVlans holds VLAN ids without their switch, so an input stays marked if one of
        // the switches refused its VLAN, even when the input's own commands went through.
        const bool vlanMissing = edit.type == vlanswitch::kInput && m_failedVlans.contains(parsedNumber(edit.inputId, 0));
        if (m_failedRows.contains(i) || vlanMissing)
            result.stillMarked.append(edit.port);
    }
    co_return result;
}

// A VLAN goes into a switch's cached table only once the switch took it
// (the demo's switches take everything): a later save creates it again.
QCoro::Task<> PortConfigSave::createVlans(QList<int> vlans)
{
    QPointer<Device> device(m_device);
    const QList<vlanswitch::SwitchEntry> switches = device->switchEntries();
    for (const vlanswitch::SwitchEntry &entry : switches) {
        const int switchId = entry.switchId.value_or(0);
        if (switchId == 0)
            continue;
        const std::string id = std::to_string(switchId);
        for (const int vlan : std::as_const(vlans)) {
            if (!device)
                co_return;
            Json &block = device->settings[id];
            if (!block.is_object())
                block = Json::object();
            Json &table = block[kVlanPath.toStdString()];
            if (!table.is_object() || !table.contains("vlans") || !table["vlans"].is_array())
                table = Json{{"vlans", Json::array()}};
            if (vlanTableHolds(table["vlans"], vlan))
                continue;
            configSaveLog(QStringLiteral("Initializing VLAN %1 on Switch %2 (%3)").arg(vlan).arg(switchId).arg(entry.address));
            // Three cases: the demo address counts as created without sending, a usable address
            // depends on the switch's answer, and another address is neither cached nor counted as
            // a failure.
            bool created = entry.address == kDemoAddress;
            if (configSendsTo(entry.address)) {
                const QString name = QStringLiteral("setVlan");
                QStringList params{entry.address, QString::number(vlan), QStringLiteral("VLAN%1").arg(vlan), QStringLiteral("true")};
                created = co_await send(name, std::move(params));
                if (!created) {
                    m_ok = false;
                    if (!m_failedVlans.contains(vlan))
                        m_failedVlans.append(vlan);
                }
            }
            // The path is looked up anew from device->settings, because `table` may refer to a
            // value that was replaced while the command was pending.
            if (created && device)
                device->settings[id][kVlanPath.toStdString()]["vlans"].push_back(createdVlanRecord(vlan));
        }
    }
}

void PortConfigSave::queue(const QString &address, Command command)
{
    auto found = std::find_if(m_queues.begin(), m_queues.end(), [&address](const auto &q) { return q.first == address; });
    if (found == m_queues.end())
        m_queues.append({address, {std::move(command)}});
    else
        found->second.append(std::move(command));
}

void PortConfigSave::stageRow(int row)
{
    const vlanswitch::StagedPort &edit = m_rows.at(row).edit;
    // `entry` is the row's copy in m_entries, which rebuildViews later places in the views; the
    // raw record gets the same values through writeRawPortFields.
    Json &entry = m_entries[row];
    const int switchId = entryNumber(json::at(entry, {"switchId"}), 0);
    const int port = entryNumber(json::at(entry, {"portNumber"}), 0);
    if (switchId == 0 || port == 0)
        return;
    const QString address = m_device->switchIpForId(switchId);
    if (address.isEmpty()) {
        configSaveLog(QStringLiteral("Warning: Could not find IP for switch ID %1. Skipping port %2.").arg(switchId).arg(port));
        return;
    }
    const QString portText = QString::number(port);
    if (edit.changedFields.contains(vlanswitch::kAlias)) {
        entry["portAlias"] = edit.alias.toStdString();
        queue(address, {row, QStringLiteral("setAlias"), {address, portText, edit.alias}});
        m_device->writeRawPortFields(switchId, port, Json{{"portAlias", edit.alias.toStdString()}});
    }
    if (!edit.changedFields.contains(vlanswitch::kType) && !edit.changedFields.contains(vlanswitch::kInputId))
        return;
    const int newVlan = parsedNumber(edit.inputId, 1);
    const int oldPvid = parsedNumber(textOrNumber(json::at(entry, {"pvid"})), 1);
    // Worked out before mode and pvid are overwritten below. The test matches portViews: access
    // with a PVID other than 1 is an input.
    const bool wasInput = textOrNumber(json::at(entry, {"mode"})).trimmed().toLower() == QLatin1String("access") && oldPvid != 1;
    entry["type"] = edit.type.toStdString();
    int pvid = 1;
    std::string mode = "access";
    if (edit.type == vlanswitch::kInput) {
        pvid = newVlan;
        queue(address, {row, QStringLiteral("setInput"), {address, portText, QString::number(newVlan)}});
    } else if (edit.type == vlanswitch::kOutput) {
        mode = "hybrid";
        entry["input"] = 1;
        queue(address, {row, QStringLiteral("setOutput"), {address, portText, QStringLiteral("1")}});
    } else if (edit.type == vlanswitch::kTrunk) {
        mode = "trunk";
        queue(address, {row, QStringLiteral("setTrunk"), {address, portText}});
    } else {
        queue(address, {row, QStringLiteral("setSwitch"), {address, portText}});
    }
    entry["mode"] = mode;
    entry["pvid"] = pvid;
    m_device->writeRawPortFields(switchId, port, Json{{"mode", mode}, {"pvid", pvid}});
    // Outputs follow an input whose PVID changed. If the input moves from 20 to 30, outputs on 20
    // go to 30; if it becomes a trunk, they go to 1.
    if (wasInput && oldPvid >= 2 && pvid != oldPvid)
        retargetOutputs(row, pvid, oldPvid);
}

void PortConfigSave::retargetOutputs(int input, int newVlan, int oldVlan)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // Outputs whose type was changed are passed over, since stageRow sets them to PVID 1
        // itself. Comparing with m_snapshot keeps an output from moving twice: with one input
        // going from 20 to 30 and the next from 30 to 40, an output that was on 20 ends on 30,
        // though its entry already reads 30 in the second pass.
        const vlanswitch::StagedPort &edit = m_rows.at(i).edit;
        if (i == input || edit.type != vlanswitch::kOutput || edit.changedFields.contains(vlanswitch::kType)
            || m_snapshot.at(i) != oldVlan)
            continue;
        Json &entry = m_entries[i];
        entry["pvid"] = newVlan;
        entry["input"] = newVlan;
        const int switchId = entryNumber(json::at(entry, {"switchId"}), 0);
        const int port = entryNumber(json::at(entry, {"portNumber"}), 0);
        m_device->writeRawPortFields(switchId, port, Json{{"pvid", newVlan}});
        const QString address = m_device->switchIpForId(switchId);
        // Queued under the input's row, so a refusal marks the input and not the output, even if
        // the output is on another switch.
        if (!address.isEmpty())
            queue(address, {input, QStringLiteral("setPvid"), {address, QString::number(port), QString::number(newVlan)}});
    }
}

void PortConfigSave::rebuildViews()
{
    struct View
    {
        const char *list;
        const char *index;
    };
    const auto viewOf = [](const QString &type) -> View {
        if (type == vlanswitch::kInput)
            return {"inputs", "inputIndex"};
        if (type == vlanswitch::kOutput)
            return {"outputs", "outputIndex"};
        if (type == vlanswitch::kTrunk)
            return {"trunk", "trunkIndex"};
        return {"switch", "switchIndex"};
    };
    // The views are emptied and refilled from m_rows alone, so a port without a row is not put
    // back here.
    for (const char *list : {"inputs", "outputs", "switch", "trunk"})
        m_device->ports[list] = Json::object();
    QHash<QString, int> counters;
    for (int i = 0; i < m_rows.size(); ++i) {
        const View view = viewOf(m_rows.at(i).edit.type);
        const int index = ++counters[QString::fromLatin1(view.list)];
        Json &entry = m_entries[i];
        entry[view.index] = index;
        if (m_rows.at(i).edit.type == vlanswitch::kOutput)
            entry["input"] = entry.contains("pvid") ? entry["pvid"] : Json(1);
        m_device->ports[view.list][std::to_string(index)] = entry;
        // The row is pointed at the place its entry has now, as list and key can change with the
        // type.
        m_rows[i].list = QString::fromLatin1(view.list);
        m_rows[i].key = QString::number(index);
    }
    m_device->parseSettings();
}

} // namespace kelzo::fabric
