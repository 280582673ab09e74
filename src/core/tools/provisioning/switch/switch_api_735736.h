#pragma once

// The KV-735/736 switches, changed through their CGI: port N is
// isolated on VLAN 3800 + N and opened again on the VLAN planned for it. The
// planned VLANs and the ports this instance isolated survive a reconnect.
#include "core/common/json.h"
#include "core/tools/provisioning/switch/switch_api.h"

#include <QMap>
#include <QSet>
#include <optional>

namespace kelzo::provisioning {

class SwitchApi735736 : public SwitchApi
{
public:
    SwitchApi735736(SwitchMutationLog &log, HttpService &http, SwitchDrive drive);

    // Throws SwitchUnreachableException when the port table cannot be read,
    // SwitchLoginException when the switch refuses the login, and refuses a
    // switch address that is not dotted IPv4 and a preview before any request.
    QCoro::Task<> connect(SwitchConnectionConfig config) override;
    QCoro::Task<SwitchPortSnapshot> getPortSnapshot() override;
    QCoro::Task<> setPortEnabled(int port, bool enabled) override;
    QCoro::Task<> disablePorts(QList<int> ports) override;
    QCoro::Task<> enablePort(int port) override;
    QCoro::Task<> enablePorts(QList<int> ports) override;
    QCoro::Task<> setPortVlan(int port, int vlan) override;
    QCoro::Task<> ensureVlan(int vlan) override;
    QCoro::Task<> saveToBoot() override;
    QCoro::Task<> disconnect() override;

    // The snapshot of the port table a switch listed: a port is disabled when
    // this instance isolated it or its PVID is an isolation VLAN. A switch
    // that lists no ports gets ports 1 to `portCount` as this instance left
    // them, and none without a count.
    static SwitchPortSnapshot snapshotOf(const Json &portTable, const QSet<int> &isolatedPorts,
                                         const QMap<int, int> &plannedVlanByPort, std::optional<int> portCount);

    bool isConnected() const;
    QMap<int, int> plannedVlanByPort() const;
    QSet<int> isolatedPorts() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
