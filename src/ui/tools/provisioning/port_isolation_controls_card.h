#pragma once

// Manual control of a switch-automated job's port isolation: isolate all,
// restore all, refresh the switch's view, pick a focus port and isolate or
// open it, and resume automatic targeting while the run waits in manual
// targeting. Compact, it has no title and no frame, for a host that gives
// its own. It follows the controller and draws itself again on each change.
#include <QFrame>

class QVBoxLayout;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class AvWizardRedrawLatch;

class PortIsolationControlsCard : public QFrame
{
    Q_OBJECT
public:
    PortIsolationControlsCard(AvBulkProvisionWizard &controller, bool compact, QWidget *parent = nullptr);

    // Whether the card shows anything for the controller's job.
    static bool isShownFor(const AvBulkProvisionWizard &controller);
    static bool canRestoreAll(const AvBulkProvisionWizard &controller);
    void refresh();

private:
    AvBulkProvisionWizard &m_controller;
    bool m_compact;
    QVBoxLayout *m_column = nullptr;
    AvWizardRedrawLatch *m_latch = nullptr;
};

} // namespace kelzo::provisioning
