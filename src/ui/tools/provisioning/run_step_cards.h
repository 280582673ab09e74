#pragma once

// The cards other screens of the wizard put into the Run step's cockpit: the
// bench auto card of bench jobs, the manual provisioning guide (before a
// run, and for the port or pair a manual run waits on) and the bench
// troubleshooting card. A builder left empty, or one that gives nullptr,
// leaves its place empty.
#include "ui/tools/provisioning/results/manual_provisioning_guide.h"

#include <QWidget>
#include <functional>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

struct RunStepCards {
    using Card = std::function<QWidget *(AvBulkProvisionWizard &, QWidget *parent)>;
    // Stands in for the hero card of bench jobs outside the gates.
    Card benchAuto;
    // activePort: confirms through confirmManualPhysicalConnect, enabled while the run is in progress.
    std::function<QWidget *(AvBulkProvisionWizard &, ManualGuideVariant, QWidget *parent)> manualGuide;
    // Gives nullptr unless the job's bench needs troubleshooting.
    Card benchTroubleshooting;
};

} // namespace kelzo::provisioning
