#pragma once

// The IP694 units (KV-763) over their UDP "zuZe" frames: found by a scan,
// given their address by allocation to their channel id, which stands in for
// their MAC.
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/tools/provisioning/endpoints/unit_endpoint_provisioner.h"

#include <chrono>

namespace kelzo::provisioning {

struct Ip694ProvisionerTimings
{
    std::chrono::milliseconds scanWindow{3000};
    std::chrono::milliseconds pingLimit{8000};
    std::chrono::milliseconds pingPause{400};
    std::chrono::milliseconds afterMissedPing{500};
    std::chrono::milliseconds verifyPing{2000};
    std::chrono::milliseconds verifyScan{800};
};

class AvEndpointProvisionerIp694 : public UnitEndpointProvisioner
{
public:
    explicit AvEndpointProvisionerIp694(ip694::Ip694UdpClient client, Ip694ProvisionerTimings timings = {});

    // Throws "Multiple IP694 units discovered (n)…" when several answer and no channel id was asked for.
    QCoro::Task<std::optional<EndpointDetection>> detect(EndpointDetectionTarget target) override;
    void adoptDetected(const EndpointDetection &detection) override;
    // By multicast while the unit is talked to on 192.168.0.x, else by unicast;
    // then the decoder set-up, whose outcome only goes to the debug log.
    QCoro::Task<> setStaticIp(QString ip, bool waitReachable) override;
    QCoro::Task<> reboot() override;
    QCoro::Task<EndpointVerification> verify(EndpointExpectation expectation) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
