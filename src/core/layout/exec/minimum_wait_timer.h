#pragma once

// The timer of a wait the user set (a macro's delay, a TCP profile's reply
// wait, the pause after a command): it never fires before its time. Qt's
// timers may: a coarse one by up to 5 %, a precise one by a fraction of a
// millisecond, so on each firing what is left, measured on the monotonic
// clock, is waited for again.
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace kelzo::layout {

class MinimumWaitTimer : public QObject
{
    Q_OBJECT
public:
    explicit MinimumWaitTimer(QObject *parent = nullptr);

    // Starts anew; 0 or less fires on the next turn of the loop.
    void start(qint64 ms);
    bool isActive() const { return m_timer.isActive(); }
    Qt::TimerType timerType() const { return m_timer.timerType(); }

Q_SIGNALS:
    // Once per start, when at least its time has passed.
    void timeout();

private:
    void arm(qint64 ms);
    void check();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_durationNs = 0;
};

// Waits at least `ms` (a wait of 0 or less ends on the next turn of the loop).
QCoro::Task<> waitAtLeast(qint64 ms);

} // namespace kelzo::layout
