#pragma once

// Lists, before anything touches the equipment, every action a run of the
// job would take, in order, with the switch or endpoint it addresses and how
// far the model supports that operation.
#include "core/tools/provisioning/planned_action.h"

#include <QList>

namespace kelzo::provisioning {

class ProvisionJob;

class DryRunPlanner
{
public:
    // The job outlives the planner.
    explicit DryRunPlanner(ProvisionJob &job) : m_job(job) {}

    // Throws for a switch-automated job without a switch model, and for a
    // port outside 1–52 in one ("expected 1–52").
    QList<PlannedAction> buildFullPlan() const;

    // "[DRY RUN] phase | target | operation: detail (label) [reference]".
    static QString toLogLine(const PlannedAction &action);
    static QString readinessLabel(ApiReadiness readiness);
    // "1, 2, 3", as plans and run logs list ports.
    static QString listPorts(const QList<int> &ports);

private:
    PlannedAction _switch(const QString &detail, const QString &operation, const QString &phase,
                          std::optional<ApiReadiness> readiness = std::nullopt,
                          std::optional<QString> appReference = std::nullopt) const;
    static PlannedAction endpoint(EndpointModel model, const QString &operation, const QString &phase,
                                  const QString &detail);
    static PlannedAction _installer(const QString &detail, const QString &operation, const QString &phase);

    ProvisionJob &m_job;
};

} // namespace kelzo::provisioning
