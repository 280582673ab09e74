/*
 * Turns a step's change signals into one deferred refresh, using a flag and a zero-delay timer
 * that both belong to this object.
 */
#include "ui/tools/provisioning/bench/bench_change_follower.h"

#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include <QTimer>

namespace kelzo::provisioning {

BenchChangeFollower::BenchChangeFollower(WizardStepController &step, QObject *owner, std::function<void()> refresh)
    : QObject(owner), m_step(step), m_refresh(std::move(refresh))
{
    connect(&m_step, &WizardStepController::changed, this, &BenchChangeFollower::schedule);
}

void BenchChangeFollower::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        // Tested when the timer fires, not when it is scheduled, since the wizard may be disposed
        // in between.
        if (!m_step.isDisposed())
            m_refresh();
    });
}

} // namespace kelzo::provisioning
