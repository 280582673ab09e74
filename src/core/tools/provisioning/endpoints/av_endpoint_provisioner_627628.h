#pragma once

// The IP681 units (KV-627/628) over their console on port 9999. They keep
// their factory MAC; encoders take a multicast group id. The session held
// for a unit is always ended before an error is raised.
#include "core/devices/kv627/provisioning/ip681_telnet_client.h"
#include "core/tools/provisioning/endpoints/unit_endpoint_provisioner.h"

namespace kelzo::provisioning {

class AvEndpointProvisioner627628 : public UnitEndpointProvisioner
{
public:
    // The pacer is shared by every console client of the application.
    AvEndpointProvisioner627628(DeviceRole role, std::shared_ptr<kv627::Ip681TelnetPacer> pacer,
                                kv627::Ip681TelnetClientSettings settings = {});

    QCoro::Task<std::optional<EndpointDetection>> detect(EndpointDetectionTarget target) override;
    void adoptDetected(const EndpointDetection &detection) override;
    QCoro::Task<> setStaticIp(QString ip, bool waitReachable) override;
    QCoro::Task<> setMulticastGroup(int group) override;
    // Once; with a wait asked by setStaticIp, until the unit reports its new address.
    QCoro::Task<> reboot() override;
    QCoro::Task<EndpointVerification> verify(EndpointExpectation expectation) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
