#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_604605.h"

#include "core/common/ipv4_text.h"
#include "core/devices/kv627/provisioning/ip687_ping.h"
#include "core/common/value_helpers.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>

namespace kelzo::provisioning {

using kv627::Ip687HttpClient;
using kv627::Ip687LansetParser;

struct AvEndpointProvisioner604605::State
{
    Ip687HttpClient http;
    Ip687ProvisionerTimings timings;
    QString currentIp;
    QString currentMac;
    QString pendingMac;
    bool restartedByApply = false;
};

namespace ip687provisioner {

using State = AvEndpointProvisioner604605::State;

QCoro::Task<std::optional<EndpointDetection>> detectUnit(std::shared_ptr<State> state, EndpointDetectionTarget target)
{
    if (target.factoryIp.isEmpty())
        co_return std::nullopt;
    AvEndpointProvisioner::checkAddress(target.factoryIp);
    const auto page = co_await state->http.readLanSettings(target.factoryIp);
    if (!page)
        co_return std::nullopt;
    state->currentIp = page->ip;
    state->currentMac = page->mac;
    state->pendingMac.clear();
    state->restartedByApply = false;
    co_return EndpointDetection{page->ip, page->mac, target.role};
}

// Whether the unit answers ping and serves its LAN page at ip again.
QCoro::Task<bool> answersAt(std::shared_ptr<State> state, QString ip)
{
    const bool pinged = co_await kv627::ip687Ping(ip);
    if (!pinged)
        co_return false;
    const std::optional<kv627::Ip687LanSettings> page = co_await state->http.readLanSettings(ip);
    co_return page.has_value();
}

QCoro::Task<> applyAddress(std::shared_ptr<State> state, QString ip, bool waitReachable)
{
    AvEndpointProvisioner::checkAddress(ip);
    UnitEndpointProvisioner::requireDetected(state->currentIp, QStringLiteral("setStaticIp"));
    const QString mac = state->pendingMac.isEmpty() ? state->currentMac : state->pendingMac;
    if (mac.isEmpty())
        throw KelzoException(QStringLiteral("MAC not set — call setMac or detect first"));
    const QString oldIp = state->currentIp;
    // A detection handed in from elsewhere goes into the URL too.
    AvEndpointProvisioner::checkAddress(oldIp);
    const kv627::Ip687LanApplyResult result = co_await state->http.applyLanSettings(oldIp, mac, ip);
    if (!result.ok) {
        QString text = QStringLiteral("LAN apply rejected at %1 (%2)").arg(result.postUrl(), result.formBody());
        if (result.status)
            text += QStringLiteral(" HTTP %1").arg(*result.status);
        throw KelzoException(text + QStringLiteral(": ") + result.body);
    }
    state->restartedByApply = true;
    state->currentIp = ip;
    state->currentMac = mac;
    state->pendingMac.clear();
    if (!waitReachable)
        co_return;
    co_await QCoro::sleepFor(state->timings.restartWait);
    const QDeadlineTimer deadline(state->timings.pollLimit);
    while (true) {
        const bool answered = co_await ip687provisioner::answersAt(state, ip);
        if (answered)
            co_return;
        if (deadline.hasExpired())
            break;
        co_await QCoro::sleepFor(state->timings.pollInterval);
    }
    throw KelzoException(QStringLiteral("Device did not answer HTTP at %1 after LAN apply (POST %2 via %3). Device may be "
                                        "stuck — try reboot or power-cycle.")
                             .arg(ip, result.formBody(), oldIp));
}

QCoro::Task<> restartUnit(std::shared_ptr<State> state)
{
    if (state->restartedByApply || state->currentIp.isEmpty())
        co_return;
    const QString ip = state->currentIp;
    AvEndpointProvisioner::checkAddress(ip);
    const bool restarted = co_await state->http.restart(ip);
    if (!restarted)
        throw KelzoException(QStringLiteral("Reboot failed at %1").arg(ip));
}

QCoro::Task<EndpointVerification> verifyUnit(std::shared_ptr<State> state, EndpointExpectation expectation)
{
    const QString ip = expectation.ip;
    if (!isDeviceIpv4(ip))
        co_return UnitEndpointProvisioner::notReachable(ip);
    const auto page = co_await state->http.readLanSettings(ip);
    if (!page)
        co_return UnitEndpointProvisioner::notReachable(ip);
    if (page->ip == ip && Ip687LansetParser::normalizeMac(page->mac) == Ip687LansetParser::normalizeMac(expectation.mac))
        co_return EndpointVerification{true, std::nullopt};
    co_return UnitEndpointProvisioner::otherUnit(expectation, page->ip, page->mac);
}

} // namespace ip687provisioner

AvEndpointProvisioner604605::AvEndpointProvisioner604605(const NetworkInfo *network, Ip687ProvisionerTimings timings)
    : m_state(std::shared_ptr<State>(new State{Ip687HttpClient(network, timings.pageTimeout), timings, {}, {}, {}, false}))
{
}

QCoro::Task<std::optional<EndpointDetection>> AvEndpointProvisioner604605::detect(EndpointDetectionTarget target)
{
    return ip687provisioner::detectUnit(m_state, std::move(target));
}

void AvEndpointProvisioner604605::adoptDetected(const EndpointDetection &detection)
{
    m_state->currentIp = detection.ip;
    m_state->currentMac = detection.mac;
    m_state->pendingMac.clear();
    m_state->restartedByApply = false;
}

QCoro::Task<> AvEndpointProvisioner604605::setMac(QString mac)
{
    m_state->pendingMac = Ip687LansetParser::normalizeMac(mac);
    co_return;
}

QCoro::Task<> AvEndpointProvisioner604605::setStaticIp(QString ip, bool waitReachable)
{
    return ip687provisioner::applyAddress(m_state, std::move(ip), waitReachable);
}

QCoro::Task<> AvEndpointProvisioner604605::reboot()
{
    return ip687provisioner::restartUnit(m_state);
}

QCoro::Task<EndpointVerification> AvEndpointProvisioner604605::verify(EndpointExpectation expectation)
{
    return ip687provisioner::verifyUnit(m_state, std::move(expectation));
}

} // namespace kelzo::provisioning
