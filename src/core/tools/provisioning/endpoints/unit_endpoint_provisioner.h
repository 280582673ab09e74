#pragma once

// What the provisioners of the units on the bench share: the calls a line
// has no use for (a unit that keeps its factory MAC, a line without
// channels) are taken and do nothing, an operation that needs the unit found
// first says so, and a check reports an unreachable or different unit in
// the same words for every line.
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner.h"

namespace kelzo::provisioning {

class UnitEndpointProvisioner : public AvEndpointProvisioner
{
public:
    QCoro::Task<> setMac(QString mac) override;
    QCoro::Task<> setMulticastGroup(int group) override;

    // Throws "detect() must run before <operation>" while `foundAt` is empty.
    static void requireDetected(const QString &foundAt, const QString &operation);
    static EndpointVerification notReachable(const QString &ip);
    // The unit answered at the expected address with another address or MAC.
    static EndpointVerification otherUnit(const EndpointExpectation &expected, const QString &ip, const QString &mac);
};

} // namespace kelzo::provisioning
