#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_627628.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv627/provisioning/ip681_response_parser.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "platform/kelzo_exception.h"

namespace kelzo::provisioning {

using kv627::Ip681ResponseParser;
using kv627::Ip681TelnetClient;

struct AvEndpointProvisioner627628::State
{
    DeviceRole role;
    Ip681TelnetClient telnet;
    QString currentIp;
    QString pendingIp;
    bool waitForNewAddress = false;
    bool rebooted = false;
};

namespace ip681provisioner {

using State = AvEndpointProvisioner627628::State;

QCoro::Task<std::optional<EndpointDetection>> detectUnit(std::shared_ptr<State> state, EndpointDetectionTarget target)
{
    if (target.factoryIp.isEmpty())
        co_return std::nullopt;
    AvEndpointProvisioner::checkAddress(target.factoryIp);
    const auto settings = co_await state->telnet.readNetworkSettings(target.factoryIp);
    if (!settings)
        co_return std::nullopt;
    state->currentIp = settings->ip;
    state->pendingIp.clear();
    state->waitForNewAddress = false;
    state->rebooted = false;
    co_return EndpointDetection{settings->ip, settings->mac, target.role};
}

QCoro::Task<> sendAddress(std::shared_ptr<State> state, QString current, QString ip)
{
    co_await state->telnet.beginProvisionSession(current);
    const bool applied = co_await state->telnet.applyStaticIp(current, ip);
    if (!applied)
        throw KelzoException(QStringLiteral("telnet set_static_ip rejected at %1 → %2").arg(current, ip));
    const bool dhcpOff = co_await state->telnet.setDhcpOff(current);
    if (!dhcpOff)
        throw KelzoException(QStringLiteral("telnet set_dhcp off failed at %1").arg(current));
}

QCoro::Task<> sendGroup(std::shared_ptr<State> state, QString current, int group)
{
    const bool answered = co_await state->telnet.setGroupId(current, group);
    if (!answered)
        throw KelzoException(QStringLiteral("telnet set_group_id %1 failed at %2").arg(group).arg(current));
}

QCoro::Task<> sendReboot(std::shared_ptr<State> state, QString current)
{
    const bool acknowledged = co_await state->telnet.reboot(current);
    if (!acknowledged)
        throw KelzoException(QStringLiteral("telnet reboot failed at %1").arg(current));
}

// Runs one step on the held session; a failure ends the session before it passes on.
template <typename Step, typename... Args>
QCoro::Task<> endingSessionOnError(std::shared_ptr<State> state, Step step, Args... args)
{
    std::exception_ptr failure;
    try {
        co_await step(state, args...);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await state->telnet.endProvisionSession();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> applyAddress(std::shared_ptr<State> state, QString ip, bool waitReachable)
{
    AvEndpointProvisioner::checkAddress(ip);
    UnitEndpointProvisioner::requireDetected(state->currentIp, QStringLiteral("setStaticIp"));
    AvEndpointProvisioner::checkAddress(state->currentIp);
    co_await endingSessionOnError(state, sendAddress, state->currentIp, ip);
    state->pendingIp = ip;
    state->waitForNewAddress = waitReachable;
    state->rebooted = false;
}

QCoro::Task<> applyGroup(std::shared_ptr<State> state, int group)
{
    if (state->role == DeviceRole::decoder)
        co_return;
    UnitEndpointProvisioner::requireDetected(state->currentIp, QStringLiteral("setMulticastGroup"));
    AvEndpointProvisioner::checkAddress(state->currentIp);
    co_await endingSessionOnError(state, sendGroup, state->currentIp, group);
}

QCoro::Task<> restartUnit(std::shared_ptr<State> state)
{
    if (state->rebooted || state->currentIp.isEmpty())
        co_return;
    AvEndpointProvisioner::checkAddress(state->currentIp);
    co_await endingSessionOnError(state, sendReboot, state->currentIp);
    co_await state->telnet.endProvisionSession();
    state->rebooted = true;
    const QString pending = state->pendingIp;
    if (pending.isEmpty())
        co_return;
    const bool wait = state->waitForNewAddress;
    state->pendingIp.clear();
    state->waitForNewAddress = false;
    if (!wait) {
        state->currentIp = pending;
        co_return;
    }
    const auto found = co_await state->telnet.pollNetworkSettingsAfterApply(pending);
    if (found) {
        state->currentIp = found->ip;
        co_return;
    }
    // Off the bench subnet the unit may simply be out of this computer's reach now.
    if (EndpointBench::isBenchSubnetIp(pending))
        throw KelzoException(QStringLiteral("Device did not answer at %1 after telnet LAN apply. Wait for reboot — do not "
                                            "power-cycle during apply.")
                                 .arg(pending));
    state->currentIp = pending;
}

QCoro::Task<EndpointVerification> verifyUnit(std::shared_ptr<State> state, EndpointExpectation expectation)
{
    const QString ip = expectation.ip;
    const EndpointVerification unreachable = UnitEndpointProvisioner::notReachable(ip);
    if (!isDeviceIpv4(ip))
        co_return unreachable;
    const auto settings = co_await state->telnet.readNetworkSettings(ip);
    if (!settings)
        co_return unreachable;
    if (settings->ip != ip
        || Ip681ResponseParser::normalizeMac(settings->mac) != Ip681ResponseParser::normalizeMac(expectation.mac))
        co_return UnitEndpointProvisioner::otherUnit(expectation, settings->ip, settings->mac);
    if (expectation.multicastGroup && state->role == DeviceRole::encoder) {
        const std::optional<int> group = co_await state->telnet.readGroupId(ip);
        if (group != expectation.multicastGroup)
            co_return EndpointVerification{false, QStringLiteral("Expected group %1, got %2")
                                                      .arg(*expectation.multicastGroup)
                                                      .arg(group ? QString::number(*group) : QStringLiteral("?"))};
    }
    co_return EndpointVerification{true, std::nullopt};
}

} // namespace ip681provisioner

AvEndpointProvisioner627628::AvEndpointProvisioner627628(DeviceRole role, std::shared_ptr<kv627::Ip681TelnetPacer> pacer,
                                                         kv627::Ip681TelnetClientSettings settings)
    : m_state(std::shared_ptr<State>(new State{role, Ip681TelnetClient(std::move(pacer), settings), {}, {}, false, false}))
{
}

QCoro::Task<std::optional<EndpointDetection>> AvEndpointProvisioner627628::detect(EndpointDetectionTarget target)
{
    return ip681provisioner::detectUnit(m_state, std::move(target));
}

void AvEndpointProvisioner627628::adoptDetected(const EndpointDetection &detection)
{
    m_state->currentIp = detection.ip;
    m_state->pendingIp.clear();
    m_state->waitForNewAddress = false;
    m_state->rebooted = false;
}

QCoro::Task<> AvEndpointProvisioner627628::setStaticIp(QString ip, bool waitReachable)
{
    return ip681provisioner::applyAddress(m_state, std::move(ip), waitReachable);
}

QCoro::Task<> AvEndpointProvisioner627628::setMulticastGroup(int group)
{
    return ip681provisioner::applyGroup(m_state, group);
}

QCoro::Task<> AvEndpointProvisioner627628::reboot()
{
    return ip681provisioner::restartUnit(m_state);
}

QCoro::Task<EndpointVerification> AvEndpointProvisioner627628::verify(EndpointExpectation expectation)
{
    return ip681provisioner::verifyUnit(m_state, std::move(expectation));
}

} // namespace kelzo::provisioning
