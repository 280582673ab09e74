#pragma once

// The IP687 units (KV-604/605) over their web pages: the LAN form gives a
// unit its address and MAC and restarts it.
#include "core/devices/kv627/provisioning/ip687_http_client.h"
#include "core/tools/provisioning/endpoints/unit_endpoint_provisioner.h"

#include <chrono>

namespace kelzo::provisioning {

struct Ip687ProvisionerTimings
{
    std::chrono::milliseconds pageTimeout{5000};
    // After an accepted LAN form: the unit restarts before it can answer.
    std::chrono::milliseconds restartWait{15000};
    std::chrono::milliseconds pollInterval{2000};
    std::chrono::milliseconds pollLimit{30000};
};

class AvEndpointProvisioner604605 : public UnitEndpointProvisioner
{
public:
    // The network service outlives the provisioner's operations.
    explicit AvEndpointProvisioner604605(const NetworkInfo *network, Ip687ProvisionerTimings timings = {});

    QCoro::Task<std::optional<EndpointDetection>> detect(EndpointDetectionTarget target) override;
    void adoptDetected(const EndpointDetection &detection) override;
    QCoro::Task<> setMac(QString mac) override;
    QCoro::Task<> setStaticIp(QString ip, bool waitReachable) override;
    QCoro::Task<> reboot() override;
    QCoro::Task<EndpointVerification> verify(EndpointExpectation expectation) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
