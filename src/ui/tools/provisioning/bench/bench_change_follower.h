#pragma once

// Runs a screen's refresh one turn of the loop after its wizard step
// notifies (a button's own press may be what notified), once for any number
// of notifications in between; never after the wizard has closed.
#include <QObject>
#include <functional>

namespace kelzo::provisioning {

class WizardStepController;

class BenchChangeFollower : public QObject
{
    Q_OBJECT
public:
    // The owner holds the follower as its child.
    BenchChangeFollower(WizardStepController &step, QObject *owner, std::function<void()> refresh);

private:
    void schedule();

    WizardStepController &m_step;
    std::function<void()> m_refresh;
    bool m_scheduled = false;
};

} // namespace kelzo::provisioning
