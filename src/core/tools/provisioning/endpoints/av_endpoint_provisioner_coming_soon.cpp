#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_coming_soon.h"

#include "core/tools/provisioning/endpoints/endpoint_unimplemented_exception.h"

namespace kelzo::provisioning {

AvEndpointProvisionerComingSoon::AvEndpointProvisionerComingSoon(QString label) : m_label(std::move(label)) {}

void AvEndpointProvisionerComingSoon::refuse() const
{
    throw EndpointUnimplementedException(m_label + QStringLiteral(" — protocol and factory defaults are TBD"));
}

QCoro::Task<std::optional<EndpointDetection>> AvEndpointProvisionerComingSoon::detect(EndpointDetectionTarget)
{
    refuse();
    co_return std::nullopt;
}

void AvEndpointProvisionerComingSoon::adoptDetected(const EndpointDetection &)
{
    refuse();
}

QCoro::Task<> AvEndpointProvisionerComingSoon::setMac(QString)
{
    refuse();
    co_return;
}

QCoro::Task<> AvEndpointProvisionerComingSoon::setStaticIp(QString, bool)
{
    refuse();
    co_return;
}

QCoro::Task<> AvEndpointProvisionerComingSoon::setMulticastGroup(int)
{
    refuse();
    co_return;
}

QCoro::Task<> AvEndpointProvisionerComingSoon::reboot()
{
    refuse();
    co_return;
}

QCoro::Task<EndpointVerification> AvEndpointProvisionerComingSoon::verify(EndpointExpectation)
{
    co_return EndpointVerification{false, m_label + QStringLiteral(" provisioning is not available yet")};
}

} // namespace kelzo::provisioning
