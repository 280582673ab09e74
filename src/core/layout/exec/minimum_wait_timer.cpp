#include "core/layout/exec/minimum_wait_timer.h"

#include <QCoro/QCoroSignal>
#include <algorithm>
#include <limits>

namespace kelzo::layout {

MinimumWaitTimer::MinimumWaitTimer(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MinimumWaitTimer::check);
}

void MinimumWaitTimer::start(qint64 ms)
{
    m_durationNs = std::clamp<qint64>(ms, 0, std::numeric_limits<qint64>::max() / 1'000'000) * 1'000'000;
    m_clock.start();
    arm(ms);
}

void MinimumWaitTimer::arm(qint64 ms)
{
    m_timer.start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
}

void MinimumWaitTimer::check()
{
    const qint64 leftNs = m_durationNs - m_clock.nsecsElapsed();
    if (leftNs > 0) {
        arm((leftNs + 999'999) / 1'000'000);
        return;
    }
    Q_EMIT timeout();
}

QCoro::Task<> waitAtLeast(qint64 ms)
{
    MinimumWaitTimer timer;
    timer.start(ms);
    co_await qCoro(&timer, &MinimumWaitTimer::timeout);
}

} // namespace kelzo::layout
