#pragma once

// What a run or a probe learnt about one switch port of a job.
#include "core/common/json.h"
#include "core/tools/provisioning/provisioning_models.h"

#include <QDateTime>
#include <optional>

namespace kelzo::provisioning {

enum class PortLedgerStatus { seen, skipped, provisioned, verified, failed };
template <>
struct EnumNames<PortLedgerStatus> {
    static constexpr std::array<const char *, 5> names{"seen", "skipped", "provisioned", "verified", "failed"};
};

struct PortLedgerEntry {
    int port = 0;
    std::optional<DeviceRole> plannedRole;
    std::optional<QString> factoryIp;
    std::optional<QString> factoryMac;
    std::optional<DeviceRole> seenRole;
    std::optional<QDateTime> seenAt;
    std::optional<QString> assignedIp;
    std::optional<QString> assignedMac;
    std::optional<int> vlanAfter;
    PortLedgerStatus status = PortLedgerStatus::seen;
    std::optional<QDateTime> lastProbedAt;
    std::optional<bool> lastProbeReachable;
    std::optional<QDateTime> updatedAt;

    // provisioned, verified and skipped count as done.
    static bool isDone(PortLedgerStatus status);
    // None when skipped; else the assigned address, else the factory one (trimmed, not empty).
    std::optional<QString> expectedIp() const;

    Json toJson() const;
    static PortLedgerEntry fromJson(const Json &map);
    // An element of the older "portFactorySightings".
    static PortLedgerEntry fromLegacySighting(const Json &map);

    struct Changes {
        QDateTime updatedAt;
        std::optional<DeviceRole> plannedRole = std::nullopt;
        std::optional<QString> factoryIp = std::nullopt;
        std::optional<QString> factoryMac = std::nullopt;
        std::optional<DeviceRole> seenRole = std::nullopt;
        std::optional<QDateTime> seenAt = std::nullopt;
        std::optional<QString> assignedIp = std::nullopt;
        std::optional<QString> assignedMac = std::nullopt;
        std::optional<int> vlanAfter = std::nullopt;
        std::optional<PortLedgerStatus> status = std::nullopt;
        std::optional<QDateTime> lastProbedAt = std::nullopt;
        std::optional<bool> lastProbeReachable = std::nullopt;
        bool clearFactory = false;
        bool clearAssigned = false;
    };
    PortLedgerEntry copyWith(const Changes &changes) const;
    bool operator==(const PortLedgerEntry &) const = default;
};

} // namespace kelzo::provisioning
