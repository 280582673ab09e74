/*
 * Steps through the delay table one attempt at a time and varies each delay at random; reset
 * starts it over.
 */
#include "core/streams/stream_reconnect_backoff.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace kelzo::streams {

StreamReconnectBackoff::StreamReconnectBackoff(double jitter, std::function<double()> random)
    : m_jitter(jitter), m_random(std::move(random))
{
    if (!m_random)
        m_random = [] { return QRandomGenerator::global()->generateDouble(); };
}

int StreamReconnectBackoff::next_ms()
{
    // Index 5 is the last entry, so later attempts stay at 30 s.
    const int delay = kDelays_ms[std::min(m_attempt, 5)];
    ++m_attempt;
    return jittered_ms(delay);
}

int StreamReconnectBackoff::jittered_ms(int delay_ms)
{
    if (m_jitter == 0)
        return delay_ms;
    const double r = m_random();
    // Maps r from 0..1 to -1..1: with jitter 0.2, 1000 ms becomes 800 at r = 0 and 1000 at r =
    // 0.5.
    return int(std::lround(delay_ms * (1 + (2 * r - 1) * m_jitter)));
}

} // namespace kelzo::streams
