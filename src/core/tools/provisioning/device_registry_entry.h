#pragma once

// One endpoint that a provisioning run has handled.
#include "core/common/json.h"
#include "core/tools/provisioning/provisioning_models.h"

#include <QDateTime>
#include <optional>

namespace kelzo::provisioning {

enum class ProvisioningStatus { pending, provisioning, provisioned, verified, failed, reset, skipped };
template <>
struct EnumNames<ProvisioningStatus> {
    static constexpr std::array<const char *, 7> names{"pending", "provisioning", "provisioned", "verified",
                                                       "failed", "reset", "skipped"};
};

struct DeviceRegistryEntry {
    QString id;
    EndpointModel endpointModel = EndpointModel::kv627;
    DeviceRole role = DeviceRole::encoder;
    int port = 0;
    std::optional<QString> defaultMac;
    std::optional<QString> defaultIp;
    std::optional<QString> assignedMac;
    std::optional<QString> assignedIp;
    int vlanBefore = 1;
    int vlanAfter = 1;
    std::optional<int> encoderIndex;
    std::optional<int> multicastGroup;
    ProvisioningStatus status = ProvisioningStatus::pending;
    std::optional<QString> lastError;
    std::optional<QDateTime> updatedAt;

    // All fifteen keys, null where there is no value.
    Json toJson() const;
    static DeviceRegistryEntry fromJson(const Json &map);
    struct Changes {
        std::optional<QString> assignedIp = std::nullopt;
        std::optional<QString> assignedMac = std::nullopt;
        std::optional<int> vlanAfter = std::nullopt;
        std::optional<int> multicastGroup = std::nullopt;
        std::optional<ProvisioningStatus> status = std::nullopt;
        std::optional<QDateTime> updatedAt = std::nullopt;
        // Always taken: a copy made without one has no last error.
        std::optional<QString> lastError = std::nullopt;
    };
    DeviceRegistryEntry copyWith(const Changes &changes) const;
    bool operator==(const DeviceRegistryEntry &) const = default;
};

} // namespace kelzo::provisioning
