/*
 * Imitates a switch by writing operations to the mutation log and sending nothing to a device.
 * connect must finish first: it stores the config and sets the connected flag, which the port,
 * VLAN and save calls test before they log. Port numbers are checked before the log entry is
 * written, so a refused call leaves no trace in the log. The state sits behind a shared pointer,
 * so a connect still waiting in its pause keeps it alive.
 */
#include "core/tools/provisioning/switch/simulated_switch_api.h"

#include "core/tools/provisioning/switch_mutation_log.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <algorithm>
#include <optional>

namespace kelzo::provisioning {

struct SimulatedSwitchApi::State
{
    SwitchMutationLog &log;
    SwitchDrive drive;
    QString label;
    std::optional<SwitchConnectionConfig> config;
    bool connected = false;

    // connectSimulated fills config before it sets connected, so code past this check may
    // dereference config.
    void guard() const
    {
        if (!connected)
            throw KelzoException(QStringLiteral("Switch not connected"));
    }
};

namespace simulatedswitch {

// Works on its own copy, so the caller's list keeps its order; duplicates stay in.
QList<int> sorted(QList<int> ports)
{
    std::sort(ports.begin(), ports.end());
    return ports;
}

QCoro::Task<> connectSimulated(std::shared_ptr<SimulatedSwitchApi::State> state, SwitchConnectionConfig config)
{
    // Refused before the pause and before the state changes, so a live connect leaves neither a
    // connection nor a log entry.
    if (state->drive == SwitchDrive::live)
        throw KelzoException(QStringLiteral("Switch model %1 cannot be driven by provisioning yet").arg(state->label));
    co_await QCoro::sleepFor(SimulatedSwitchApi::kConnectPause);
    state->config = config;
    state->connected = true;
    state->log.add(QStringLiteral("connect"), std::nullopt, std::nullopt, config.ip);
}

} // namespace simulatedswitch

SimulatedSwitchApi::SimulatedSwitchApi(SwitchModel model, SwitchMutationLog &log, SwitchDrive drive)
    : m_state(std::shared_ptr<State>(new State{log, drive, SwitchModelExt::catalogName(model), std::nullopt, false}))
{
}

QCoro::Task<> SimulatedSwitchApi::connect(SwitchConnectionConfig config)
{
    return simulatedswitch::connectSimulated(m_state, std::move(config));
}

QCoro::Task<SwitchPortSnapshot> SimulatedSwitchApi::getPortSnapshot()
{
    m_state->guard();
    SwitchPortSnapshot out;
    for (int port = 1; port <= m_state->config->portCount; ++port)
        out.ports.append({port, true, 1});
    co_return out;
}

QCoro::Task<> SimulatedSwitchApi::setPortEnabled(int port, bool enabled)
{
    if (enabled) {
        co_await enablePort(port);
        co_return;
    }
    m_state->guard();
    checkPorts({port});
    m_state->log.add(QStringLiteral("disablePort"), port);
}

QCoro::Task<> SimulatedSwitchApi::disablePorts(QList<int> ports)
{
    m_state->guard();
    // Sorting first makes the log text independent of the caller's order: 7, 3, 5 is logged as
    // 3,5,7. It also decides which bad port is named: for 60, 0 the error reports 0.
    ports = simulatedswitch::sorted(std::move(ports));
    checkPorts(ports);
    m_state->log.add(QStringLiteral("disablePorts"), std::nullopt, std::nullopt, joinPorts(ports));
    co_return;
}

QCoro::Task<> SimulatedSwitchApi::enablePort(int port)
{
    m_state->guard();
    checkPorts({port});
    m_state->log.add(QStringLiteral("enablePort"), port);
    co_return;
}

QCoro::Task<> SimulatedSwitchApi::enablePorts(QList<int> ports)
{
    m_state->guard();
    ports = simulatedswitch::sorted(std::move(ports));
    checkPorts(ports);
    m_state->log.add(QStringLiteral("enablePorts"), std::nullopt, std::nullopt, joinPorts(ports));
    co_return;
}

QCoro::Task<> SimulatedSwitchApi::setPortVlan(int port, int vlan)
{
    m_state->guard();
    checkPorts({port});
    m_state->log.add(QStringLiteral("setPortVlan"), port, vlan);
    co_return;
}

QCoro::Task<> SimulatedSwitchApi::ensureVlan(int vlan)
{
    m_state->guard();
    m_state->log.add(QStringLiteral("ensureVlan"), std::nullopt, vlan);
    co_return;
}

QCoro::Task<> SimulatedSwitchApi::saveToBoot()
{
    m_state->guard();
    m_state->log.add(QStringLiteral("saveToBoot"));
    co_return;
}

QCoro::Task<> SimulatedSwitchApi::disconnect()
{
    // There is no guard here, so a disconnect is logged even when nothing was connected. The
    // config stays, but getPortSnapshot cannot reach it until the next connect.
    m_state->connected = false;
    m_state->log.add(QStringLiteral("disconnect"));
    co_return;
}

bool SimulatedSwitchApi::isConnected() const
{
    return m_state->connected;
}

} // namespace kelzo::provisioning
