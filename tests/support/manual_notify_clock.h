#pragma once

// A notification clock for the controllers' throttles that moves only when
// the test says so; the pending flush fires then.
#include "core/tools/network_scanner/scanner_notify_clock.h"

#include <functional>
#include <utility>

namespace kelzo::test {

class ManualNotifyClock : public scanner::ScannerNotifyClock
{
public:
    qint64 now_ms() const override { return m_now; }
    void startOnce(int delay_ms, std::function<void()> fire) override
    {
        m_due = m_now + delay_ms;
        m_fire = std::move(fire);
    }
    void cancel() override { m_fire = nullptr; }
    bool pending() const override { return bool(m_fire); }
    void advance(qint64 ms)
    {
        m_now += ms;
        if (m_fire && m_due <= m_now)
            std::exchange(m_fire, nullptr)();
    }

private:
    qint64 m_now = 1000;
    qint64 m_due = 0;
    std::function<void()> m_fire;
};

} // namespace kelzo::test
