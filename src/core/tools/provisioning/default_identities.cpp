#include "core/tools/provisioning/default_identities.h"

namespace kelzo::provisioning {

DefaultIdentity DefaultIdentities::forModel(EndpointModel model, DeviceRole role)
{
    const bool encoder = role == DeviceRole::encoder;
    switch (model) {
    case EndpointModel::kv604:
    case EndpointModel::kv605:
        // Every unit of the line leaves the factory with the same MAC of its role.
        return encoder ? DefaultIdentity{QStringLiteral("192.168.168.55"), QStringLiteral("00:0b:78:00:60:01"), false}
                       : DefaultIdentity{QStringLiteral("192.168.168.56"), QStringLiteral("00:0b:78:00:60:02"), false};
    case EndpointModel::kv627:
    case EndpointModel::kv628:
        return DefaultIdentity{encoder ? QStringLiteral("192.168.1.11") : QStringLiteral("192.168.1.12"), std::nullopt,
                               true};
    case EndpointModel::kv763:
        return DefaultIdentity{QStringLiteral("192.168.0.200"), std::nullopt, true};
    default:
        return DefaultIdentity{QStringLiteral("TBD"), QStringLiteral("TBD"), false};
    }
}

bool DefaultIdentities::supportsProvisioning(EndpointModel model)
{
    switch (model) {
    case EndpointModel::kv604:
    case EndpointModel::kv605:
    case EndpointModel::kv627:
    case EndpointModel::kv628:
    case EndpointModel::kv763:
        return true;
    default:
        return false;
    }
}

} // namespace kelzo::provisioning
