/*
 * Turns the ports of a VLAN switch into editable rows, filters and selects them, and marks edits
 * as changed or invalid. load() fills the rows through initializeRows(), which also drops the
 * selection. The port rules choose between three ways of working: edits applied while typing
 * through savePortChange(), edits staged and written together by saveStaged(), and edits compared
 * and sent by saveChangedRows(). Rows are addressed by their index in m_rows, in the selection
 * too, so an index holds only until the rows are rebuilt. Coroutines that wait can outlive the
 * model, so they test a QPointer before they touch the rows again.
 */
#include "core/devices/kinds/vlan_switch/port_editor_model.h"

#include "core/common/command_queue.h"
#include "core/common/detach.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"

#include <QDebug>
#include <QMap>
#include <QTimer>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace kelzo::vlanswitch {

void PortEditorModel::editorLog(const QString &line)
{
    qInfo().noquote() << line;
}

QString PortEditorModel::errorOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The rules are read once here and steer the editor from then on. ports is called at once and so
// must not be null, while a null device is allowed for.
PortEditorModel::PortEditorModel(DeviceObject *device, VlanPortEditing *ports, QObject *parent)
    : QObject(parent), m_device(device), m_ports(ports), m_rules(ports->portEditingRules())
{
}

DeviceObject *PortEditorModel::device() const
{
    return m_device;
}

// The device is tested first, so m_ports is not called once the device is gone.
bool PortEditorModel::sendsEdits() const
{
    return m_device && m_ports->sendsPortEdits();
}

PortEditorModel::~PortEditorModel()
{
    // The timers are children of the model and are deleted with it; stopping them keeps a timeout
    // from starting a change on a model being torn down.
    for (QTimer *timer : std::as_const(m_saveTimers))
        timer->stop();
    m_saveTimers.clear();
    m_saveTimerOrder.clear();
    m_savesInFlight.clear();
    if (m_saveConfigurationTimer)
        m_saveConfigurationTimer->stop();
}

// Emits only on a real change. load() and saveStaged() clear m_busy directly instead, so their
// final changed() covers the rows and the busy state together.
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
    QPointer<DeviceObject> device = m_device;
    if (!device)
        co_return;
    if (sendsEdits()) {
        setBusy(true);
        try {
            co_await m_ports->readEditablePorts();
        } catch (const std::exception &error) {
            // A failed read is only logged; the rows are then built from what editablePorts()
            // holds.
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
    for (const EditablePort &port : m_ports->editablePorts()) {
        Row row;
        row.port = port.port;
        row.switchId = port.switchId;
        row.number = port.number;
        row.storedName = port.name;
        row.alias = port.name;
        row.type = port.role ? typeOfRole(*port.role) : kUnknown;
        row.loadedType = row.type;
        // A staged row keeps its loaded VLAN whatever its type: made an
        // input, it starts on it.
        if (m_rules.stagesEdits ? port.vlan > 0 : port.role == PortRole::input && port.vlan >= kMinVlan)
            row.inputId = QString::number(port.vlan);
        m_rows.append(row);
    }
    // Staged rows show no mark until something is edited.
    if (!m_rules.stagesEdits)
        refreshInputIdValidity();
}

QStringList PortEditorModel::types() const
{
    QStringList types{kInput, kOutput, kSwitch};
    if (m_rules.trunkPorts)
        types.append(kTrunk);
    return types;
}

// ---- Numbering

int PortEditorModel::switchIdOf(int row) const
{
    // A row without a switch counts as switch 0 for grouping, filters and labels.
    return m_rows.at(row).switchId.value_or(0);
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
    return m_rows.at(row).port;
}

int PortEditorModel::localPortNumber(int row) const
{
    return m_rows.at(row).number;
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

// Gives the ports that selectIndices() leaves out. With lastFourAreUplinks these are the four
// highest numbers, so 1 to 28 gives 25 to 28. Otherwise the highest number decides: 52 gives 47
// and 48, 28 gives 23 and 24, and 10 gives none.
QSet<int> PortEditorModel::managementPortNumbersFor(int switchId) const
{
    const QList<int> ports = sortedLocalPortsForSwitch(switchId);
    if (m_rules.lastFourAreUplinks) {
        const QList<int> last = ports.mid(std::max<qsizetype>(0, ports.size() - 4));
        return QSet<int>(last.begin(), last.end());
    }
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
        // Worked out once per switch, since each call collects and sorts that switch's ports.
        if (!management.contains(id))
            management.insert(id, managementPortNumbersFor(id));
        if (!management.value(id).contains(localPortNumber(i)))
            kept.append(i);
    }
    return kept;
}

// Groups appear in the order their switch first turns up: rows 0, 1, 2 on switches 2, 1, 2 give
// switch 2 with rows 0 and 2, then switch 1 with row 1.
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
    return m_device ? m_ports->switchTitle(switchId) : QStringLiteral("Switch ") + QString::number(switchId);
}

