#include "core/tools/provisioning/endpoints/av_endpoint_provisioner.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_604605.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_627628.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_coming_soon.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_ip694.h"
#include "platform/kelzo_exception.h"

namespace kelzo::provisioning {

namespace endpointfactory {

QString comingSoonLabel(EndpointModel model)
{
    switch (model) {
    case EndpointModel::kv713:
        return QStringLiteral("KV-IP691E (kv713)");
    case EndpointModel::kv714:
        return QStringLiteral("KV-IP691D (kv714)");
    case EndpointModel::kv702:
        return QStringLiteral("KV-IP697E (kv702)");
    case EndpointModel::kv703:
        return QStringLiteral("KV-IP697D (kv703)");
    case EndpointModel::kv731:
        return QStringLiteral("KV-IP726E (kv731)");
    case EndpointModel::kv732:
        return QStringLiteral("KV-IP726D (kv732)");
    case EndpointModel::kv604:
    case EndpointModel::kv605:
    case EndpointModel::kv627:
    case EndpointModel::kv628:
    case EndpointModel::kv763:
        break;
    }
    return EndpointModelExt::dropdownLabel(model);
}

} // namespace endpointfactory

std::unique_ptr<AvEndpointProvisioner> AvEndpointProvisioner::forModel(EndpointModel model, DeviceRole role,
                                                                       const EndpointProvisionerServices &services)
{
    switch (model) {
    case EndpointModel::kv604:
    case EndpointModel::kv605:
        return std::make_unique<AvEndpointProvisioner604605>(services.network);
    case EndpointModel::kv627:
    case EndpointModel::kv628:
        return std::make_unique<AvEndpointProvisioner627628>(role, services.telnetPacer);
    case EndpointModel::kv763:
        return std::make_unique<AvEndpointProvisionerIp694>(
            ip694::Ip694UdpClient(std::nullopt, QStringLiteral("192.168.0."), services.network));
    case EndpointModel::kv713:
    case EndpointModel::kv714:
    case EndpointModel::kv702:
    case EndpointModel::kv703:
    case EndpointModel::kv731:
    case EndpointModel::kv732:
        break;
    }
    return std::make_unique<AvEndpointProvisionerComingSoon>(endpointfactory::comingSoonLabel(model));
}

void AvEndpointProvisioner::checkAddress(const QString &ip)
{
    if (!isDeviceIpv4(ip))
        throw KelzoException(QStringLiteral("Endpoint IP must be an IPv4 address"));
}

} // namespace kelzo::provisioning
