#pragma once

// A one-shot completion that a coroutine can await: the first release() wins,
// later ones are ignored.
#include <QObject>
#include <QCoro/QCoroSignal>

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

} // namespace kelzo
