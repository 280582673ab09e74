#pragma once

// The Run step's main buttons: Start and Stop for port-plan runs, "Add
// encoder" and "Add decoder" for ad-hoc jobs, nothing for bench jobs (the
// bench card carries theirs).
#include "core/tools/provisioning/provisioning_models.h"

#include <QWidget>
#include <functional>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class RunPrimaryActions : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        bool bench = false;
        std::function<void()> onStart;
        std::function<void(DeviceRole)> onAdd;
    };
    RunPrimaryActions(AvBulkProvisionWizard &controller, Inputs in, QWidget *parent = nullptr);
};

} // namespace kelzo::provisioning
