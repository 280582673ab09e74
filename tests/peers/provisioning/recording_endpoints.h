#pragma once

// Endpoint provisioners in memory for the engine's tests: each finds a unit
// at the factory address with a MAC of its own, records every call as a line
// ("setStaticIp 10.0.0.5") and fails a call when asked. Sends nothing.
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner.h"
#include "core/tools/provisioning/verification_pass.h"

#include <QStringList>
#include <functional>

namespace kelzo::test {

struct RecordingEndpoints
{
    QStringList calls;
    // Asked with each call's line; a text throws as the call's error.
    std::function<QString(const QString &)> failWith;
    // What verify answers when it does not throw.
    bool verifyOk = true;
    bool detectFinds = true;
    int made = 0;

    provisioning::EndpointProvisionerFactory factory();
};

class RecordingEndpointProvisioner : public provisioning::AvEndpointProvisioner
{
public:
    explicit RecordingEndpointProvisioner(RecordingEndpoints &target) : m_target(target) {}

    QCoro::Task<std::optional<provisioning::EndpointDetection>> detect(provisioning::EndpointDetectionTarget target) override;
    void adoptDetected(const provisioning::EndpointDetection &detection) override;
    QCoro::Task<> setMac(QString mac) override;
    QCoro::Task<> setStaticIp(QString ip, bool waitReachable) override;
    QCoro::Task<> setMulticastGroup(int group) override;
    QCoro::Task<> reboot() override;
    QCoro::Task<provisioning::EndpointVerification> verify(provisioning::EndpointExpectation expectation) override;

private:
    QCoro::Task<> record(QString line);
    RecordingEndpoints &m_target;
};

} // namespace kelzo::test
