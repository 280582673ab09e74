#include "ui/tools/provisioning/bench/bench_change_follower.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

#include <QTimer>

namespace kelzo::provisioning {

BenchChangeFollower::BenchChangeFollower(AvBulkProvisionController &controller, QObject *owner,
                                         std::function<void()> refresh)
    : QObject(owner), m_controller(controller), m_refresh(std::move(refresh))
{
    connect(&m_controller, &AvBulkProvisionController::changed, this, &BenchChangeFollower::schedule);
}

void BenchChangeFollower::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        if (!m_controller.isDisposed())
            m_refresh();
    });
}

} // namespace kelzo::provisioning
