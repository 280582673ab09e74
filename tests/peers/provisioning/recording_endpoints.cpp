/*
 * Turns the calls on an endpoint provisioner into lines of text. Provisioners from one factory
 * hold a reference to the same RecordingEndpoints, so that object must outlive them, and its list
 * shows their calls in the order they finished. The coroutine methods go through record, which
 * yields, then either throws or appends the line.
 */
#include "peers/provisioning/recording_endpoints.h"

#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace kelzo::test {

using namespace provisioning;

namespace {

// Values are made outside the coroutines: the compiler of this platform may
// destroy a braced temporary in a coroutine's body twice.
std::optional<EndpointDetection> foundAt(const EndpointDetectionTarget &target, int unit)
{
    // The unit number is padded to two decimal digits: unit 3 gives 00:aa:00:00:00:03.
    return EndpointDetection{target.factoryIp, QStringLiteral("00:aa:00:00:00:%1").arg(unit, 2, 10, QLatin1Char('0')),
                             target.role};
}

EndpointVerification verdict(bool ok)
{
    return ok ? EndpointVerification{true, std::nullopt} : EndpointVerification{false, QStringLiteral("Expected another unit")};
}

} // namespace

EndpointProvisionerFactory RecordingEndpoints::factory()
{
    return [this](EndpointModel, DeviceRole) -> std::unique_ptr<AvEndpointProvisioner> {
        ++made;
        return std::make_unique<RecordingEndpointProvisioner>(*this);
    };
}

QCoro::Task<> RecordingEndpointProvisioner::record(QString line)
{
    QTimer tick;
    tick.setSingleShot(true);
    // A zero timer fires on a later pass of the event loop, so the call needs a running loop to
    // finish.
    tick.start(0);
    co_await tick;
    const QString failure = m_target.failWith ? m_target.failWith(line) : QString();
    if (!failure.isEmpty())
        throw KelzoException(failure);
    // Comes after the throw, so a failed call leaves no line.
    m_target.calls.append(line);
}

QCoro::Task<std::optional<EndpointDetection>> RecordingEndpointProvisioner::detect(EndpointDetectionTarget target)
{
    // The line is recorded even when the answer will be that nothing was found.
    co_await record(QStringLiteral("detect ") + target.factoryIp);
    if (!m_target.detectFinds)
        co_return std::nullopt;
    // The unit number is the count of provisioners made by this moment.
    co_return foundAt(target, m_target.made);
}

void RecordingEndpointProvisioner::adoptDetected(const EndpointDetection &detection)
{
    // Not a coroutine: the line is added at once, and failWith is not asked.
    m_target.calls.append(QStringLiteral("adopt ") + detection.ip + QLatin1Char(' ') + detection.mac);
}

QCoro::Task<> RecordingEndpointProvisioner::setMac(QString mac)
{
    co_await record(QStringLiteral("setMac ") + mac);
}

// The second argument is ignored and does not show in the line.
QCoro::Task<> RecordingEndpointProvisioner::setStaticIp(QString ip, bool)
{
    co_await record(QStringLiteral("setStaticIp ") + ip);
}

QCoro::Task<> RecordingEndpointProvisioner::setMulticastGroup(int group)
{
    co_await record(QStringLiteral("setMulticastGroup %1").arg(group));
}

QCoro::Task<> RecordingEndpointProvisioner::reboot()
{
    co_await record(QStringLiteral("reboot"));
}

QCoro::Task<EndpointVerification> RecordingEndpointProvisioner::verify(EndpointExpectation expectation)
{
    co_await record(QStringLiteral("verify ") + expectation.ip + QLatin1Char(' ') + expectation.mac);
    // An unsuccessful check is a returned verdict with a reason; an exception comes only from
    // failWith.
    co_return verdict(m_target.verifyOk);
}

} // namespace kelzo::test
