#pragma once

// Every change the engine made, or in a dry run would make, on the switch.
#include "core/common/json.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace kelzo::provisioning {

struct SwitchMutationEntry {
    QDateTime at;
    QString action;
    std::optional<int> port;
    std::optional<int> vlan;
    std::optional<QString> detail;
    bool operator==(const SwitchMutationEntry &) const = default;
};

class SwitchMutationLog
{
public:
    QList<SwitchMutationEntry> entries;

    void add(const QString &action, std::optional<int> port = std::nullopt, std::optional<int> vlan = std::nullopt,
             std::optional<QString> detail = std::nullopt);
    // {"entries": [...]}, each entry with all five keys.
    Json toJson() const;
    // No object: an empty log.
    static SwitchMutationLog fromJson(const Json *map);
    bool operator==(const SwitchMutationLog &) const = default;
};

} // namespace kelzo::provisioning
