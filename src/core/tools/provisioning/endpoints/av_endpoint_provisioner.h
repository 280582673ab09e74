#pragma once

// Speaks to one AV-over-IP endpoint while it is provisioned: finds it at its
// factory address, gives it its static address (and where its line allows a
// MAC and a multicast channel), restarts it and checks it afterwards. Made for
// one unit and one sequence of calls; it keeps what it learnt between them.
// Failures throw KelzoException with texts the bench guide sorts by.
#include "core/tools/provisioning/endpoints/endpoint_values.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace kelzo {
class NetworkInfo;
}

namespace kelzo::kv627 {
class Ip681TelnetPacer;
}

namespace kelzo::provisioning {

// What the provisioners need of the application; both outlive them.
struct EndpointProvisionerServices
{
    const NetworkInfo *network = nullptr;
    std::shared_ptr<kv627::Ip681TelnetPacer> telnetPacer;
};

class AvEndpointProvisioner
{
public:
    virtual ~AvEndpointProvisioner() = default;

    // None when no unit answered.
    virtual QCoro::Task<std::optional<EndpointDetection>> detect(EndpointDetectionTarget target) = 0;
    // A detection made elsewhere, taken as if detect had found it.
    virtual void adoptDetected(const EndpointDetection &detection) = 0;
    virtual QCoro::Task<> setMac(QString mac) = 0;
    // Refuses an address that is not dotted IPv4 before anything is sent.
    virtual QCoro::Task<> setStaticIp(QString ip, bool waitReachable) = 0;
    virtual QCoro::Task<> setMulticastGroup(int group) = 0;
    virtual QCoro::Task<> reboot() = 0;
    // Never throws for a unit that does not match: the result says why.
    virtual QCoro::Task<EndpointVerification> verify(EndpointExpectation expectation) = 0;

    static std::unique_ptr<AvEndpointProvisioner> forModel(EndpointModel model, DeviceRole role,
                                                           const EndpointProvisionerServices &services);

    // Throws "Endpoint IP must be an IPv4 address" unless `ip` is dotted IPv4.
    static void checkAddress(const QString &ip);
};

} // namespace kelzo::provisioning
