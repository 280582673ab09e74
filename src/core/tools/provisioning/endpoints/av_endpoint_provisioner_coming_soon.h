#pragma once

// An endpoint line whose protocol and factory settings are not known yet:
// every operation is refused, and a check always fails.
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner.h"

namespace kelzo::provisioning {

class AvEndpointProvisionerComingSoon : public AvEndpointProvisioner
{
public:
    explicit AvEndpointProvisionerComingSoon(QString label);

    const QString &label() const { return m_label; }

    // These throw EndpointUnimplementedException.
    QCoro::Task<std::optional<EndpointDetection>> detect(EndpointDetectionTarget target) override;
    void adoptDetected(const EndpointDetection &detection) override;
    QCoro::Task<> setMac(QString mac) override;
    QCoro::Task<> setStaticIp(QString ip, bool waitReachable) override;
    QCoro::Task<> setMulticastGroup(int group) override;
    QCoro::Task<> reboot() override;
    QCoro::Task<EndpointVerification> verify(EndpointExpectation expectation) override;

private:
    [[noreturn]] void refuse() const;
    QString m_label;
};

} // namespace kelzo::provisioning
