/*
 * Decides whether a login check may run now, and turns its answer into the wait before the next
 * one. An attempt first passes the wait, then takes the single checking slot or queues on a latch,
 * and its result is recorded before the queue is woken. The queue, the failure count and the
 * deadline are shared by all attempts on one object.
 */
#include "core/common/login_backoff.h"

#include "core/common/signal_latch.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <algorithm>

namespace kelzo {

LoginBackoff::LoginBackoff(QObject *parent) : QObject(parent) {}

LoginBackoff::~LoginBackoff()
{
    wakeWaiters();
}

void LoginBackoff::wakeWaiters()
{
    // Emptied before the loop, so an attempt that queues again meanwhile lands in the new list,
    // not the one being walked.
    const std::vector<std::shared_ptr<SignalLatch>> waiters = std::exchange(m_waiters, {});
    for (const std::shared_ptr<SignalLatch> &latch : waiters)
        latch->release();
}

void LoginBackoff::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void LoginBackoff::reset()
{
    m_failures = 0;
    m_waitUntil = std::chrono::milliseconds(0);
}

std::chrono::milliseconds LoginBackoff::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::chrono::milliseconds LoginBackoff::waitLeft() const
{
    if (m_failures < kFreeFailures)
        return std::chrono::milliseconds(0);
    return std::max(m_waitUntil - now(), std::chrono::milliseconds(0));
}

void LoginBackoff::record(bool accepted)
{
    if (accepted) {
        reset();
        return;
    }
    ++m_failures;
    if (m_failures < kFreeFailures)
        return;
    // The fifth failure gives 1 s, the ninth 16 s, and the tenth 32 s cut to 30 s; the limit of 16
    // keeps the shift within an int.
    const int doublings = std::min(m_failures - kFreeFailures, 16);
    m_waitUntil = now() + std::min<std::chrono::milliseconds>(kFirstWait * (1 << doublings), kLongestWait);
}

QCoro::Task<LoginBackoff::Verdict> LoginBackoff::attempt(std::function<QCoro::Task<bool>()> check)
{
    QPointer<LoginBackoff> self(this);
    while (true) {
        // Tested again after each wake-up, since the check just ended may have started a wait.
        if (const auto left = waitLeft(); left.count() > 0)
            co_return Verdict{Outcome::tooManyAttempts, left};
        if (!m_checking)
            break;
        const auto turn = std::make_shared<SignalLatch>();
        m_waiters.push_back(turn);
        co_await qCoro(turn.get(), &SignalLatch::released);
        if (!self)
            co_return Verdict{};
    }
    m_checking = true;
    bool accepted = false;
    try {
        accepted = co_await check();
    } catch (const std::exception &) {
        accepted = false;
    }
    // The object may have gone during the check; the answer still stands, but no member may be
    // touched.
    if (!self)
        co_return Verdict{accepted ? Outcome::accepted : Outcome::refused};
    m_checking = false;
    record(accepted);
    wakeWaiters();
    co_return Verdict{accepted ? Outcome::accepted : Outcome::refused};
}

qint64 LoginBackoff::retryAfterSeconds(std::chrono::milliseconds retryAfter)
{
    // Rounds up: 1001 ms gives 2, and 0 ms still gives 1.
    return std::max<qint64>(1, (retryAfter.count() + 999) / 1000);
}

QString LoginBackoff::tooManyAttemptsText(std::chrono::milliseconds retryAfter)
{
    return QStringLiteral("Too many attempts; try again in %1 s.").arg(retryAfterSeconds(retryAfter));
}

} // namespace kelzo