// ---- Filters

bool PortEditorModel::matchesFilter(int row, const QString &query) const
{
    // The query must already be trimmed and in lower case, as visibleIndices() prepares it,
    // because the row texts are lowered before the comparison.
    const Row &r = m_rows.at(row);
    if (switchFilter && *switchFilter != switchIdOf(row))
        return false;
    if (typeFilter && *typeFilter != r.type)
        return false;
    if (query.isEmpty())
        return true;
    return r.alias.toLower().contains(query) || QString::number(localPortNumber(row)).contains(query)
           || QString::number(r.port).contains(query) || (QStringLiteral("s") + QString::number(switchIdOf(row))).contains(query)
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

// Adds to the selection and skips management ports; toggleSelected() and selectPortRange() do take
// them.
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

// Replaces the selection on this switch and leaves that of other switches alone. The ends may come
// in either order: 8 and 5 select 5 to 8.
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
    const qsizetype n = ports.size();
    // With lastFourAreUplinks the halves are taken below the uplinks. Ports 1 to 28 give a top of
    // 24 and a middle of 12, so the halves are 1 to 12 and 13 to 24. Without uplinks, or with
    // fewer than five ports, the highest port is the top.
    const int top = m_rules.lastFourAreUplinks && n >= 5 ? ports.at(n - 5) : ports.last();
    const int middle = (ports.first() + top) / 2;
    if (second)
        selectPortRange(switchId, middle + 1, top);
    else
        selectPortRange(switchId, ports.first(), middle);
}

void PortEditorModel::selectLastFour(int switchId)
{
    const QList<int> ports = sortedLocalPortsForSwitch(switchId);
    if (ports.isEmpty())
        return selectPortRange(switchId, 1, 1);
    selectPortRange(switchId, ports.at(std::max<qsizetype>(0, ports.size() - 4)), ports.last());
}

bool PortEditorModel::allSelectableSelected(const QList<int> &rows) const
{
    // When the rows are all management ports, these are tested themselves, so that such a group
    // can still show as selected.
    const QList<int> selectable = withoutManagementPorts(rows);
    const QList<int> &checked = selectable.isEmpty() ? rows : selectable;
    // all_of is true for an empty list, which would show an empty group as selected.
    if (checked.isEmpty())
        return false;
    return std::all_of(checked.begin(), checked.end(), [this](int i) { return m_selected.contains(i); });
}

QString PortEditorModel::summaryText() const
{
    int inputs = 0, outputs = 0, trunks = 0, others = 0, changedRows = 0;
    for (const Row &row : m_rows) {
        if (row.type == kInput)
            ++inputs;
        else if (row.type == kOutput)
            ++outputs;
        else if (row.type == kTrunk && m_rules.trunkPorts)
            ++trunks;
        else
            ++others;
        changedRows += row.changedFields.isEmpty() ? 0 : 1;
    }
    QString text = QStringLiteral("%1 in · %2 out · %3 sw").arg(inputs).arg(outputs).arg(others);
    if (m_rules.trunkPorts)
        text += QStringLiteral(" · %1 trunk").arg(trunks);
    if (m_rules.stagesEdits && changedRows > 0)
        text += QStringLiteral(" · %1 changed").arg(changedRows);
    return text;
}

// ---- Edits

void PortEditorModel::editAlias(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row &r = m_rows[row];
    r.alias = text;
    // Edits sent on Save are checked and marked when the user asks.
    if (!m_rules.appliesWhileTyping && !m_rules.stagesEdits)
        return;
    flagName(r.invalidFields, nameIsValid(text));
    markFieldChanged(r.changedFields, kAlias);
    // Called for an invalid name too: it replaces the timer of an earlier text, and applyChange()
    // drops the name when the pause ends.
    savePortChange(row, kAlias);
    emit changed();
}

