#pragma once

// The open gate of a switch-driven run: which port and role, how far the
// run is, the port's record, what the system watches for and has seen, and
// the controls to step between ports, isolate or open the port by hand and
// resume automatic targeting. Drawn from the controller each time.
#include <QFrame>
#include <functional>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class SwitchFactoryDetectCard : public QFrame
{
    Q_OBJECT
public:
    SwitchFactoryDetectCard(AvBulkProvisionWizard &controller, bool recordOpen,
                            std::function<void(bool)> onRecordOpen, QWidget *parent = nullptr);

    static QString headline(const AvBulkProvisionWizard &controller);
    // "Auto 3s", "Manual targeting", "Waiting", "Preview"; empty for none.
    static QString chipText(const AvBulkProvisionWizard &controller);
};

} // namespace kelzo::provisioning
