#pragma once

// Save of "Input/Output Setup": the edited ports checked, every input VLAN
// created on every switch that lacks it (one at a time, before any port
// command), the alias and mode commands queued per switch and run two at a
// time, switch after switch, the outputs that watched a moved input moved
// with it, every switch's configuration stored, and the device's port views
// rebuilt from the edited entries.
#include "core/common/json.h"
#include "core/devices/kinds/vlan_switch/vlan_port_editing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <functional>

namespace kelzo::fabric {

class Device;

// One row of the page: where its entry sits in `ports`, and its edits.
struct PortConfigRow
{
    QString list;
    QString key;
    vlanswitch::StagedPort edit;
};

class PortConfigSave
{
public:
    static constexpr int kSettleMs = 500;
    static constexpr int kStoreMs = 2000;
    using Send = std::function<QCoro::Task<bool>(QString name, QStringList params)>;
    using Action = std::function<QCoro::Task<bool>()>;

    // Rows in page order (switch, then port number).
    PortConfigSave(Device *device, QList<PortConfigRow> rows);
    // Replaces the device's sendCommand.
    void setSender(Send send) { m_send = std::move(send); }

    QCoro::Task<vlanswitch::StagedSave> run();
    // Where each row's entry sits after the views were rebuilt.
    const QList<PortConfigRow> &rows() const { return m_rows; }

    // Marks "inputID" invalid on inputs off 2..4094 or sharing a VLAN.
    static void checkInputIds(QList<PortConfigRow> &rows);
    // Two at a time, in order; false when any completed with false.
    static QCoro::Task<QList<bool>> runInPairs(QList<Action> actions);

private:
    struct Command
    {
        int row;
        QString name;
        QStringList params;
    };
    QCoro::Task<bool> send(QString name, QStringList params);
    QCoro::Task<> createVlans(QList<int> vlans);
    void queue(const QString &address, Command command);
    void stageRow(int row);
    void retargetOutputs(int input, int newVlan, int oldVlan);
    void rebuildViews();

    Device *m_device;
    QList<PortConfigRow> m_rows;
    Send m_send;
    QList<Json> m_entries;
    QList<int> m_snapshot;
    QList<QPair<QString, QList<Command>>> m_queues;
    bool m_ok = true;
    QList<int> m_failedVlans;
    QList<int> m_failedRows;
};

} // namespace kelzo::fabric