void PortEditorModel::editInputId(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].inputId = text;
    // All rows are checked again, because this edit can create or resolve a duplicate in another
    // row.
    refreshInputIdValidity();
    markFieldChanged(m_rows[row].changedFields, kInputId);
    // An invalid id starts no timer. One still pending from earlier text reads the row when it
    // fires, and applyChange() then turns the id down.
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

// Neither emits nor saves, so that applyBatch() can change many rows before it notifies once.
void PortEditorModel::setPortType(int row, const QString &type)
{
    if (m_rows[row].type == type)
        return;
    m_rows[row].type = type;
    markFieldChanged(m_rows[row].changedFields, kType);
    refreshInputIdValidity();
}

// Rebuilds the input id marks of the whole editor. The first pass marks ids that are no number or
// out of range and collects the others by text; the second marks every row of an id used more than
// once. Switches are not told apart, so two inputs on 12 clash even on different switches.
void PortEditorModel::refreshInputIdValidity()
{
    QHash<QString, QList<int>> byId;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        row.invalidFields.removeAll(kInputId);
        if (row.type != kInput || !m_rules.editsVlans)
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
    return vlanswitch::suggestedNextInputId(types, ids);
}

// With namePattern set, aliasIsValid() alone decides. Otherwise the trimmed length counts, and a
// maxNameLength of 0 or less sets no limit.
bool PortEditorModel::nameIsValid(const QString &text) const
{
    if (m_rules.namePattern)
        return aliasIsValid(text);
    return m_rules.maxNameLength <= 0 || text.trimmed().size() <= m_rules.maxNameLength;
}

// Works the marks out afresh by comparing each row with storedName and loadedType, so a field
// edited back to its old value is no longer marked.
void PortEditorModel::validateAll()
{
    for (Row &row : m_rows) {
        row.invalidFields.clear();
        row.changedFields.clear();
        if (!nameIsValid(row.alias))
            row.invalidFields.append(kAlias);
        if (row.alias.trimmed() != row.storedName)
            row.changedFields.append(kAlias);
        if (row.type != row.loadedType)
            row.changedFields.append(kType);
    }
    emit changed();
}

QCoro::Task<PortEditorModel::SaveResult> PortEditorModel::saveChangedRows()
{
    QPointer<PortEditorModel> self(this);
    QPointer<DeviceObject> device = m_device;
    VlanPortEditing *ports = m_ports;
    SaveResult result;
    validateAll();
    struct Sent
    {
        int row;
        // Name and type are kept as sent, because the row may be edited while the answers are
        // awaited.
        QString name;
        QString type;
        QCoro::Task<bool> taken;
    };
    std::vector<Sent> sent;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        if (row.changedFields.isEmpty() || !device)
            continue;
        const QString name = row.alias.trimmed();
        const std::optional<PortRole> role = row.type == kUnknown ? std::nullopt : std::optional(roleOfType(row.type));
        // The task starts on creation, so the writes for all changed rows are begun before the
        // first answer is awaited.
        sent.push_back({i, name, row.type, ports->applyPortRole(row.port, role, name)});
    }
    // Every answer is awaited; the rows are touched only while the editor is there.
    for (Sent &each : sent) {
        bool taken = false;
        try {
            taken = co_await std::move(each.taken);
        } catch (const std::exception &error) {
            editorLog(QStringLiteral("Error sending a port change: ") + errorOf(error));
        }
        (taken ? result.saved : result.refused).append(each.row);
    }
    if (!self)
        co_return result;
    for (const Sent &each : sent) {
        if (!result.saved.contains(each.row) || each.row >= m_rows.size())
            continue;
        Row &row = m_rows[each.row];
        // The stored values become what was sent. Text typed during the wait still differs from
        // storedName, and the next validateAll() marks it again.
        row.storedName = each.name;
        if (each.type != kUnknown)
            row.loadedType = each.type;
        row.changedFields.clear();
    }
    emit changed();
    co_return result;
}

void PortEditorModel::resetEdits()
{
    initializeRows();
    emit changed();
    emit message(QStringLiteral("Fields reset to last saved state."), 2, false);
}

