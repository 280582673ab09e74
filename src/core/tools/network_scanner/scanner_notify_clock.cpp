#include "core/tools/network_scanner/scanner_notify_clock.h"

namespace kelzo::scanner {

SteadyNotifyClock::SteadyNotifyClock()
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (m_fire)
            m_fire();
    });
}

void SteadyNotifyClock::startOnce(int delay_ms, std::function<void()> fire)
{
    m_fire = std::move(fire);
    m_timer.start(delay_ms);
}

} // namespace kelzo::scanner
