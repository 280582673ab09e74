#pragma once

// The lanes of bench auto for the bench auto card, read from the controller.
#include "core/tools/provisioning/wizard/bench_role_track_view.h"

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class BenchRoleTrackUi
{
public:
    // Bench auto is on, or a lane still waits or settles.
    static bool showTracks(const AvBulkProvisionWizard &controller);
    static BenchRoleTrackView forRole(const AvBulkProvisionWizard &controller, const QString &label, DeviceRole role);
};

} // namespace kelzo::provisioning
