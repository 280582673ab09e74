#pragma once

// Ends the socket steps of the scanner that are in flight: a cancel of the
// run, or the end of the time one host is given. It fires once; a step that
// starts after it fired gives up at once, one in flight settles as a time-out.
#include <QObject>
#include <QTimer>
#include <memory>

namespace kelzo::scanner {

class ScanAbort : public QObject
{
    Q_OBJECT
public:
    ScanAbort() = default;

    bool fired() const { return m_fired; }
    void fire()
    {
        if (m_fired)
            return;
        m_fired = true;
        m_timer.stop();
        Q_EMIT aborted();
    }
    // Fires when `upstream` fires (at once when it already has).
    void follow(const std::shared_ptr<ScanAbort> &upstream)
    {
        if (!upstream)
            return;
        if (upstream->fired()) {
            fire();
            return;
        }
        connect(upstream.get(), &ScanAbort::aborted, this, &ScanAbort::fire);
    }
    // Fires after this long, unless it fired before.
    void fireAfter(int timeout_ms)
    {
        if (m_fired)
            return;
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ScanAbort::fire, Qt::UniqueConnection);
        m_timer.start(std::max(0, timeout_ms));
    }

Q_SIGNALS:
    void aborted();

private:
    QTimer m_timer;
    bool m_fired = false;
};

} // namespace kelzo::scanner
