#include "core/tools/provisioning/wizard/bench_role_track_ui.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"

namespace kelzo::provisioning {

bool BenchRoleTrackUi::showTracks(const AvBulkProvisionWizard &c)
{
    return c.bench().benchAutoActive() || c.bench().benchCooling(DeviceRole::encoder) || c.bench().benchCooling(DeviceRole::decoder) ||
           c.bench().benchSettling(DeviceRole::encoder) || c.bench().benchSettling(DeviceRole::decoder);
}

BenchRoleTrackView BenchRoleTrackUi::forRole(const AvBulkProvisionWizard &c, const QString &label, DeviceRole role)
{
    BenchRoleTrackView view;
    view.role = role;
    view.label = label;
    if (c.bench().benchBusyRoles().contains(role))
        view.phase = BenchRoleTrackPhase::working;
    else if (c.bench().benchCooling(role))
        view.phase = BenchRoleTrackPhase::cooling;
    else if (c.bench().benchSettling(role))
        view.phase = BenchRoleTrackPhase::settling;
    else if (c.bench().benchAutoActive())
        view.phase = BenchRoleTrackPhase::listening;
    view.awaitedIp = c.bench().benchAwaitedIp(role);
    return view;
}

} // namespace kelzo::provisioning
