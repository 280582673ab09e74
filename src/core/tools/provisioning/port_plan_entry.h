#pragma once

// One port of a job's port plan, and the functions that pick the ports a run
// visits and the ports isolation switches.
#include "core/common/json.h"
#include "core/tools/provisioning/provisioning_names.h"

#include <QList>
#include <optional>

namespace kelzo::provisioning {

enum class PortPlanRole { encoder, decoder, skip };
template <>
struct EnumNames<PortPlanRole> {
    static constexpr std::array<const char *, 3> names{"encoder", "decoder", "skip"};
};

struct PortPlanEntry {
    int port = 0;
    PortPlanRole role = PortPlanRole::skip;
    std::optional<QString> installerLabel;

    Json toJson() const;
    static PortPlanEntry fromJson(const Json &map);
    PortPlanEntry copyWith(std::optional<PortPlanRole> role, std::optional<QString> installerLabel,
                           bool clearInstallerLabel = false) const;
    bool operator==(const PortPlanEntry &) const = default;
};

class PortPlan
{
public:
    // Ports 1 to count, all skipped; empty below 1.
    static QList<PortPlanEntry> defaultPortPlan(int count);
    static QList<PortPlanEntry> activePortPlanEntries(const QList<PortPlanEntry> &plan);
    // With excludeCritical (a switch-isolated job) every port but the
    // critical ones, whatever its role; otherwise the active entries.
    static QList<PortPlanEntry> runPortPlanEntries(const QList<int> &criticalPorts, const QList<PortPlanEntry> &plan,
                                                   bool excludeCritical);
    // Ports 1 to portCount that are not critical.
    static QList<int> isolationPortsForJob(const QList<int> &criticalPorts, int portCount);
};

} // namespace kelzo::provisioning
