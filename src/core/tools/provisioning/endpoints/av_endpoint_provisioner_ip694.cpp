#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_ip694.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_post_allocate.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QtGlobal>

namespace kelzo::provisioning {

using ip694::Ip694Allocate;
using ip694::Ip694UdpClient;

struct AvEndpointProvisionerIp694::State
{
    Ip694UdpClient udp;
    Ip694ProvisionerTimings timings;
    QString sessionIp;
    QString channelId;
    QString pendingIp;
};

namespace ip694provisioner {

using State = AvEndpointProvisionerIp694::State;

QCoro::Task<std::optional<EndpointDetection>> detectUnit(std::shared_ptr<State> state, EndpointDetectionTarget target)
{
    if (!target.factoryIp.isEmpty())
        AvEndpointProvisioner::checkAddress(target.factoryIp);
    const QList<ip694::Ip694ScanCandidate> candidates = co_await state->udp.scan(state->timings.scanWindow);
    std::optional<ip694::Ip694ScanCandidate> chosen;
    const QString expected = target.expectedMac.value_or(QString());
    if (!expected.isEmpty()) {
        for (const auto &candidate : candidates)
            if (Ip694Allocate::sameChannelId(candidate.channelId, expected)) {
                chosen = candidate;
                break;
            }
    } else if (candidates.size() == 1) {
        chosen = candidates.first();
    } else if (candidates.size() > 1) {
        throw KelzoException(QStringLiteral("Multiple IP694 units discovered (%1); pass expectedMac (zuZe channel id) to "
                                            "select one.")
                                 .arg(candidates.size()));
    }
    if (!chosen)
        co_return std::nullopt;
    const QString address = chosen->address.value_or(QString());
    state->sessionIp = !address.isEmpty()           ? address
                       : !target.factoryIp.isEmpty() ? target.factoryIp
                                                     : ip694::kFactoryAddress;
    state->channelId = Ip694Allocate::normalizeChannelId(chosen->channelId);
    state->pendingIp.clear();
    co_return EndpointDetection{state->sessionIp, state->channelId, target.role};
}

QCoro::Task<bool> pingWithin(std::shared_ptr<State> state, QString ip)
{
    const QDeadlineTimer deadline(state->timings.pingLimit);
    while (true) {
        const bool answered = co_await state->udp.pingReachable(ip);
        if (answered)
            co_return true;
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(state->timings.pingPause);
    }
}

QCoro::Task<> allocate(std::shared_ptr<State> state, QString ip)
{
    AvEndpointProvisioner::checkAddress(ip);
    UnitEndpointProvisioner::requireDetected(state->channelId, QStringLiteral("setStaticIp"));
    const QString sessionIp = state->sessionIp.isEmpty() ? ip694::kFactoryAddress : state->sessionIp;
    AvEndpointProvisioner::checkAddress(sessionIp);
    const bool multicast = sessionIp == ip694::kFactoryAddress || sessionIp.startsWith(QStringLiteral("192.168.0."));
    const QString channel = state->channelId;
    const ip694::Ip694SendResult sent = co_await state->udp.sendAllocate(channel, ip, multicast, sessionIp);
    if (!sent.echo)
        qDebug().noquote() << QStringLiteral("Ip694 allocate: no echo for %1 → %2 (%3)")
                                  .arg(channel, ip, multicast ? QStringLiteral("mcast") : QStringLiteral("uni"));
    state->pendingIp = ip;
    const bool answered = co_await pingWithin(state, ip);
    if (!answered)
        co_await QCoro::sleepFor(state->timings.afterMissedPing);
    const ip694::Ip694PostAllocateResult polish = co_await ip694::Ip694PostAllocate::run(channel, ip, state->udp);
    if (polish.error) {
        qDebug().noquote() << QStringLiteral("Ip694 polish: ") + *polish.error;
    } else {
        QString line = QStringLiteral("Ip694 polish: control=%1 registeAcks=%2").arg(polish.controlIp).arg(polish.acks);
        if (polish.warning)
            line += QStringLiteral(" warn=") + *polish.warning;
        qDebug().noquote() << line;
    }
}

QCoro::Task<EndpointVerification> verifyUnit(std::shared_ptr<State> state, EndpointExpectation expectation)
{
    const QString ip = expectation.ip;
    bool answered = false;
    if (isDeviceIpv4(ip))
        answered = co_await state->udp.pingReachable(ip, state->timings.verifyPing);
    if (!answered)
        co_return UnitEndpointProvisioner::notReachable(ip);
    if (!expectation.mac.isEmpty()) {
        if (!state->channelId.isEmpty() && !Ip694Allocate::sameChannelId(state->channelId, expectation.mac))
            co_return EndpointVerification{false, QStringLiteral("Expected channel %1, session is %2")
                                                      .arg(expectation.mac, state->channelId)};
        const QList<ip694::Ip694ScanCandidate> candidates = co_await state->udp.scan(state->timings.verifyScan);
        for (const auto &candidate : candidates) {
            if (!Ip694Allocate::sameChannelId(candidate.channelId, expectation.mac))
                continue;
            const QString address = candidate.address.value_or(QString());
            if (!address.isEmpty() && address != ip)
                co_return EndpointVerification{false, QStringLiteral("Expected %1, scan reports %2").arg(ip, address)};
        }
    }
    co_return EndpointVerification{true, std::nullopt};
}

} // namespace ip694provisioner

AvEndpointProvisionerIp694::AvEndpointProvisionerIp694(Ip694UdpClient client, Ip694ProvisionerTimings timings)
    : m_state(std::shared_ptr<State>(new State{std::move(client), timings, {}, {}, {}}))
{
}

QCoro::Task<std::optional<EndpointDetection>> AvEndpointProvisionerIp694::detect(EndpointDetectionTarget target)
{
    return ip694provisioner::detectUnit(m_state, std::move(target));
}

void AvEndpointProvisionerIp694::adoptDetected(const EndpointDetection &detection)
{
    m_state->sessionIp = detection.ip;
    m_state->channelId = Ip694Allocate::normalizeChannelId(detection.mac);
    m_state->pendingIp.clear();
}

QCoro::Task<> AvEndpointProvisionerIp694::setStaticIp(QString ip, bool)
{
    return ip694provisioner::allocate(m_state, std::move(ip));
}

QCoro::Task<> AvEndpointProvisionerIp694::reboot()
{
    if (!m_state->pendingIp.isEmpty()) {
        m_state->sessionIp = m_state->pendingIp;
        m_state->pendingIp.clear();
    }
    co_return;
}

QCoro::Task<EndpointVerification> AvEndpointProvisionerIp694::verify(EndpointExpectation expectation)
{
    return ip694provisioner::verifyUnit(m_state, std::move(expectation));
}

} // namespace kelzo::provisioning
