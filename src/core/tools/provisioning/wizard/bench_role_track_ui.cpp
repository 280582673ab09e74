#include "core/tools/provisioning/wizard/bench_role_track_ui.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

namespace kelzo::provisioning {

bool BenchRoleTrackUi::showTracks(const AvBulkProvisionController &c)
{
    return c.benchAutoActive() || c.benchCooling(DeviceRole::encoder) || c.benchCooling(DeviceRole::decoder) ||
           c.benchSettling(DeviceRole::encoder) || c.benchSettling(DeviceRole::decoder);
}

BenchRoleTrackView BenchRoleTrackUi::forRole(const AvBulkProvisionController &c, const QString &label, DeviceRole role)
{
    BenchRoleTrackView view;
    view.role = role;
    view.label = label;
    if (c.benchBusyRoles().contains(role))
        view.phase = BenchRoleTrackPhase::working;
    else if (c.benchCooling(role))
        view.phase = BenchRoleTrackPhase::cooling;
    else if (c.benchSettling(role))
        view.phase = BenchRoleTrackPhase::settling;
    else if (c.benchAutoActive())
        view.phase = BenchRoleTrackPhase::listening;
    view.awaitedIp = c.benchAwaitedIp(role);
    return view;
}

} // namespace kelzo::provisioning
