#pragma once

// Holds back password guessing at one login. After kFreeFailures failed
// checks in a row, each further attempt waits: 1 s after the fifth failure,
// doubling with every failure after that, up to 30 s. An attempt made while a
// wait runs is refused unchecked ("too many attempts"); a success ends the
// series. Checks run one at a time, so guesses sent in parallel are counted
// as each one ends rather than all passing before the first is known.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kelzo {

class SignalLatch;

class LoginBackoff : public QObject
{
    Q_OBJECT
public:
    // A monotonic clock; tests set their own.
    using Clock = std::function<std::chrono::milliseconds()>;
    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::milliseconds kFirstWait = std::chrono::seconds(1);
    static constexpr std::chrono::milliseconds kLongestWait = std::chrono::seconds(30);

    enum class Outcome { accepted, refused, tooManyAttempts };
    struct Verdict {
        Outcome outcome = Outcome::refused;
        std::chrono::milliseconds retryAfter{0};  // set with TooManyAttempts
    };

    explicit LoginBackoff(QObject *parent = nullptr);
    // Attempts still waiting for their turn are refused.
    ~LoginBackoff() override;

    // An empty clock restores the steady clock.
    void setClock(Clock clock);
    void reset();
    int failuresInARow() const { return m_failures; }
    // How long until the next attempt is checked; zero when it may go now.
    std::chrono::milliseconds waitLeft() const;

    // Awaits `check` (true: the password matched) unless a wait runs, and
    // counts its answer. A check that throws counts as a failure.
    QCoro::Task<Verdict> attempt(std::function<QCoro::Task<bool>()> check);

    // "Too many attempts; try again in N s." (whole seconds, rounded up).
    static QString tooManyAttemptsText(std::chrono::milliseconds retryAfter);
    static qint64 retryAfterSeconds(std::chrono::milliseconds retryAfter);

private:
    std::chrono::milliseconds now() const;
    void record(bool accepted);
    // Wakes every attempt waiting for the check under way.
    void wakeWaiters();

    Clock m_clock;
    int m_failures = 0;
    std::chrono::milliseconds m_waitUntil{0};
    bool m_checking = false;
    // One latch per waiting attempt, released once: a wake-up reaches only an
    // attempt that still waits, and an attempt that ended takes its latch
    // (and any wake-up still on its way) with it.
    std::vector<std::shared_ptr<SignalLatch>> m_waiters;
};

} // namespace kelzo
