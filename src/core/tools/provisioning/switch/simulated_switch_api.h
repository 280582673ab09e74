#pragma once

// A switch family the engine cannot drive yet: nothing is sent to it. A
// preview writes each operation into the mutation log; a live run is refused
// at connect, so nothing is reported as done on the switch.
#include "core/tools/provisioning/switch/switch_api.h"

#include <QString>
#include <chrono>

namespace kelzo::provisioning {

class SimulatedSwitchApi : public SwitchApi
{
public:
    static constexpr std::chrono::milliseconds kConnectPause{300};

    SimulatedSwitchApi(SwitchModel model, SwitchMutationLog &log, SwitchDrive drive);

    // Live: throws "Switch model <label> cannot be driven by provisioning yet".
    QCoro::Task<> connect(SwitchConnectionConfig config) override;
    // Every port enabled on VLAN 1, whatever was logged.
    QCoro::Task<SwitchPortSnapshot> getPortSnapshot() override;
    QCoro::Task<> setPortEnabled(int port, bool enabled) override;
    QCoro::Task<> disablePorts(QList<int> ports) override;
    QCoro::Task<> enablePort(int port) override;
    QCoro::Task<> enablePorts(QList<int> ports) override;
    QCoro::Task<> setPortVlan(int port, int vlan) override;
    QCoro::Task<> ensureVlan(int vlan) override;
    QCoro::Task<> saveToBoot() override;
    QCoro::Task<> disconnect() override;

    bool isConnected() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
