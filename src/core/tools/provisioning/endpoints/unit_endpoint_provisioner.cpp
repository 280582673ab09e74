#include "core/tools/provisioning/endpoints/unit_endpoint_provisioner.h"

#include "platform/kelzo_exception.h"

namespace kelzo::provisioning {

QCoro::Task<> UnitEndpointProvisioner::setMac(QString)
{
    co_return;
}

QCoro::Task<> UnitEndpointProvisioner::setMulticastGroup(int)
{
    co_return;
}

void UnitEndpointProvisioner::requireDetected(const QString &foundAt, const QString &operation)
{
    if (foundAt.isEmpty())
        throw KelzoException(QStringLiteral("detect() must run before ") + operation);
}

EndpointVerification UnitEndpointProvisioner::notReachable(const QString &ip)
{
    return EndpointVerification{false, QStringLiteral("Device not reachable at %1").arg(ip)};
}

EndpointVerification UnitEndpointProvisioner::otherUnit(const EndpointExpectation &expected, const QString &ip,
                                                        const QString &mac)
{
    return EndpointVerification{false, QStringLiteral("Expected %1 / %2, got %3 / %4").arg(expected.ip, expected.mac, ip, mac)};
}

} // namespace kelzo::provisioning
