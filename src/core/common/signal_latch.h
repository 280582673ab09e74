#pragma once

// A one-shot completion that a coroutine can await: the first release() wins,
// later ones are ignored.
#include <QObject>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

namespace kelzo {

class SignalLatch : public QObject
{
    Q_OBJECT
public:
    bool isReleased() const { return m_released; }
    bool release()
    {
        if (m_released)
            return false;
        m_released = true;
        Q_EMIT released();
        return true;
    }

Q_SIGNALS:
    void released();

private:
    bool m_released = false;
};

// Waits at most `timeout_ms` for `sender` to emit `signal`; true when it did.
// The latch that takes the signal lives in the waiting frame: a signal queued
// just as the wait ends by its timeout goes with the latch instead of reaching
// an awaiter that is gone, which awaiting the long-lived sender itself allows.
template <typename Sender, typename Signal>
QCoro::Task<bool> signalWithin(Sender *sender, Signal signal, int timeout_ms)
{
    SignalLatch arrived;
    QObject::connect(sender, signal, &arrived, [&arrived](auto &&...) { arrived.release(); });
    co_await qCoro(&arrived, &SignalLatch::released, std::chrono::milliseconds(timeout_ms));
    co_return arrived.isReleased();
}

} // namespace kelzo
