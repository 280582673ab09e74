#pragma once

// Runs a screen's refresh one turn of the loop after the wizard controller
// notifies (a button's own press may be what notified), once for any number
// of notifications in between; never after the controller is disposed.
#include <QObject>
#include <functional>

namespace kelzo::provisioning {

class AvBulkProvisionController;

class BenchChangeFollower : public QObject
{
    Q_OBJECT
public:
    // The owner holds the follower as its child.
    BenchChangeFollower(AvBulkProvisionController &controller, QObject *owner, std::function<void()> refresh);

private:
    void schedule();

    AvBulkProvisionController &m_controller;
    std::function<void()> m_refresh;
    bool m_scheduled = false;
};

} // namespace kelzo::provisioning
