/*
 * Holds one callback and its due time, which advance() checks after moving the clock.
 */
#pragma once

#include "core/layout/storage/layout_storage.h"

#include <chrono>
#include <functional>
#include <utility>

namespace kelzo::test {

// The debounce countdown of layout saves on a clock the test moves.
class TestClockTimer : public layout::LayoutSaveTimer
{
public:
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        // A second start() replaces the first: started at 0 and again at 300 with 500, it fires at
        // 800.
        m_due = m_now + delay.count();
        m_fire = std::move(fire);
    }
    void cancel() override { m_fire = nullptr; }
    bool isActive() const override { return bool(m_fire); }
    void advance(qint64 ms)
    {
        m_now += ms;
        // Emptied before the call, so the callback may start() anew.
        if (m_fire && m_due <= m_now)
            std::exchange(m_fire, nullptr)();
    }

private:
    qint64 m_now = 0;
    qint64 m_due = 0;
    std::function<void()> m_fire;
};

} // namespace kelzo::test