QCoro::Task<StagedSave> PortEditorModel::saveStaged()
{
    QPointer<PortEditorModel> self(this);
    QPointer<DeviceObject> device = m_device;
    VlanPortEditing *ports = m_ports;
    // A save already running blocks a second one, since both would send the same marked rows.
    if (m_busy || !device)
        co_return StagedSave{StagedSave::Result::failed, QStringLiteral("Busy"), {}};
    refreshInputIdValidity();
    QList<StagedPort> staged;
    for (const Row &row : std::as_const(m_rows))
        staged.append({row.port, row.alias, row.inputId, row.type, row.changedFields, row.invalidFields});
    setBusy(true);
    StagedSave result;
    try {
        result = co_await ports->saveStagedPorts(staged);
    } catch (const std::exception &error) {
        result = {StagedSave::Result::failed, errorOf(error), {}};
    }
    if (!self)
        co_return result;
    // After any other result the marks stay, so the same edits can be saved again.
    if (result.result == StagedSave::Result::saved || result.result == StagedSave::Result::savedWithErrors) {
        for (Row &row : m_rows) {
            // A port whose writes did not all go through goes out again next time.
            if (result.stillMarked.contains(row.port)) {
                // The port needs at least one mark to count as edited. If it has none, it gets the
                // input id for an input and the type for anything else.
                if (row.changedFields.isEmpty())
                    markFieldChanged(row.changedFields, row.type == kInput ? kInputId : kType);
                continue;
            }
            row.changedFields.clear();
            row.storedName = row.alias;
            row.loadedType = row.type;
        }
    }
    m_busy = false;
    emit changed();
    co_return result;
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

// Finds the next free VLAN from start within the allowed range and reserves it in used. With 10
// and 11 taken, a start of 10 gives 12 going up, and a start of 11 gives 9 going down. Nothing is
// returned when the range ends before a free one is found.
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
    // The set has no fixed order; sorting makes VLANs and name numbers run along the rows.
    std::sort(rows.begin(), rows.end());
    QSet<int> used;
    for (int i = 0; i < m_rows.size(); ++i) {
        // Selected rows are left out, so their present VLANs can be handed out again.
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
            // The type comes first, so a row turned into an input here also gets a VLAN below.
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
                // The next search starts past this one: from 10 with 11 taken, three rows get 10,
                // 12 and 13.
                vlanStart = batch.vlanDescending ? *vlan - 1 : *vlan + 1;
            }
        }
        if (!batch.aliasPrefix.isEmpty()) {
            int number = localPortNumber(i);
            if (batch.aliasStart) {
                // Held at 0: counting down from 1 gives 1, 0, 0. The counter moves with each
                // selected row, whatever its type.
                number = std::max(0, batch.aliasDescending ? *batch.aliasStart - aliasCounter : *batch.aliasStart + aliasCounter);
                ++aliasCounter;
            }
            m_rows[i].alias = batch.aliasPrefix + QString::number(number);
            flagName(m_rows[i].invalidFields, nameIsValid(m_rows[i].alias));
            markFieldChanged(m_rows[i].changedFields, kAlias);
            fields.append(kAlias);
        }
        if (!fields.isEmpty())
            noted.append({i, fields});
    }
    // Checked once after all rows have their new ids, because duplicates depend on the whole set.
    // The writes follow, so a field marked invalid is not sent.
    refreshInputIdValidity();
    emit changed();
    for (const auto &[row, fields] : noted)
        for (const QString &field : fields)
            if (!m_rows.at(row).invalidFields.contains(field))
                savePortChange(row, field);
    if (m_rules.stagesEdits)
        emit message(QStringLiteral("Updated %1 ports. Save to apply.").arg(rows.size()), 2, false);
    else
        emit message(QStringLiteral("Updated %1 ports.").arg(rows.size()), 2, false);
}

// Hands the port and VLAN of each input above VLAN 1 to repairInputVlans(). Nothing is awaited
// here, so the busy state is set and cleared within one call.
QCoro::Task<> PortEditorModel::fixInputVlans()
{
    if (!sendsEdits())
        co_return;
    setBusy(true);
    try {
        QList<QPair<int, int>> inputs;
        for (const Row &row : std::as_const(m_rows)) {
            const qint64 vlan = decimalOf(row.inputId).value_or(0);
            if (row.type == kInput && vlan > 1)
                inputs.append({row.port, int(vlan)});
        }
        m_ports->repairInputVlans(inputs);
        emit message(QStringLiteral("Queued fixes for %1 input ports.").arg(inputs.size()), 4, false);
    } catch (const std::exception &error) {
        editorLog(QStringLiteral("Error fixing input VLANs: ") + errorOf(error));
        emit message(QStringLiteral("Error fixing inputs: ") + errorOf(error), 4, true);
    }
    setBusy(false);
}

} // namespace kelzo::vlanswitch
