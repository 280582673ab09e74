#pragma once

// The time the scanner controller's notification throttle reads and its
// one pending flush; tests put a clock of their own in place.
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace kelzo::scanner {

class ScannerNotifyClock
{
public:
    virtual ~ScannerNotifyClock() = default;
    virtual qint64 now_ms() const = 0;
    // Replaces any pending call.
    virtual void startOnce(int delay_ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool pending() const = 0;
};

// The real clock: a monotonic timer and a one-shot QTimer.
class SteadyNotifyClock : public ScannerNotifyClock
{
public:
    SteadyNotifyClock();
    qint64 now_ms() const override { return m_elapsed.elapsed(); }
    void startOnce(int delay_ms, std::function<void()> fire) override;
    void cancel() override { m_timer.stop(); }
    bool pending() const override { return m_timer.isActive(); }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace kelzo::scanner
